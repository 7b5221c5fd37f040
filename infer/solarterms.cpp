#include "infer/solarterms.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "infer/sunposition.h"
#include "model/civildays.h"

namespace qm::infer {
namespace {

using model::floorDiv;

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
constexpr std::int64_t kChinaOffsetMicros = 8 * 3'600'000'000LL;
// The Sun's mean motion in degrees per day.
constexpr double kMeanMotion = 360.0 / 365.242189;
// The March equinox of 2000 (TT), the anchor of the first guesses.
constexpr double kEquinox2000 = 2'451'623.80984;

void checkIndex(int index) {
  if (index < 0 || index >= kSolarTermCount) {
    throw std::out_of_range("Solar term index out of range: " + std::to_string(index));
  }
}

std::int64_t chinaDays(std::int64_t micros) {
  return floorDiv(micros + kChinaOffsetMicros, kMicrosPerDay);
}

// Signed difference a - b of two angles in degrees, in (-180, 180].
double angleDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) {
    d -= 360;
  } else if (d <= -180) {
    d += 360;
  }
  return d;
}

// The instant (TT) nearest to `guess` at which the Sun's apparent longitude is `longitude`:
// steps by the mean motion converge to well under a millisecond within a few rounds.
double longitudeReached(double longitude, double guess) {
  double jde = guess;
  for (int round = 0; round < 30; ++round) {
    const double step = angleDifference(longitude, apparentSolarLongitude(jde)) / kMeanMotion;
    jde += step;
    if (std::abs(step) < 1e-9) {
      break;
    }
  }
  return jde;
}

}  // namespace

int solarTermLongitude(int index) {
  checkIndex(index);
  return (315 + 15 * index) % 360;
}

std::string_view solarTermName(int index) {
  checkIndex(index);
  return kSolarTermNames[static_cast<std::size_t>(index)];
}

std::optional<int> solarTermIndex(std::string_view name) {
  for (int i = 0; i < kSolarTermCount; ++i) {
    if (kSolarTermNames[static_cast<std::size_t>(i)] == name) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> solarTermMicros(int year, int index) {
  if (index < 0 || index >= kSolarTermCount || year < kSolarTermFirstYear ||
      year > kSolarTermLastYear) {
    return std::nullopt;
  }
  // Degrees after the March equinox; the terms from 小寒 to 惊蛰 come before it in the year.
  int fromEquinox = solarTermLongitude(index);
  if (fromEquinox >= 285) {
    fromEquinox -= 360;
  }
  const double guess =
      kEquinox2000 + 365.242189 * (year - 2000) + static_cast<double>(fromEquinox) / kMeanMotion;
  const double jde = longitudeReached(solarTermLongitude(index), guess);
  // TT to UT: Delta-T barely changes within a day, so one correction with a second look is
  // exact to far below a second.
  double jd = jde - deltaTSeconds(2000.0 + (jde - 2'451'545.0) / 365.25) / 86'400.0;
  jd = jde - (terrestrialFromUniversal(jd) - jd);
  return microsFromJulianDay(jd);
}

std::optional<CivilDate> solarTermDate(int year, int index) {
  const auto micros = solarTermMicros(year, index);
  if (!micros) {
    return std::nullopt;
  }
  return civilFromDays(chinaDays(*micros));
}

std::optional<int> solarTermOnDays(std::int64_t days) {
  if (days > kMaxCivilDays || days < -kMaxCivilDays) {
    return std::nullopt;
  }
  const int year = civilFromDays(days).year;
  if (year < kSolarTermFirstYear || year > kSolarTermLastYear) {
    return std::nullopt;
  }
  // The longitude at the start of the day (UTC+8) tells which term can be near; the exact
  // instant then decides, so that this agrees with solarTermDate to the microsecond.
  const std::int64_t startMicros = days * kMicrosPerDay - kChinaOffsetMicros;
  const double start =
      apparentSolarLongitude(terrestrialFromUniversal(julianDayFromMicros(startMicros)));
  // The next multiple of 15 degrees at or after a point a little before the day starts.
  const double from = start - 0.05;
  const int next = static_cast<int>(std::ceil((from < 0 ? from + 360 : from) / 15.0)) % 24;
  const int longitude = next * 15;
  if (angleDifference(longitude, start) > 1.2) {
    return std::nullopt;  // more than a day's motion ahead
  }
  const int index = ((longitude - 315) % 360 + 360) % 360 / 15;
  const auto micros = solarTermMicros(year, index);
  if (micros && chinaDays(*micros) == days) {
    return index;
  }
  return std::nullopt;
}

std::optional<int> solarTermOn(const CivilDate& date) {
  if (!isValidCivilDate(date)) {
    return std::nullopt;
  }
  return solarTermOnDays(daysFromCivil(date));
}

}  // namespace qm::infer
