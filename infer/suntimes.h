#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "infer/civildate.h"

namespace date {
class time_zone;
}

namespace qm::infer {

// The Sun's centre crossing an altitude: sunrise and sunset at -0.833 degrees (refraction and the
// Sun's radius), dawn and dusk at -6 degrees (civil twilight).
enum class SunEvent { dawn, sunrise, sunset, dusk };

double sunEventAltitude(SunEvent event);

// A place on the Earth: latitude -90 to 90 (north positive), longitude -180 to 180 (east
// positive).
struct GeoLocation {
  double latitude = 0;
  double longitude = 0;
};

// True when both values are finite and in range.
bool isValidLocation(const GeoLocation& location);

// The instant (microseconds since 1970-01-01 UTC) of the event on the civil date of `zone`, that
// is between that day's first and next day's first midnight; none on a day without it (polar day
// or night). Should the event happen twice on one day, the first counts. Throws
// std::invalid_argument for an invalid location, and for a date that does not exist or lies
// outside the years 1 to 9999.
std::optional<std::int64_t> sunEventMicros(SunEvent event, const CivilDate& date,
                                           const GeoLocation& location,
                                           const date::time_zone* zone);

// "HH:MM" of an instant in the zone, rounded to the nearest minute but never onto the next day.
std::string clockTextInZone(std::int64_t micros, const date::time_zone* zone);

// Whether the sun model covers the date: a date that exists, in the years 1 to 9999.
bool isSunModelDate(const CivilDate& date);

// The four events of one day as "HH:MM" texts; an absent event is none.
struct SunTimes {
  std::optional<std::string> dawn;
  std::optional<std::string> sunrise;
  std::optional<std::string> sunset;
  std::optional<std::string> dusk;

  friend bool operator==(const SunTimes&, const SunTimes&) = default;
};
SunTimes sunTimes(const CivilDate& date, const GeoLocation& location, const date::time_zone* zone);

}  // namespace qm::infer
