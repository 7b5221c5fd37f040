#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/qt/qthttptransport.h"
#include "engine/httptransport.h"
#include "model/scheduler.h"

namespace qm::app {

// The Qt HTTP transport of the network module, loaded from the given file on the first request.
// When the module cannot be loaded, every request fails as other with the reason, which is also
// logged once.
class OnDemandHttpTransport final : public engine::HttpTransport {
 public:
  OnDemandHttpTransport(model::Scheduler& scheduler, std::filesystem::path modulePath,
                        QtHttpTransportOptions options = {});
  ~OnDemandHttpTransport() override;

  model::Future<engine::HttpResponse> send(const engine::HttpRequest& request) override;

  // Whether the module has been loaded (for the tests: nothing is loaded before a request).
  bool isLoaded() const { return m_transport != nullptr; }

 private:
  void load();

  model::Scheduler& m_scheduler;
  std::filesystem::path m_modulePath;
  QtHttpTransportOptions m_options;
  std::unique_ptr<engine::HttpTransport> m_transport;
  std::optional<std::string> m_loadError;
};

// The module's file for a program in the folder: beside it in the build, else where
// `cmake --install` puts it (the program's own folder under the library folder).
std::filesystem::path networkModuleFor(const std::filesystem::path& programFolder);
// networkModuleFor the running program.
std::filesystem::path networkModuleOfProgram();

}  // namespace qm::app
