/*
 * Puts off loading the network module until changes() is first called, then passes that call and
 * later ones to the source it made.
 */
#include "app/qt/ondemandconnectivitysource.h"

#include <string>
#include <utility>

#include "app/qt/networkmodule.h"
#include "app/qt/networkmoduleloader.h"
#include "model/logger.h"

namespace qm::app {

OnDemandConnectivitySource::OnDemandConnectivitySource(std::filesystem::path modulePath)
    : m_modulePath(std::move(modulePath)) {}

OnDemandConnectivitySource::~OnDemandConnectivitySource() = default;

model::Stream<std::vector<engine::ConnectivityResult>> OnDemandConnectivitySource::changes() {
  if (!m_tried) {
    // Set before the attempt, so a failed load is not repeated on later calls.
    m_tried = true;
    std::string error;
    const auto entry = reinterpret_cast<ConnectivityEntry>(  // NOLINT
        resolveNetworkModuleEntry(m_modulePath, kConnectivityEntry, error));
    if (entry != nullptr) {
      // The entry may return null, which leaves m_source empty as a failed load does.
      m_source.reset(entry(&model::log));
    }
  }
  return m_source ? m_source->changes() : model::Stream<std::vector<engine::ConnectivityResult>>();
}

}  // namespace qm::app
