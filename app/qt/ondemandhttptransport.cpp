#include "app/qt/ondemandhttptransport.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <exception>
#include <system_error>
#include <utility>

#include "app/qt/networkmodule.h"
#include "model/logger.h"

namespace qm::app {

OnDemandHttpTransport::OnDemandHttpTransport(model::Scheduler& scheduler,
                                             std::filesystem::path modulePath,
                                             QtHttpTransportOptions options)
    : m_scheduler(scheduler), m_modulePath(std::move(modulePath)), m_options(options) {}

// The module stays loaded for the rest of the process: its code may still be referred to by
// answers that are on their way.
OnDemandHttpTransport::~OnDemandHttpTransport() = default;

void OnDemandHttpTransport::load() {
  QLibrary module(QString::fromStdString(m_modulePath.string()));
  // Resolved in full at load, so a module that does not fit fails here rather than mid-request.
  module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  const auto entry =
      reinterpret_cast<NetworkModuleEntry>(module.resolve(kNetworkModuleEntry));  // NOLINT
  if (entry == nullptr) {
    m_loadError = "The network support could not be loaded: " + module.errorString().toStdString();
    model::logError(*m_loadError);
    return;
  }
  m_transport.reset(entry(m_scheduler, m_options, &model::log));
  if (!m_transport) {
    m_loadError = "The network support could not be started";
    model::logError(*m_loadError);
  }
}

model::Future<engine::HttpResponse> OnDemandHttpTransport::send(
    const engine::HttpRequest& request) {
  if (!m_transport && !m_loadError) {
    load();
  }
  if (!m_transport) {
    return model::Future<engine::HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(engine::HttpTransportError(
                         engine::HttpTransportError::Kind::other, *m_loadError)));
  }
  return m_transport->send(request);
}

std::filesystem::path networkModuleFor(const std::filesystem::path& programFolder) {
  std::filesystem::path beside = programFolder / kNetworkModuleFile;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) {
    return beside;
  }
  return (programFolder / QUILLMOR_MODULE_DIR_FROM_PROGRAM / kNetworkModuleFile).lexically_normal();
}

std::filesystem::path networkModuleOfProgram() {
  return networkModuleFor(
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
}

}  // namespace qm::app
