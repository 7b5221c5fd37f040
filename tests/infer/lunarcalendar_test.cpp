/*
 * Checks the conversion between day counts, Gregorian dates and Chinese lunar dates against a
 * table of month starts made by another implementation. The sweeping tests walk that table row by
 * row and derive day numbers and month lengths from the distance between neighbouring rows, then
 * compare both directions of the conversion. The remaining tests pin the edges of the supported
 * range, lunar dates that cannot exist, the place of a leap month, and the Chinese text for months
 * and days. Lookups that find nothing are expected to give an empty optional, while the naming
 * functions are expected to throw.
 */
#include "infer/lunarcalendar.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::infer {
namespace {

struct LunarMonthStart {
  int year;
  int month;
  int day;
  int lunarYear;
  int lunarMonth;
  bool isLeap;
};

// Made once with the npm package lunar-javascript (an independent implementation) by
// fixtures/make_lunar_fixture.js; the tests only read it.
constexpr LunarMonthStart kMonthStarts[] = {
#include "tests/infer/fixtures/lunarmonths.inc"
};

// Day counts make the table easy to measure: subtracting two neighbouring rows gives a month
// length, and adding one steps to the next day of the month.
std::int64_t startDays(const LunarMonthStart& m) {
  return daysFromCivil(m.year, m.month, m.day);
}

// Guards the sweep below, which starts at the first row: a table beginning too late would skip
// days without any failure. The last row may lie before the last supported day, because it marks
// where a month starts, not where it ends.
TEST(LunarCalendar, FixtureCoversTheWholeRange) {
  EXPECT_EQ(startDays(kMonthStarts[0]), daysFromCivil(kLunarFirstCivilDate));
  EXPECT_LE(startDays(std::end(kMonthStarts)[-1]), daysFromCivil(kLunarLastCivilDate));
}

TEST(LunarCalendar, EveryDayFrom1900To2100MatchesTheIndependentCalendarBothWays) {
  const std::int64_t last = daysFromCivil(kLunarLastCivilDate);
  for (std::size_t i = 0; i < std::size(kMonthStarts); ++i) {
    const LunarMonthStart& m = kMonthStarts[i];
    // The end is exclusive. The final row has no successor, so its month is cut at the last
    // supported day; as that month starts on 2100-12-31, the inner loop runs once for it.
    const std::int64_t end =
        i + 1 < std::size(kMonthStarts) ? startDays(kMonthStarts[i + 1]) : last + 1;
    for (std::int64_t days = startDays(m); days < end; ++days) {
      // Lunar days count from 1, so an offset of 0 from the month start is day 1 and an offset of
      // 29 is day 30.
      const LunarDate expected{m.lunarYear, m.lunarMonth, static_cast<int>(days - startDays(m)) + 1,
                               m.isLeap};
      const auto lunar = lunarFromDays(days);
      // ASSERT stops the test here, since the next line dereferences the optional. It also keeps
      // one shifted month from reporting a failure for each later day.
      ASSERT_TRUE(lunar.has_value()) << days;
      ASSERT_EQ(*lunar, expected) << m.year << "-" << m.month << "-" << m.day << " + "
                                  << days - startDays(m);
      ASSERT_EQ(daysFromLunar(expected), days);
      ASSERT_EQ(civilFromLunar(expected), civilFromDays(days));
      ASSERT_EQ(lunarFromCivil(civilFromDays(days)), expected);
    }
  }
}

TEST(LunarCalendar, MonthLengthsMatchTheIndependentCalendar) {
  // Stops one row early, because a length needs the start of the following month.
  for (std::size_t i = 0; i + 1 < std::size(kMonthStarts); ++i) {
    const LunarMonthStart& m = kMonthStarts[i];
    const auto length = startDays(kMonthStarts[i + 1]) - startDays(m);
    EXPECT_EQ(lunarMonthLength(m.lunarYear, m.lunarMonth, m.isLeap), length)
        << m.lunarYear << "/" << m.lunarMonth << (m.isLeap ? " leap" : "");
  }
}

TEST(LunarCalendar, EveryNewYearAndLeapMonthMatchesTheIndependentCalendar) {
  std::map<int, std::int64_t> newYears;
  std::map<int, int> leapMonths;
  for (const LunarMonthStart& m : kMonthStarts) {
    // A leap first month would carry the same number, so without the isLeap check it could
    // overwrite the real New Year.
    if (m.lunarMonth == 1 && !m.isLeap) {
      newYears[m.lunarYear] = startDays(m);
    }
    if (m.isLeap) {
      leapMonths[m.lunarYear] = m.lunarMonth;
    }
  }
  // 1900 to 2100 is 201 years. Together with at(), which throws for a missing key, this proves
  // that the table holds exactly these years.
  ASSERT_EQ(newYears.size(), 201U);
  for (int year = 1900; year <= 2100; ++year) {
    EXPECT_EQ(lunarNewYearDays(year), newYears.at(year)) << year;
    const auto it = leapMonths.find(year);
    // 0 means a known year without a leap month; years outside the range give an empty optional
    // instead.
    EXPECT_EQ(lunarLeapMonth(year), it == leapMonths.end() ? 0 : it->second) << year;
  }
  // The twelfth month of 1899 holds 1900-01-01; that year has no leap month.
  EXPECT_EQ(lunarLeapMonth(1899), 0);
  // Thirty days from 1900-01-01 put the New Year of 1900 on 1900-01-31.
  EXPECT_EQ(lunarMonthLength(1899, 12, false), 30);
}

// Checks the functions against each other without the fixture: a New Year plus the lengths of that
// year's months must land on the next New Year.
TEST(LunarCalendar, YearsJoinWithoutGaps) {
  for (int year = kLunarFirstYear; year < kLunarLastYear; ++year) {
    std::int64_t length = 0;
    for (int month = 1; month <= 12; ++month) {
      // value() throws if a month is missing, so a gap fails the test rather than counting as zero
      // days.
      length += lunarMonthLength(year, month, false).value();
      if (lunarLeapMonth(year) == month) {
        length += lunarMonthLength(year, month, true).value();
      }
    }
    EXPECT_EQ(*lunarNewYearDays(year) + length, lunarNewYearDays(year + 1)) << year;
  }
}

TEST(LunarCalendar, DaysOutsideTheKnownRangeAreUnsupported) {
  const std::int64_t first = daysFromCivil(kLunarFirstCivilDate);
  const std::int64_t last = daysFromCivil(kLunarLastCivilDate);
  EXPECT_EQ(lunarFromDays(first - 1), std::nullopt);
  EXPECT_EQ(lunarFromDays(last + 1), std::nullopt);
  // At these extremes, arithmetic done before the range check could overflow.
  EXPECT_EQ(lunarFromDays(INT64_MIN), std::nullopt);
  EXPECT_EQ(lunarFromDays(INT64_MAX), std::nullopt);
  EXPECT_EQ(lunarFromCivil({2101, 1, 1}), std::nullopt);
  EXPECT_EQ(lunarFromCivil({1899, 12, 31}), std::nullopt);
  // Month 12 of 2100 starts on 2100-12-31: its second day is already in 2101.
  EXPECT_EQ(lunarFromCivil({2100, 12, 31}), (LunarDate{2100, 12, 1, false}));
  EXPECT_EQ(civilFromLunar({2100, 12, 2, false}), std::nullopt);
  // Month 12 of 1899 begins on 1900-01-01, the first supported day, so a day of month 11 has no
  // result although the year itself is partly known.
  EXPECT_EQ(civilFromLunar({1899, 11, 29, false}), std::nullopt);
  EXPECT_EQ(civilFromLunar({1899, 12, 1, false}), (CivilDate{1900, 1, 1}));
  EXPECT_EQ(lunarLeapMonth(1898), std::nullopt);
  EXPECT_EQ(lunarLeapMonth(2101), std::nullopt);
  EXPECT_EQ(lunarMonthLength(2101, 1, false), std::nullopt);
  EXPECT_EQ(lunarNewYearDays(1898), std::nullopt);
  EXPECT_EQ(lunarNewYearDays(2101), std::nullopt);
}

struct ImpossibleCase {
  const char* name;
  LunarDate date;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const ImpossibleCase& c, std::ostream* out) {
  *out << c.name;
}

class ImpossibleLunarDates : public testing::TestWithParam<ImpossibleCase> {};

TEST_P(ImpossibleLunarDates, HaveNoGregorianDay) {
  EXPECT_EQ(daysFromLunar(GetParam().date), std::nullopt) << GetParam().name;
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores. The first case relies on month 12 of 2025 having 29 days: it ends on 2026-02-16,
// the day before New Year.
INSTANTIATE_TEST_SUITE_P(
    Table, ImpossibleLunarDates,
    testing::Values(ImpossibleCase{"Day30OfA29DayMonth", {2025, 12, 30, false}},
                    ImpossibleCase{"ALeapMonthInAYearWithoutOne", {2026, 4, 1, true}},
                    ImpossibleCase{"ALeapMonthOtherThanTheYears", {2023, 3, 1, true}},
                    ImpossibleCase{"Day0", {2026, 1, 0, false}},
                    ImpossibleCase{"Day31", {2026, 2, 31, false}},
                    ImpossibleCase{"Month0", {2026, 0, 1, false}},
                    ImpossibleCase{"Month13", {2026, 13, 1, false}},
                    ImpossibleCase{"AYearBeforeTheTable", {1898, 1, 1, false}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(LunarCalendar, LeapMonthsComeAfterTheirMonth) {
  // 2023 has a leap second month: 二月 from 2023-02-20, 闰二月 from 2023-03-22, 三月 after it.
  EXPECT_EQ(lunarLeapMonth(2023), 2);
  // 2023-02-20 plus 29 days is 2023-03-21, so the ordinary month has 30 days and the leap month
  // starts the day after.
  EXPECT_EQ(lunarFromCivil({2023, 3, 21}), (LunarDate{2023, 2, 30, false}));
  EXPECT_EQ(lunarFromCivil({2023, 3, 22}), (LunarDate{2023, 2, 1, true}));
  EXPECT_EQ(lunarFromCivil({2023, 4, 20}), (LunarDate{2023, 3, 1, false}));
  EXPECT_EQ(lunarMonthLength(2023, 2, true), 29);
  // The leap flag must match the year's own leap month; asking for another one gives no length,
  // not that of the ordinary month 3.
  EXPECT_EQ(lunarMonthLength(2023, 3, true), std::nullopt);
}

struct TextCase {
  const char* name;
  CivilDate date;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

class LunarText : public testing::TestWithParam<TextCase> {};

TEST_P(LunarText, NamesMonthAndDay) {
  const auto lunar = lunarFromCivil(GetParam().date);
  ASSERT_TRUE(lunar.has_value());
  EXPECT_EQ(lunarDateText(*lunar), GetParam().text);
}

// The expected texts use 一月 and 十二月 rather than the traditional names 正月 and 腊月. The two February
// cases check each other: the 16th is day 29, so the 11th, five days earlier, is day 24.
INSTANTIATE_TEST_SUITE_P(
    Table, LunarText,
    testing::Values(TextCase{"MidAutumn", {2026, 9, 25}, "农历八月十五"},
                    TextCase{"NewYearsDay", {2026, 2, 17}, "农历一月初一"},
                    TextCase{"ALeapMonth", {2020, 5, 23}, "农历闰四月初一"},
                    TextCase{"ALeapEleventhMonth", {2033, 12, 22}, "农历闰十一月初一"},
                    TextCase{"TheLastDayOfA29DayTwelfthMonth", {2026, 2, 16}, "农历十二月廿九"},
                    TextCase{"ADayInTheTwenties", {2026, 2, 11}, "农历十二月廿四"}),
    [](const auto& c) { return std::string(c.param.name); });

// Day 20 is written 二十, but 21 to 29 take 廿, so the names cannot be built with one prefix rule for
// the twenties. Numbers outside 1 to 30, or a month 13, throw.
TEST(LunarText, DayNamesRunFromChuyiToSanshi) {
  const std::vector<std::string_view> expected = {
      "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
      "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
      "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
  for (int day = 1; day <= 30; ++day) {
    EXPECT_EQ(lunarDayName(day), expected[static_cast<std::size_t>(day - 1)]);
  }
  EXPECT_EQ(lunarMonthName(1, false), "一月");
  EXPECT_EQ(lunarMonthName(10, false), "十月");
  EXPECT_EQ(lunarMonthName(11, false), "十一月");
  EXPECT_EQ(lunarMonthName(12, true), "闰十二月");
  EXPECT_THROW(lunarDayName(0), std::out_of_range);
  EXPECT_THROW(lunarDayName(31), std::out_of_range);
  EXPECT_THROW(lunarMonthName(13, false), std::out_of_range);
}

}  // namespace
}  // namespace qm::infer
