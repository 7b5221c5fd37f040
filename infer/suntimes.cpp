#include "infer/suntimes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "infer/angles.h"
#include "infer/sunposition.h"
#include "model/datetime.h"
#include "model/timezones.h"

namespace qm::infer {
namespace {

// Degrees of hour angle per day of UT.
constexpr double kSiderealRate = 360.98564736629;
constexpr std::int64_t kMicrosPerMinute = 60'000'000;

double normalize180(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d > 180) {
    d -= 360;
  } else if (d <= -180) {
    d += 360;
  }
  return d;
}

double hourAngle(double jd, double longitude, const SunEquatorial& sun) {
  return normalize180(greenwichSiderealDegrees(jd) + longitude - sun.rightAscension);
}

struct DayBounds {
  std::int64_t start;
  std::int64_t end;
};

DayBounds dayBounds(const CivilDate& date, const date::time_zone* zone) {
  // Day + 1 rolls over into the next month or year.
  return {model::DateTime::zoned(zone, date.year, date.month, date.day).microsSinceEpoch(),
          model::DateTime::zoned(zone, date.year, date.month, date.day + 1).microsSinceEpoch()};
}

// The Sun's passage over the meridian (upper: hour angle 0, lower: 180) nearest to `guess`.
double meridianPassage(double guess, double longitude, bool upper) {
  double jd = guess;
  for (int round = 0; round < 4; ++round) {
    const double h = hourAngle(jd, longitude, approximateSunEquatorial(jd));
    jd -= (upper ? h : normalize180(h - 180.0)) / kSiderealRate;
  }
  return jd;
}

double altitudeAt(double jd, const GeoLocation& place) {
  const SunEquatorial sun = approximateSunEquatorial(jd);
  const double latitude = place.latitude * kRadians;
  const double declination = sun.declination * kRadians;
  const double h = hourAngle(jd, place.longitude, sun) * kRadians;
  const double sinAltitude = std::sin(latitude) * std::sin(declination) +
                             std::cos(latitude) * std::cos(declination) * std::cos(h);
  return std::asin(std::clamp(sinAltitude, -1.0, 1.0)) * kDegrees;
}

// One passage of the Sun over or under the meridian: its highest or lowest point.
struct Culmination {
  double jd;
  double altitude;
};

// Between two culminations the altitude moves one way, so each altitude between theirs is crossed
// exactly once. Culminations from a day and a half before the middle of the day to a day and a
// half after it hold every crossing of the day, even at high latitudes where a crossing can lie
// far from noon or where the Sun dips below an altitude for only minutes.
struct Culminations {
  std::array<Culmination, 6> items;
};

Culminations culminationsAround(const DayBounds& day, const GeoLocation& place) {
  const double middle = julianDayFromMicros(day.start + (day.end - day.start) / 2);
  Culminations result{};
  for (int k = 0; k < 3; ++k) {
    const double upper = meridianPassage(middle + (k - 1), place.longitude, true);
    const double lower = meridianPassage(upper + 0.5, place.longitude, false);
    result.items[static_cast<std::size_t>(2 * k)] = {upper, altitudeAt(upper, place)};
    result.items[static_cast<std::size_t>(2 * k + 1)] = {lower, altitudeAt(lower, place)};
  }
  std::sort(result.items.begin(), result.items.end(),
            [](const Culmination& a, const Culmination& b) { return a.jd < b.jd; });
  return result;
}

// The instant within [a, b] at which the altitude, monotonic there, equals `target`: regula falsi
// with the Illinois change, which keeps the bracket and converges in a handful of steps.
double crossingBetween(const Culmination& a, const Culmination& b, double target,
                       const GeoLocation& place) {
  double x0 = a.jd;
  double f0 = a.altitude - target;
  double x1 = b.jd;
  double f1 = b.altitude - target;
  int side = 0;
  for (int round = 0; round < 60 && x1 - x0 > 1e-8; ++round) {
    const double x = (x0 * f1 - x1 * f0) / (f1 - f0);
    const double f = altitudeAt(x, place) - target;
    if ((f > 0) == (f1 > 0)) {
      x1 = x;
      f1 = f;
      if (side == -1) {
        f0 /= 2;
      }
      side = -1;
    } else {
      x0 = x;
      f0 = f;
      if (side == 1) {
        f1 /= 2;
      }
      side = 1;
    }
    if (f == 0) {
      return x;
    }
  }
  return (x0 + x1) / 2;
}

std::optional<std::int64_t> firstEventOfDay(SunEvent event, const DayBounds& day,
                                            const Culminations& culminations,
                                            const GeoLocation& place) {
  const bool rising = event == SunEvent::dawn || event == SunEvent::sunrise;
  const double target = sunEventAltitude(event);
  const double dayStart = julianDayFromMicros(day.start);
  const double dayEnd = julianDayFromMicros(day.end);
  const auto& items = culminations.items;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const Culmination& a = items[i];
    const Culmination& b = items[i + 1];
    // Stretches in time order: the first crossing found on the day is the first event.
    if (b.jd < dayStart || a.jd >= dayEnd || (b.altitude > a.altitude) != rising) {
      continue;
    }
    if (std::min(a.altitude, b.altitude) > target || std::max(a.altitude, b.altitude) < target) {
      continue;
    }
    const std::int64_t micros = microsFromJulianDay(crossingBetween(a, b, target, place));
    if (micros >= day.start && micros < day.end) {
      return micros;
    }
  }
  return std::nullopt;
}

void checkArguments(const CivilDate& date, const GeoLocation& location) {
  if (!isValidLocation(location)) {
    throw std::invalid_argument("Location out of range");
  }
  if (!isSunModelDate(date)) {
    throw std::invalid_argument("Date out of range");
  }
}

const date::time_zone* zoneOrUtc(const date::time_zone* zone) {
  return zone != nullptr ? zone : model::utcZone();
}

}  // namespace

double sunEventAltitude(SunEvent event) {
  return event == SunEvent::dawn || event == SunEvent::dusk ? -6.0 : -0.833;
}

bool isSunModelDate(const CivilDate& date) {
  return isValidCivilDate(date) && date.year >= 1 && date.year <= 9999;
}

bool isValidLocation(const GeoLocation& location) {
  return std::isfinite(location.latitude) && std::isfinite(location.longitude) &&
         std::abs(location.latitude) <= 90.0 && std::abs(location.longitude) <= 180.0;
}

std::optional<std::int64_t> sunEventMicros(SunEvent event, const CivilDate& date,
                                           const GeoLocation& location,
                                           const date::time_zone* zone) {
  checkArguments(date, location);
  const DayBounds day = dayBounds(date, zoneOrUtc(zone));
  return firstEventOfDay(event, day, culminationsAround(day, location), location);
}

std::string clockTextInZone(std::int64_t micros, const date::time_zone* zone) {
  zone = zoneOrUtc(zone);
  const auto exact = model::DateTime::zonedFromMicros(zone, micros);
  std::int64_t rounded = micros + kMicrosPerMinute / 2;
  rounded -= ((rounded % kMicrosPerMinute) + kMicrosPerMinute) % kMicrosPerMinute;
  auto shown = model::DateTime::zonedFromMicros(zone, rounded);
  if (shown.day() != exact.day()) {
    shown = model::DateTime::zonedFromMicros(zone, rounded - kMicrosPerMinute);
  }
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", shown.hour(), shown.minute());
  return text;
}

SunTimes sunTimes(const CivilDate& date, const GeoLocation& location, const date::time_zone* zone) {
  checkArguments(date, location);
  zone = zoneOrUtc(zone);
  const DayBounds day = dayBounds(date, zone);
  const Culminations culminations = culminationsAround(day, location);
  const auto text = [&](SunEvent event) -> std::optional<std::string> {
    const auto micros = firstEventOfDay(event, day, culminations, location);
    if (!micros) {
      return std::nullopt;
    }
    return clockTextInZone(*micros, zone);
  };
  return {text(SunEvent::dawn), text(SunEvent::sunrise), text(SunEvent::sunset),
          text(SunEvent::dusk)};
}

}  // namespace qm::infer
