/*
 * Checks dawn, sunrise, sunset and dusk for a place and date, both as instants from sunEventMicros
 * and as local clock texts from sunTimes. City results are compared with an independent ephemeris,
 * including events that do not happen on a given day. Other tests cover the order of events
 * through a year, the poles, refused places and dates, and the meaning of a null zone. The last
 * group fixes how an instant is rounded to a clock text.
 */
#include "infer/suntimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "model/datetime.h"
#include "model/timezones.h"

namespace qm::infer {
namespace {

// Marks an event that does not occur. The smallest 64-bit value cannot be confused with a real
// time, as 0 or -1 could.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();

struct SunFixture {
  const char* city;
  double latitude;
  double longitude;
  const char* zone;
  CivilDate date;
  std::int64_t seconds[4];  // dawn, sunrise, sunset, dusk
};

// Made once with PyEphem (Debian's python3-ephem) by fixtures/make_fixtures.py suntimes; the
// tests only read it.
const SunFixture kSunTimes[] = {
#include "tests/infer/fixtures/suntimes.inc"
};

// Must stay in the order of SunFixture::seconds and of textOf in the first test, because one index
// is used for all three.
constexpr SunEvent kEvents[] = {SunEvent::dawn, SunEvent::sunrise, SunEvent::sunset,
                                SunEvent::dusk};

// Reads fixed positions, so the text must be HH:MM with two digits each: "06:45" gives 6 * 60 + 45
// = 405.
int minutesOfClock(const std::string& text) {
  return std::atoi(text.substr(0, 2).c_str()) * 60 + std::atoi(text.substr(3, 2).c_str());
}

TEST(SunTimes, CitiesAgreeWithAnIndependentEphemerisWithinTwoMinutes) {
  for (const SunFixture& f : kSunTimes) {
    const auto* zone = model::findZone(f.zone);
    const GeoLocation place{f.latitude, f.longitude};
    const SunTimes texts = sunTimes(f.date, place, zone);
    // Pointers let the loop reach the four separate fields by index without copying them.
    const std::optional<std::string>* textOf[] = {&texts.dawn, &texts.sunrise, &texts.sunset,
                                                  &texts.dusk};
    for (int e = 0; e < 4; ++e) {
      const auto micros = sunEventMicros(kEvents[e], f.date, place, zone);
      const std::int64_t expected = f.seconds[e];
      const std::string where = std::string(f.city) + " " + std::to_string(f.date.year) + "-" +
                                std::to_string(f.date.month) + "-" + std::to_string(f.date.day) +
                                " event " + std::to_string(e);
      // The instant and the text must both be empty here; the loop then moves on, as there is
      // nothing to measure.
      if (expected == kNone) {
        EXPECT_EQ(micros, std::nullopt) << where;
        EXPECT_EQ(*textOf[e], std::nullopt) << where;
        continue;
      }
      ASSERT_TRUE(micros.has_value()) << where;
      EXPECT_LE(std::llabs(*micros / 1'000'000 - expected), 120) << where;
      ASSERT_TRUE(textOf[e]->has_value()) << where;
      const auto local = model::DateTime::zonedFromMicros(zone, expected * 1'000'000);
      // The text is rounded to the nearest minute but the expected time is cut to its minute, so
      // rounding alone can take up one of the two: 06:44:30 reads 06:45 against 06:44.
      EXPECT_LE(std::abs(minutesOfClock(**textOf[e]) - (local.hour() * 60 + local.minute())), 2)
          << where << " " << **textOf[e];
    }
  }
}

TEST(SunTimes, EveryDayOfAYearInBeijingHasAllFourEventsInOrder) {
  const auto* zone = model::findZone("Asia/Shanghai");
  const GeoLocation beijing{39.9042, 116.4074};
  for (std::int64_t days = daysFromCivil(2026, 1, 1); days <= daysFromCivil(2026, 12, 31); ++days) {
    const CivilDate date = civilFromDays(days);
    // Starting from local midnight also proves that dawn belongs to the requested day and not to
    // the one before.
    std::int64_t previous =
        model::DateTime::zoned(zone, date.year, date.month, date.day).microsSinceEpoch();
    for (const SunEvent event : kEvents) {
      const auto micros = sunEventMicros(event, date, beijing, zone);
      ASSERT_TRUE(micros.has_value()) << days;
      EXPECT_GT(*micros, previous) << days;
      previous = *micros;
    }
  }
}

// At the solstices the sun stays above or well below the horizon all day at either pole, so the
// result must equal a default SunTimes with no texts.
TEST(SunTimes, ThePolesHaveNoEventsAtTheSolstices) {
  for (const double latitude : {90.0, -90.0}) {
    for (const CivilDate date : {CivilDate{2026, 6, 21}, CivilDate{2026, 12, 21}}) {
      EXPECT_EQ(sunTimes(date, {latitude, 0}, model::utcZone()), SunTimes{}) << latitude;
    }
  }
}

TEST(SunTimes, InvalidLocationsAndDatesAreRefused) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and infinity are tried beside values just past the limits, since NaN makes ordinary
  // comparisons false.
  for (const GeoLocation place :
       {GeoLocation{nan, 0}, GeoLocation{0, nan}, GeoLocation{inf, 0}, GeoLocation{90.5, 0},
        GeoLocation{-91, 0}, GeoLocation{0, 180.5}, GeoLocation{0, -181}}) {
    EXPECT_FALSE(isValidLocation(place));
    EXPECT_THROW(sunTimes({2026, 1, 1}, place, nullptr), std::invalid_argument);
    EXPECT_THROW(sunEventMicros(SunEvent::sunrise, {2026, 1, 1}, place, nullptr),
                 std::invalid_argument);
  }
  // The place is valid here, so the exception must come from the date: a day that does not exist,
  // or a year outside 1 to 9999.
  for (const CivilDate date :
       {CivilDate{2026, 2, 30}, CivilDate{0, 6, 1}, CivilDate{10000, 1, 1}}) {
    EXPECT_THROW(sunTimes(date, {0, 0}, nullptr), std::invalid_argument);
  }
  // The first and last accepted dates must work although their neighbouring days lie outside the
  // accepted years.
  EXPECT_NO_THROW(sunTimes({1, 1, 1}, {0, 0}, nullptr));
  EXPECT_NO_THROW(sunTimes({9999, 12, 31}, {0, 0}, nullptr));
  // The limits themselves are valid, at both corners.
  EXPECT_TRUE(isValidLocation({90, 180}));
  EXPECT_TRUE(isValidLocation({-90, -180}));
}

TEST(SunTimes, WithoutAZoneTheDayIsReadInUtc) {
  const GeoLocation greenwich{51.4779, 0};
  EXPECT_EQ(sunTimes({2026, 3, 20}, greenwich, nullptr),
            sunTimes({2026, 3, 20}, greenwich, model::utcZone()));
}

struct ClockCase {
  const char* name;
  int hour;
  int minute;
  int second;
  const char* text;
};

void PrintTo(const ClockCase& c, std::ostream* out) {
  *out << c.name;
}

class ClockText : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockText, RoundsToTheNearestMinuteWithinTheDay) {
  const auto* zone = model::findZone("Asia/Shanghai");
  // Builds the instant from a local time in the same zone that formats it, so the expected text
  // can be read straight from the case.
  const auto at = model::DateTime::zoned(zone, 2026, 9, 17, GetParam().hour, GetParam().minute,
                                         GetParam().second);
  EXPECT_EQ(clockTextInZone(at.microsSinceEpoch(), zone), GetParam().text);
}

// The cases sit on either side of the half minute: 06:44:29 stays at 06:44 and 06:44:30 becomes
// 06:45. A carry may change the hour, as 18:59:59 shows, but not the day.
INSTANTIATE_TEST_SUITE_P(
    Table, ClockText,
    testing::Values(ClockCase{"LessThanHalfAMinuteRoundsDown", 6, 44, 29, "06:44"},
                    ClockCase{"HalfAMinuteRoundsUp", 6, 44, 30, "06:45"},
                    ClockCase{"Midnight", 0, 0, 0, "00:00"},
                    ClockCase{"RoundingCarriesIntoTheHour", 18, 59, 59, "19:00"},
                    ClockCase{"LateEveningRoundsDown", 23, 59, 29, "23:59"},
                    // Rounding up would show the next day's midnight.
                    ClockCase{"NeverRoundsOntoTheNextDay", 23, 59, 45, "23:59"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace qm::infer
