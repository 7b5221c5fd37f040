/*
 * Checks a value that may hold a date, a time of day and a zone name, or just some of them, and
 * how it becomes an instant. Values are built from parts, from texts or from epoch milliseconds,
 * then read back through their fields, toEpochMs and the day bounds. Tests that turn zoneless
 * values into instants pin the local zone first, because the result depends on it. The day-bound
 * tests include dates on which the clocks change, where a day is not 24 hours long.
 */
#include "model/partialdatetime.h"

#include <gtest/gtest.h>

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/errors.h"

namespace qm::model {
namespace {

// One second short of 86,400,000 ms, because a day's end is its last whole second, 23:59:59, and
// not the next midnight.
constexpr std::int64_t kOrdinaryDayMs = 86'399'000;

TEST(PartialDateTime, WithNeitherPartHasTheEmptyDateFieldsAndNoInstant) {
  const PartialDateTime value =
      PartialDateTime::fromParts(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(value.year(), 0);
  EXPECT_EQ(value.month(), 1);
  EXPECT_EQ(value.day(), 1);
  EXPECT_EQ(value.hour() + value.minute() + value.second(), 0);
  EXPECT_FALSE(value.hasDate());
  EXPECT_FALSE(value.hasTime());
  EXPECT_FALSE(value.date());
  EXPECT_FALSE(value.time());
  EXPECT_FALSE(value.toEpochMs());
  EXPECT_THROW(value.toDateTime(), StateError);
  // The message is compared as well as the type, so EXPECT_THROW is not enough here. FAIL is
  // reached when nothing was thrown.
  try {
    value.thisDayStartTs();
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "thisDayStartTs requires date");
  }
  try {
    value.thisDayEndTs();
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "thisDayEndTs requires date");
  }
}

// The zones of the two arguments are dropped: 5 March comes from the Tokyo value and 09:15:30 from
// the UTC value, neither converted. The third argument alone sets the zone, hence Paris winter
// time, +0100.
TEST(PartialDateTime, FromPartsTakesOnlyTheFieldsOfItsArguments) {
  const DateTime date = DateTime::zoned("Asia/Tokyo", 2025, 3, 5, 23, 30);
  const DateTime time = DateTime::utc(2000, 1, 1, 9, 15, 30);
  const PartialDateTime value = PartialDateTime::fromParts(date, time, std::string("Europe/Paris"));
  EXPECT_EQ(value.year(), 2025);
  EXPECT_EQ(value.day(), 5);
  EXPECT_EQ(value.hour(), 9);
  EXPECT_EQ(value.second(), 30);
  EXPECT_TRUE(value.hasZone());
  EXPECT_EQ(value.toDateTime().toIsoString(), "2025-03-05T09:15:30.000+0100");
}

TEST(PartialDateTime, EpochMillisecondsOfFloatingAndZonedSchedules) {
  const ScopedLocalZone local("Asia/Shanghai");
  const auto floatingNoTime =
      PartialDateTime::fromParts(DateTime::local(2025, 3, 5), std::nullopt, std::nullopt);
  EXPECT_EQ(floatingNoTime.toEpochMs(), DateTime::local(2025, 3, 5).millisSinceEpoch());
  // A date without a time has an instant when it is floating, namely local midnight, but none once
  // a zone is named.
  const auto zonedNoTime = PartialDateTime::fromParts(DateTime::local(2025, 3, 5), std::nullopt,
                                                      std::string("Asia/Tokyo"));
  EXPECT_FALSE(zonedNoTime.toEpochMs());
  const auto zoned = PartialDateTime::parse("2025-03-05", "09:00", std::string("Asia/Tokyo"));
  EXPECT_EQ(zoned.toEpochMs(), DateTime::utc(2025, 3, 5, 0).millisSinceEpoch());
  // The same texts give two instants: 09:00 in Tokyo is 00:00 UTC, while 09:00 in the pinned
  // Shanghai zone is 01:00 UTC.
  const auto floating = PartialDateTime::parse("2025-03-05", "09:00", std::nullopt);
  EXPECT_EQ(floating.toEpochMs(), DateTime::utc(2025, 3, 5, 1).millisSinceEpoch());
}

TEST(PartialDateTime, TheEmptyZoneNameIsNoZoneAndIsNeverLookedUp) {
  const ScopedLocalZone local("Asia/Shanghai");
  const std::int64_t ms = DateTime::utc(2025, 3, 5, 1).millisSinceEpoch();
  // 01:00 UTC is 09:00 in Shanghai, so hour 9 shows that the instant was read in the pinned local
  // zone.
  const auto read = PartialDateTime::fromEpochMs(ms, std::string(""));
  EXPECT_EQ(read.hour(), 9);
  EXPECT_FALSE(read.hasZone());
  EXPECT_TRUE(read.toDateTime().isLocal());
  EXPECT_EQ(read.toEpochMs(), ms);
  EXPECT_EQ(read.thisDayStartTs(), DateTime::local(2025, 3, 5).millisSinceEpoch());
}

TEST(PartialDateTime, FromEpochMsReadsTheInstantInTheNamedZone) {
  // Shanghai is eight hours ahead, so 20:00:05 UTC on 31 December is read as 04:00:05 on 1
  // January, and the year changes too.
  const std::int64_t ms = DateTime::utc(2025, 12, 31, 20, 0, 5).millisSinceEpoch();
  const auto shanghai = PartialDateTime::fromEpochMs(ms, std::string("Asia/Shanghai"));
  EXPECT_EQ(dateKey(*shanghai.date()), "2026-01-01");
  EXPECT_EQ(shanghai.hour(), 4);
  EXPECT_EQ(shanghai.second(), 5);
  EXPECT_TRUE(shanghai.hasDate() && shanghai.hasTime());
  EXPECT_EQ(shanghai.toEpochMs(), ms);
  EXPECT_THROW(PartialDateTime::fromEpochMs(ms, std::string("Mars/Olympus")), UnknownZoneError);
}

TEST(PartialDateTime, DateAndTimeParts) {
  // A value built with the empty date reports hasDate, yet date() gives nothing, so callers must
  // test date() itself before using it. The time part is unaffected.
  const auto emptyDay =
      PartialDateTime::fromParts(emptyDate(), DateTime::local(0, 1, 1, 8), std::nullopt);
  EXPECT_TRUE(emptyDay.hasDate());
  EXPECT_FALSE(emptyDay.date());
  ASSERT_TRUE(emptyDay.time());
  EXPECT_EQ(emptyDay.time()->hour(), 8);
  // Both parts carry the full date and clock reading; they differ in that date() keeps the zone
  // and time() is a local value.
  const auto zoned =
      PartialDateTime::parse("2025-06-01", "21:45:10", std::string("America/New_York"));
  EXPECT_TRUE(zoned.date()->isZoned());
  EXPECT_EQ(formatHms(*zoned.date()), "21:45:10");
  EXPECT_TRUE(zoned.time()->isLocal());
  EXPECT_EQ(dateKey(*zoned.time()), "2025-06-01");
  EXPECT_EQ(formatHms(*zoned.time()), "21:45:10");
}

struct DayBoundsCase {
  const char* zone;
  const char* date;
  // Milliseconds from the day's first instant to its last whole second; dayLength runs on to the
  // start of the next day and is therefore 1,000 greater.
  std::int64_t endMinusStart;
  std::int64_t dayLength;
  friend void PrintTo(const DayBoundsCase& c, std::ostream* out) {
    *out << c.date << " in " << c.zone;
  }
};

class DayBounds : public testing::TestWithParam<DayBoundsCase> {};

TEST_P(DayBounds, RunFromMidnightToTheLastWholeSecondInTheZone) {
  const auto& c = GetParam();
  const auto day = PartialDateTime::parse(c.date, std::nullopt, std::string(c.zone));
  // The bounds are in milliseconds and zonedFromMicros takes microseconds, hence the factor of
  // 1000.
  const DateTime start = DateTime::zonedFromMicros(c.zone, day.thisDayStartTs() * 1000);
  EXPECT_EQ(start.hour(), 0);
  EXPECT_EQ(dateKey(start), c.date);
  EXPECT_EQ(day.thisDayEndTs() - day.thisDayStartTs(), c.endMinusStart);
  EXPECT_EQ(day.nextDayStartTs() - day.thisDayStartTs(), c.dayLength);
  const DateTime end = DateTime::zonedFromMicros(c.zone, day.thisDayEndTs() * 1000);
  EXPECT_EQ(formatHms(end), "23:59:59");
}

// New York loses an hour on 2025-03-09, giving 23 hours or 82,800,000 ms, and gains one on
// 2025-11-02, giving 25 hours or 90,000,000 ms. Shanghai on that same March date stays at 24
// hours.
INSTANTIATE_TEST_SUITE_P(
    Zones, DayBounds,
    testing::Values(DayBoundsCase{"Asia/Shanghai", "2025-03-09", kOrdinaryDayMs, 86'400'000},
                    DayBoundsCase{"America/New_York", "2025-03-09", 82'799'000, 82'800'000},
                    DayBoundsCase{"America/New_York", "2025-11-02", 89'999'000, 90'000'000},
                    DayBoundsCase{"America/New_York", "2025-07-04", kOrdinaryDayMs, 86'400'000}));

TEST(DayBounds, ShanghaiDayStartsAtSixteenHundredUtcTheDayBefore) {
  const auto day = PartialDateTime::parse("2025-03-09", std::nullopt, std::string("Asia/Shanghai"));
  EXPECT_EQ(day.thisDayStartTs(), DateTime::utc(2025, 3, 8, 16).millisSinceEpoch());
  EXPECT_EQ(day.thisDayEndTs(), DateTime::utc(2025, 3, 9, 15, 59, 59).millisSinceEpoch());
}

// In Santiago the clocks go from 00:00 straight to 01:00 on this date, so the first instant of the
// day reads 01:00:00 and the day has 23 hours.
TEST(DayBounds, ASkippedMidnightStartsTheDayAtTheChangeWithoutFailing) {
  const auto day =
      PartialDateTime::parse("2024-09-08", std::nullopt, std::string("America/Santiago"));
  const DateTime start = DateTime::zonedFromMicros("America/Santiago", day.thisDayStartTs() * 1000);
  EXPECT_EQ(formatHms(start), "01:00:00");
  EXPECT_EQ(day.thisDayEndTs() - day.thisDayStartTs(), 82'799'000);
  // Havana skips midnight on this date as well. An explicit 00:00 must resolve to the same instant
  // as the start of the day.
  const auto havana = PartialDateTime::parse("2025-03-09", "00:00", std::string("America/Havana"));
  EXPECT_EQ(havana.toEpochMs(), havana.thisDayStartTs());
}

}  // namespace
}  // namespace qm::model
