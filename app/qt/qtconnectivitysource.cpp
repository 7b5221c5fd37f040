/*
 * Turns Qt's reachability and transport signals into lists of connection kinds. The constructor
 * loads a backend and ties both signals to emitCurrent, which asks current() for the whole state
 * afresh and adds it to the stream behind changes().
 */
#include "app/qt/qtconnectivitysource.h"

#include <QNetworkInformation>
#include <exception>
#include <string>

#include "model/logger.h"

namespace qm::app {

using engine::ConnectivityResult;

QtConnectivitySource::QtConnectivitySource(QObject* parent) : QObject(parent) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    model::logDebug("The system offers no network information; connectivity is not watched");
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { emitCurrent(); });
  connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { emitCurrent(); });
}

std::vector<ConnectivityResult> QtConnectivitySource::current() const {
  const QNetworkInformation* info = QNetworkInformation::instance();
  // Without a loaded backend there is no instance. The empty list then says "not known", unlike
  // {none}, a known disconnection.
  if (info == nullptr) {
    return {};
  }
  // Tested before the medium, so a disconnected machine answers none whatever medium is still
  // reported.
  if (info->reachability() == QNetworkInformation::Reachability::Disconnected) {
    return {ConnectivityResult::none};
  }
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
      return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
      return {ConnectivityResult::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {ConnectivityResult::bluetooth};
    // An unknown medium lands here too.
    default:
      return {ConnectivityResult::other};
  }
}

void QtConnectivitySource::emitCurrent() {
  // Exceptions never leave the signal.
  try {
    m_changes.add(current());
  } catch (const std::exception& e) {
    model::logError(std::string("A connectivity change could not be passed on: ") + e.what());
  }
}

}  // namespace qm::app
