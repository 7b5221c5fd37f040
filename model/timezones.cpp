#include "model/timezones.h"

#include <date/tz.h>

#include <string>

#include "model/errors.h"

namespace qm::model {

const date::time_zone* tryFindZone(std::string_view name) {
  if (name.empty()) {
    return nullptr;
  }
  try {
    return date::locate_zone(name);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

const date::time_zone* findZone(std::string_view name) {
  const date::time_zone* zone = tryFindZone(name);
  if (!zone) {
    throw UnknownZoneError(std::string(name));
  }
  return zone;
}

const date::time_zone* utcZone() {
  static const date::time_zone* const zone = findZone("UTC");
  return zone;
}

}  // namespace qm::model
