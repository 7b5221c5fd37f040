/*
 * Checks the calendar arithmetic between civil dates and day counts from 1 January 1970, along
 * with weekdays, leap years, month lengths, date validity and ISO weeks. Two tables feed fixed
 * dates through parameterised tests, and a day-by-day walk compares the conversions with a date
 * stepped forward by hand. The remaining tests pin the edges: which values roll over, which throw
 * and which are refused.
 */
#include "infer/civildate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace qm::infer {
namespace {

struct DayCase {
  const char* name;
  CivilDate date;
  std::int64_t days;
  int weekday;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of DayCase;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const DayCase& c, std::ostream* out) {
  *out << c.name;
}

// The table's tests run as Table/CivilDays, so the plain tests below can share the name CivilDays.
class CivilDays : public testing::TestWithParam<DayCase> {};

TEST_P(CivilDays, ConvertBothWaysAndGiveTheWeekday) {
  const DayCase& c = GetParam();
  EXPECT_EQ(daysFromCivil(c.date), c.days);
  EXPECT_EQ(civilFromDays(c.days), c.date);
  EXPECT_EQ(weekdayFromDays(c.days), c.weekday);
  EXPECT_EQ(weekday(c.date), c.weekday);
}

// Year 0 exists and is a leap year: from 31 December of year -1 to 1 March of year 0 is 1 + 31 +
// 29 = 61 days, -719529 to -719468.
INSTANTIATE_TEST_SUITE_P(
    Table, CivilDays,
    testing::Values(DayCase{"TheEpochIsDayZeroAThursday", {1970, 1, 1}, 0, 4},
                    DayCase{"TheDayBeforeTheEpochIsMinusOne", {1969, 12, 31}, -1, 3},
                    DayCase{"NineteenHundred", {1900, 1, 1}, -25'567, 1},
                    DayCase{"TheLeapDayOf2000", {2000, 2, 29}, 11'016, 2},
                    DayCase{"TheDayAfterTheLeapDayOf2000", {2000, 3, 1}, 11'017, 3},
                    DayCase{"NewYear2024", {2024, 1, 1}, 19'723, 1},
                    DayCase{"A2026Thursday", {2026, 9, 17}, 20'713, 4},
                    DayCase{"MarchOf2100WhichHasNoLeapDay", {2100, 3, 1}, 47'541, 1},
                    DayCase{"YearZero", {0, 3, 1}, -719'468, 3},
                    DayCase{"ANegativeYear", {-1, 12, 31}, -719'529, 5}),
    [](const auto& c) { return std::string(c.param.name); });

// The walk covers leap centuries (1600, 2000, 2400) and common ones such as 1700 and 1900. ASSERT
// ends it at the first mismatch, since every later day could fail too.
TEST(CivilDays, EveryDayFollowsTheLastAcrossCenturies) {
  CivilDate expected{1599, 12, 31};
  for (std::int64_t days = daysFromCivil(expected); days <= daysFromCivil(2401, 1, 1); ++days) {
    const CivilDate date = civilFromDays(days);
    ASSERT_EQ(date, expected) << days;
    ASSERT_EQ(daysFromCivil(date), days);
    // The next expected day.
    if (++expected.day > daysInMonth(expected.year, expected.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

// Only the day may leave its range, with day 0 meaning the last day of the month before; a month
// outside 1 to 12 throws.
TEST(CivilDays, DaysPastTheMonthRollOver) {
  EXPECT_EQ(daysFromCivil(2025, 1, 32), daysFromCivil(2025, 2, 1));
  EXPECT_EQ(daysFromCivil(2025, 3, 0), daysFromCivil(2025, 2, 28));
}

TEST(CivilDays, OutOfRangeValuesThrowRatherThanOverflow) {
  EXPECT_THROW(daysFromCivil(2025, 13, 1), std::out_of_range);
  EXPECT_THROW(daysFromCivil(2025, 0, 1), std::out_of_range);
  EXPECT_THROW(civilFromDays(kMaxCivilDays + 1), std::out_of_range);
  EXPECT_THROW(civilFromDays(INT64_MIN), std::out_of_range);
  EXPECT_NO_THROW(civilFromDays(kMaxCivilDays));
  EXPECT_NO_THROW(daysFromCivil(INT32_MAX, 12, INT32_MAX));
}

TEST(LeapYears, FollowTheGregorianRule) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_TRUE(isLeapYear(0));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2025, 4), 30);
  EXPECT_EQ(daysInMonth(2025, 12), 31);
  EXPECT_THROW(daysInMonth(2025, 13), std::out_of_range);
}

// Stricter than daysFromCivil: day 0 or 30 February is refused here, not rolled over.
TEST(ValidDates, AreThoseTheMonthHas) {
  EXPECT_TRUE(isValidCivilDate(2024, 2, 29));
  EXPECT_FALSE(isValidCivilDate(2023, 2, 29));
  EXPECT_FALSE(isValidCivilDate(2025, 2, 30));
  EXPECT_FALSE(isValidCivilDate(2025, 4, 31));
  EXPECT_FALSE(isValidCivilDate(2025, 0, 1));
  EXPECT_FALSE(isValidCivilDate(2025, 13, 1));
  EXPECT_FALSE(isValidCivilDate(CivilDate{2025, 1, 0}));
}

struct WeekCase {
  const char* name;
  CivilDate date;
  IsoWeek week;
};

void PrintTo(const WeekCase& c, std::ostream* out) {
  *out << c.name;
}

class IsoWeeks : public testing::TestWithParam<WeekCase> {};

TEST_P(IsoWeeks, BelongToTheYearOfTheirThursday) {
  EXPECT_EQ(isoWeekFromDays(daysFromCivil(GetParam().date)), GetParam().week);
}

// Sunday 3 January 2021 shares its Monday-based week with Thursday 31 December 2020, hence week 53
// of 2020.
INSTANTIATE_TEST_SUITE_P(
    Table, IsoWeeks,
    testing::Values(WeekCase{"EarlyJanuaryInTheLastWeekOfTheYearBefore", {2021, 1, 3}, {2020, 53}},
                    WeekCase{"TheFirstMondayAfterIt", {2021, 1, 4}, {2021, 1}},
                    WeekCase{"LateDecemberInWeekOneOfTheNextYear", {2024, 12, 30}, {2025, 1}},
                    WeekCase{"AYearStartingOnThursday", {2026, 1, 1}, {2026, 1}},
                    WeekCase{"AYearStartingOnFriday", {2027, 1, 1}, {2026, 53}},
                    WeekCase{"MidYear", {2026, 9, 17}, {2026, 38}},
                    WeekCase{"TheEpoch", {1970, 1, 1}, {1970, 1}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace qm::infer
