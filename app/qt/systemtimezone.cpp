/*
 * Asks Qt for the system's time-zone id and turns an empty answer into none.
 */
#include "app/qt/systemtimezone.h"

#include <QByteArray>
#include <QTimeZone>

namespace qm::app {

std::optional<std::string> systemTimeZoneName() {
  const QByteArray id = QTimeZone::systemTimeZoneId();
  if (id.isEmpty()) {
    return std::nullopt;
  }
  return id.toStdString();
}

}  // namespace qm::app
