#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/credentialstore.h"
#include "model/scheduler.h"

namespace qm::app {

// The credential store of the network module, loaded on the first call. When the module cannot
// be loaded every call fails as unavailable.
class OnDemandCredentialStore final : public engine::CredentialStore {
 public:
  OnDemandCredentialStore(model::Scheduler& scheduler, std::filesystem::path modulePath);
  ~OnDemandCredentialStore() override;

  model::Future<std::optional<std::string>> read(const std::string& name) override;
  model::Future<std::monostate> write(const std::string& name, const std::string& secret) override;
  model::Future<std::monostate> remove(const std::string& name) override;

 private:
  // The loaded store, or null with m_loadError set.
  engine::CredentialStore* store();
  template <class T>
  model::Future<T> unavailable() const;

  model::Scheduler& m_scheduler;
  std::filesystem::path m_modulePath;
  std::unique_ptr<engine::CredentialStore> m_store;
  std::optional<std::string> m_loadError;
};

}  // namespace qm::app
