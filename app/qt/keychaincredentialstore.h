#pragma once

#include <QString>
#include <optional>
#include <string>
#include <variant>

#include "engine/credentialstore.h"
#include "model/scheduler.h"

namespace qm::app {

// The credential store over the desktop's credential service (the Secret Service on the session
// bus), through qtkeychain. Every call is one asynchronous keychain job; nothing waits for it.
// There is no fallback to a plain file: without a service every call fails as unavailable.
class KeychainCredentialStore final : public engine::CredentialStore {
 public:
  explicit KeychainCredentialStore(model::Scheduler& scheduler,
                                   QString service = QStringLiteral("Quillmor"));

  model::Future<std::optional<std::string>> read(const std::string& name) override;
  model::Future<std::monostate> write(const std::string& name, const std::string& secret) override;
  model::Future<std::monostate> remove(const std::string& name) override;

 private:
  model::Scheduler& m_scheduler;
  QString m_service;
};

}  // namespace qm::app
