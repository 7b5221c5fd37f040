/*
 * Checks the helpers that turn dates into keys and clock texts, read partial dates and clock
 * times, and compare days. Several results depend on the current time or the local zone, so those
 * tests hold a ScopedLocalZone or a ScopedManualClock for their whole body. Where both are needed,
 * the zone is set first, because the clock value or the result is then read in that zone. The two
 * parsers differ on purpose in the tables: a partial date may roll over into the next month, a
 * clock time is refused instead.
 */
#include "model/datefunctions.h"

#include <gtest/gtest.h>

#include "model/clock.h"
#include "model/timezones.h"
#include "tests/support/manualclock.h"

namespace qm::model {
namespace {

// Since the year is not padded, keys sort as text in date order only while their years have the
// same number of digits: "999-05-01" sorts after "2025-01-09".
TEST(DateKey, IsUnpaddedYearAndTwoDigitMonthAndDay) {
  EXPECT_EQ(dateKey(DateTime::local(2025, 1, 9)), "2025-01-09");
  EXPECT_EQ(dateKey(DateTime::local(2025, 3, 1)), "2025-03-01");
  EXPECT_EQ(dateKey(DateTime::local(999, 5, 1)), "999-05-01");
  EXPECT_EQ(dateKey(emptyDate()), "0-01-01");
  EXPECT_EQ(dateKey(DateTime::zoned("Asia/Shanghai", 2025, 12, 31, 23)), "2025-12-31");
}

// The clock stands at 2025-03-31 14:05:09 local for every case.
struct PartialDateCase {
  const char* text;
  // An empty optional means that the text must be refused.
  std::optional<std::array<int, 6>> expected;  // year, month, day, hour, minute, second
  friend void PrintTo(const PartialDateCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class ParsePartialDate : public testing::TestWithParam<PartialDateCase> {};

TEST_P(ParsePartialDate, ReadsYearMonthDayTextsAgainstTheCurrentLocalTime) {
  // The zone has to be in place before the next line, which builds the clock's local time.
  const ScopedLocalZone zone("Asia/Shanghai");
  test::ScopedManualClock clock(DateTime::local(2025, 3, 31, 14, 5, 9));
  const auto parsed = parsePartialDate(std::string_view(GetParam().text));
  const auto& expected = GetParam().expected;
  ASSERT_EQ(parsed.has_value(), expected.has_value()) << GetParam().text;
  if (expected) {
    EXPECT_TRUE(parsed->isLocal());
    EXPECT_EQ((std::array<int, 6>{parsed->year(), parsed->month(), parsed->day(), parsed->hour(),
                                  parsed->minute(), parsed->second()}),
              *expected)
        << GetParam().text;
  }
}

// Parts missing from the text come from the clock, so "2025" keeps 31 March and the time of day.
// For "2025-02" the clock's day 31 lies three days past 28 February, which gives 3 March. A
// written 29 February in a common year also rolls on to 1 March, whereas 31 April is refused. The
// year needs exactly four digits, so both 999 and 10000 fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsePartialDate,
    testing::Values(
        PartialDateCase{"2025", std::array{2025, 3, 31, 14, 5, 9}},
        // 31 February does not exist: the current day rolls over.
        PartialDateCase{"2025-02", std::array{2025, 3, 3, 14, 5, 9}},
        PartialDateCase{"2025-02-29", std::array{2025, 3, 1, 14, 5, 9}},
        PartialDateCase{"2024-02-29", std::array{2024, 2, 29, 14, 5, 9}},
        PartialDateCase{"2025-1-5", std::array{2025, 1, 5, 14, 5, 9}},
        PartialDateCase{" 2025 - 01 - +05 ", std::array{2025, 1, 5, 14, 5, 9}},
        PartialDateCase{"2025-13-01", std::nullopt}, PartialDateCase{"2025-00-10", std::nullopt},
        PartialDateCase{"2025-04-31", std::nullopt}, PartialDateCase{"abc", std::nullopt},
        PartialDateCase{"", std::nullopt}, PartialDateCase{"-2025", std::nullopt},
        PartialDateCase{"999-01-01", std::nullopt}, PartialDateCase{"10000-01-01", std::nullopt},
        PartialDateCase{"2025-01-01-01", std::nullopt}, PartialDateCase{"2025-0x1", std::nullopt}));

// Day 30 taken from the clock lies two days past 28 February 2025, hence 2 March.
TEST(ParsePartialDate, ThirtiethOfFebruaryRollsOverWhenTheClockIsOnTheThirtieth) {
  test::ScopedManualClock clock(DateTime::local(2025, 1, 30, 9));
  const auto parsed = parsePartialDate(std::string_view("2025-02"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(dateKey(*parsed), "2025-03-02");
  EXPECT_FALSE(parsePartialDate(std::nullopt));
}

TEST(ParseClockTime, ReadsHourMinuteAndOptionalSecondAndNeverRollsOver) {
  struct Case {
    const char* text;
    std::optional<std::array<int, 3>> expected;  // hour, minute, second
  };
  // A third group that is present must be readable, so "08:05:xx" is refused and not read as
  // 08:05:00. "12:60:00" gives nothing, where the DateTime constructors would turn minute 60 into
  // 13:00.
  const Case cases[] = {
      {"8:5", std::array{8, 5, 0}},
      {"08:05:07", std::array{8, 5, 7}},
      {" 7 : 30 ", std::array{7, 30, 0}},
      {"08:05:xx", std::nullopt},
      {"08:05:07:99", std::nullopt},
      {"12:60:00", std::nullopt},
      {"25:00", std::nullopt},
      {"8", std::nullopt},
      {"x:05", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999:0", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = parseClockTime(std::string_view(c.text));
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (c.expected) {
      // The result sits on the day of the empty date, so only its time fields carry meaning. It is
      // a local value, so a parsed midnight still differs from emptyDate(), which is UTC.
      EXPECT_EQ(dateKey(*parsed), "0-01-01") << c.text;
      EXPECT_TRUE(parsed->isLocal()) << c.text;
      EXPECT_EQ((std::array<int, 3>{parsed->hour(), parsed->minute(), parsed->second()}),
                *c.expected)
          << c.text;
    }
  }
  EXPECT_FALSE(parseClockTime(std::nullopt));
}

TEST(ClockTexts, AreTwoDigitGroups) {
  const DateTime t = DateTime::local(2025, 1, 1, 7, 5, 3);
  EXPECT_EQ(formatHms(t), "07:05:03");
  EXPECT_EQ(formatHm(t), "07:05");
  EXPECT_EQ(formatHms(DateTime::local(2025, 1, 1, 23, 59, 59)), "23:59:59");
}

TEST(NowInZone, UsesTheNamedZoneAndLocalTimeForNoneOrEmpty) {
  const ScopedLocalZone zone("Europe/London");
  // 23:30 UTC on 1 July is 07:30 on 2 July in Shanghai and 00:30 on 2 July in London, so a result
  // left in UTC would fail on both day and hour.
  test::ScopedManualClock clock(DateTime::utc(2025, 7, 1, 23, 30));
  const DateTime shanghai = nowInZone("Asia/Shanghai");
  EXPECT_TRUE(shanghai.isZoned());
  EXPECT_EQ(dateKey(shanghai), "2025-07-02");
  EXPECT_EQ(shanghai.hour(), 7);
  for (const auto name : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    const DateTime local = nowInZone(name);
    EXPECT_TRUE(local.isLocal());
    EXPECT_EQ(local.hour(), 0);  // London summer time
    EXPECT_EQ(dateKey(local), "2025-07-02");
  }
}

TEST(IsSameDay, ComparesEachValuesOwnFields) {
  EXPECT_FALSE(isSameDay(DateTime::local(2025, 3, 1, 23, 59), DateTime::local(2025, 3, 2, 0, 1)));
  EXPECT_TRUE(isSameDay(DateTime::local(2025, 3, 1, 0, 0), DateTime::local(2025, 3, 1, 23, 59)));
  // The same instant is a different day in the two zones; no conversion happens.
  const DateTime utc = DateTime::utc(2025, 3, 1, 20);
  // 20:00 UTC on 1 March is 05:00 on 2 March in Tokyo. Callers that want a comparison within one
  // zone have to convert both values first.
  EXPECT_FALSE(isSameDay(utc, utc.toZone(findZone("Asia/Tokyo"))));
}

}  // namespace
}  // namespace qm::model
