/*
 * Finds zones in the date library's database and lists their names. Callers choose between a null
 * pointer and an exception for an unknown name.
 */
#include "model/timezones.h"

#include <date/tz.h>

#include <algorithm>
#include <exception>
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
  // Looked up once; if findZone throws, the static stays uninitialised and the next call tries
  // again.
  static const date::time_zone* const zone = findZone("UTC");
  return zone;
}

const std::vector<std::string>& timeZoneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    try {
      const date::tzdb& database = date::get_tzdb();
      for (const date::time_zone& zone : database.zones) {
        all.emplace_back(zone.name());
      }
    } catch (const std::exception&) {
      // An empty list is kept like a full one, so later calls do not retry.
      return std::vector<std::string>();
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return names;
}

}  // namespace qm::model
