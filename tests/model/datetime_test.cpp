/*
 * Checks the DateTime value type: building it from fields, writing and reading ISO text,
 * comparing, and stepping through time in zones with clock changes. A value is an instant in
 * microseconds together with a kind (UTC, local or zoned), and the tests keep the two apart:
 * equality looks at both, ordering at the instant alone. Building from fields rolls over, while
 * reading text is strict and refuses the same overflow. The zone cases use real transition days,
 * so they rely on the time zone data.
 */
#include "model/datetime.h"

#include <gtest/gtest.h>

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/timezones.h"

namespace qm::model {
namespace {

TEST(DateTime, FieldsRollOverLikeCalendarArithmetic) {
  struct Case {
    DateTime value;
    const char* iso;
  };
  // Fields may lie outside their usual range in both directions. Month 13 is January of the next
  // year, month 0 is December of the year before, day 0 is the last day of the previous month, and
  // second -1 borrows from the minute.
  const Case cases[] = {
      {DateTime::utc(2025, 13, 1), "2026-01-01T00:00:00.000Z"},
      {DateTime::utc(2025, 2, 29), "2025-03-01T00:00:00.000Z"},
      {DateTime::utc(2024, 2, 29), "2024-02-29T00:00:00.000Z"},
      {DateTime::utc(2025, 1, 1, 25), "2025-01-02T01:00:00.000Z"},
      {DateTime::utc(2025, 1, 1, 12, 60), "2025-01-01T13:00:00.000Z"},
      {DateTime::utc(2025, 3, 0), "2025-02-28T00:00:00.000Z"},
      {DateTime::utc(2025, 0, 1), "2024-12-01T00:00:00.000Z"},
      {DateTime::utc(2025, 1, 1, 0, 0, -1), "2024-12-31T23:59:59.000Z"},
      {DateTime::utc(0, 1, 1), "0000-01-01T00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toIsoString(), c.iso);
  }
}

TEST(DateTime, StandardTextFormPerKindAndItReadsBackAsTheSameInstant) {
  // A local text carries no offset, so it reads back as the same instant only while the local zone
  // stays the same. Fixing the zone keeps the result independent of the machine.
  const ScopedLocalZone local("Europe/Berlin");
  struct Case {
    DateTime value;
    const char* iso;
  };
  // The fraction has three digits when the microsecond field is zero and six otherwise: 7
  // milliseconds and 9 microseconds give ".007009".
  const Case cases[] = {
      {DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 8, 30), "2025-03-01T08:30:00.000+0800"},
      {DateTime::local(2025, 3, 1, 8, 30), "2025-03-01T08:30:00.000"},
      {DateTime::utc(2025, 3, 1, 8, 30, 5, 7), "2025-03-01T08:30:05.007Z"},
      {DateTime::utc(2025, 3, 1, 8, 30, 5, 7, 9), "2025-03-01T08:30:05.007009Z"},
      {DateTime::zoned("America/St_Johns", 2025, 1, 1, 0, 0, 0, 0, 1),
       "2025-01-01T00:00:00.000001-0330"},
      {DateTime::local(1999, 12, 31, 23, 59, 59, 999, 999), "1999-12-31T23:59:59.999999"},
      {DateTime(), "0000-01-01T00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toIsoString(), c.iso);
    const auto back = DateTime::parseIso(c.iso);
    ASSERT_TRUE(back.has_value()) << c.iso;
    EXPECT_EQ(back->microsSinceEpoch(), c.value.microsSinceEpoch()) << c.iso;
    // Only local or not is compared, because a zoned text keeps its offset but not its zone name
    // and so does not come back as the zoned value.
    EXPECT_EQ(back->isLocal(), c.value.isLocal()) << c.iso;
  }
}

TEST(DateTime, IsoReaderAcceptsCommonOffsetAndFractionFormsAndRefusesTheRest) {
  // 08:30 at +0800 and 19:30 on 28 February at -0500 are both 00:30 UTC on 1 March. The last text
  // adds 0.4 microseconds, which is below the resolution and leaves the instant unchanged.
  const std::int64_t expected = DateTime::utc(2025, 3, 1, 0, 30).microsSinceEpoch();
  for (const char* text :
       {"2025-03-01T08:30:00.000+0800", "2025-03-01T08:30:00+08:00", "2025-03-01T08:30+08",
        "2025-03-01 00:30:00Z", "2025-03-01T00:30:00.000000Z", "2025-02-28T19:30:00.000-0500",
        "2025-03-01T00:30:00.0000004Z"}) {
    const auto parsed = DateTime::parseIso(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_TRUE(parsed->isUtc()) << text;
    EXPECT_EQ(parsed->microsSinceEpoch(), expected) << text;
  }
  EXPECT_EQ(DateTime::parseIso("2025-03-01T00:30:00.5Z")->millisecond(), 500);
  EXPECT_EQ(DateTime::parseIso("2025-03-01T00:30:00.123456Z")->microsecond(), 456);
  // The reader does not roll over: 30 February and hour 24 are refused, though the constructors
  // would accept such fields. Trailing text and a half-written offset or fraction also fail.
  for (const char* bad : {"", "2025", "2025-3-1", "2025-02-30", "2025-13-01", "2025-03-01T24:00",
                          "2025-03-01T08:30:00+0800 junk", "2025-03-01T", "2025-03-01T08:30:00.Z",
                          "2025-03-01T08:30:00+08:", "abc"}) {
    EXPECT_FALSE(DateTime::parseIso(bad).has_value()) << bad;
  }
}

TEST(DateTime, EqualityNeedsTheSameInstantAndKindWhileOrderingIsByInstant) {
  const DateTime utc = DateTime::utc(2025, 1, 1);
  const DateTime local = utc.toLocal();
  EXPECT_NE(utc, local);
  // Two values can be equivalent in order and still unequal, so sorting by instant does not
  // separate a UTC value from its local twin.
  EXPECT_TRUE((utc <=> local) == 0);
  EXPECT_EQ(utc, DateTime::utcFromMicros(utc.microsSinceEpoch()));
  EXPECT_LT(utc, utc.plusMicros(1));
  EXPECT_EQ(DateTime(), emptyDate());
  // The empty date is a UTC value, so the same fields in local time do not count as empty.
  EXPECT_NE(DateTime::local(0, 1, 1), emptyDate());
  EXPECT_EQ(utc.toZone(findZone("Asia/Shanghai")), utc.toZone(findZone("Asia/Shanghai")));
  EXPECT_NE(utc.toZone(findZone("Asia/Shanghai")), utc.toZone(findZone("Asia/Tokyo")));
}

TEST(DateTime, MillisecondsRoundTowardsMinusInfinity) {
  // Plain integer division would cut -1 microsecond to 0 milliseconds. Rounding down gives -1, and
  // -1001 microseconds gives -2.
  EXPECT_EQ(DateTime::utcFromMicros(-1).millisSinceEpoch(), -1);
  EXPECT_EQ(DateTime::utcFromMicros(-1000).millisSinceEpoch(), -1);
  EXPECT_EQ(DateTime::utcFromMicros(-1001).millisSinceEpoch(), -2);
  EXPECT_EQ(DateTime::utcFromMicros(1999).millisSinceEpoch(), 1);
}

TEST(DateTime, SkippedMidnightsResolveToTheEarliestValidInstant) {
  // Both zones move their clocks from 00:00 straight to 01:00 on these days.
  for (const auto& [zone, year, month, day] :
       {std::tuple{"America/Santiago", 2024, 9, 8}, std::tuple{"America/Havana", 2025, 3, 9}}) {
    const DateTime midnight = DateTime::zoned(zone, year, month, day);
    EXPECT_EQ(midnight.hour(), 1) << zone;
    EXPECT_EQ(midnight.day(), day) << zone;
    // One microsecond earlier is still 23:59:59.999999 of the previous day, which proves that
    // 01:00 is the first instant of this day.
    EXPECT_EQ(midnight.plusMicros(-1).hour(), 23) << zone;
  }
}

TEST(DateTime, RepeatedWallTimesTakeTheirFirstOccurrence) {
  // Clocks go back at 02:00 on this day, so 01:30 happens twice. The first is still on summer
  // time, four hours behind UTC, and one hour later the clock reads 01:30 again.
  const DateTime repeated = DateTime::zoned("America/New_York", 2025, 11, 2, 1, 30);
  EXPECT_EQ(repeated.offsetSeconds(), -4 * 3600);
  EXPECT_EQ(repeated.plusMicros(3'600'000'000).hour(), 1);
}

TEST(DateTime, WeekdayAndDayStepsFollowTheWallClock) {
  // Weekdays count from 1 for Monday to 7 for Sunday: 1 January 1970 was a Thursday, hence 4. The
  // 1969 case covers days before the epoch.
  EXPECT_EQ(DateTime::utc(2026, 12, 16).weekday(), 3);
  EXPECT_EQ(DateTime::utc(1970, 1, 1).weekday(), 4);
  EXPECT_EQ(DateTime::utc(1969, 12, 28).weekday(), 7);
  // Clocks go forward during the night to 9 March 2025, so noon to noon lasts 23 hours. Adding 24
  // hours instead of a calendar day would land on 13:00.
  const DateTime before = DateTime::zoned("America/New_York", 2025, 3, 8, 12);
  const DateTime after = before.plusDays(1);
  EXPECT_EQ(after.hour(), 12);
  EXPECT_EQ(after.microsSinceEpoch() - before.microsSinceEpoch(), 23LL * 3600 * 1'000'000);
}

TEST(DateTime, OutOfRangeFieldsFailInsteadOfOverflowing) {
  EXPECT_THROW(DateTime::utc(2025, 1, 1, std::numeric_limits<std::int64_t>::max()),
               std::out_of_range);
  EXPECT_THROW(DateTime::utc(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
  // The sum starts from 0 and would itself fit 64 bits, yet it is refused, so the supported range
  // is narrower than that of the integer.
  EXPECT_THROW(DateTime::utcFromMicros(0).plusMicros(std::numeric_limits<std::int64_t>::max()),
               std::out_of_range);
}

}  // namespace
}  // namespace qm::model
