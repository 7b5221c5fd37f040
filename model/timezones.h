#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace date {
class time_zone;
}

namespace qm::model {

// Looks up an IANA zone name in the system zone database; throws UnknownZoneError for a name it
// does not know (the empty name included: callers treat empty as "no zone" before asking).
const date::time_zone* findZone(std::string_view name);

// Like findZone, but gives nullptr for an unknown name.
const date::time_zone* tryFindZone(std::string_view name);

const date::time_zone* utcZone();

// Every zone name the zone database knows, in the database's order (by name). Read once; empty
// when the database cannot be read.
const std::vector<std::string>& timeZoneNames();

// Whether a zone is set: present and not the empty name, which means local time.
inline bool hasZone(const std::optional<std::string>& zone) {
  return zone && !zone->empty();
}

}  // namespace qm::model
