#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/connectivity.h"

namespace qm::app {

// The connectivity changes of the network module, loaded when they are first asked for; without
// the module the stream never emits.
class OnDemandConnectivitySource final : public engine::ConnectivitySource {
 public:
  explicit OnDemandConnectivitySource(std::filesystem::path modulePath);
  ~OnDemandConnectivitySource() override;

  model::Stream<std::vector<engine::ConnectivityResult>> changes() override;

 private:
  std::filesystem::path m_modulePath;
  bool m_tried = false;
  std::unique_ptr<engine::ConnectivitySource> m_source;
};

}  // namespace qm::app
