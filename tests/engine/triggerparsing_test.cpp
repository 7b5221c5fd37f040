/*
 * Checks the parsers that turn the texts of trigger rules into counts, units, days and names, and
 * triggerPeriod, which draws a repeat period from a whole rule. The tables set accepted spellings
 * beside near misses, because the parsers differ in strictness: period units are read in any case,
 * while day units and names must match exactly. Text that cannot be read gives nullopt or an empty
 * value instead of an exception.
 */
#include "engine/triggerparsing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/planvalidation.h"

namespace qm::engine {
namespace {

using model::PeriodAttr;
using model::TriggerModel;
using V = std::vector<std::string>;

TEST(ParsePeriodUnit, ReadsCountsUnitsInAnyCaseAndMonthNames) {
  struct Case {
    const char* text;
    std::optional<PeriodUnit> expected;
  };
  // A missing count means 1, so "d" is one day, yet a written 0 is kept and callers can receive a
  // count of zero. A month name stands for a period of one month and, unlike the units, must be
  // capitalised as shown: "Jan" is read, "jan" is not.
  const Case cases[] = {
      {"3day", PeriodUnit{3, PeriodAttr::day}},
      {"d", PeriodUnit{1, PeriodAttr::day}},
      {"Weeks", PeriodUnit{1, PeriodAttr::week}},
      {"2W", PeriodUnit{2, PeriodAttr::week}},
      {"12M", PeriodUnit{12, PeriodAttr::month}},
      {"month", PeriodUnit{1, PeriodAttr::month}},
      {"10YEARS", PeriodUnit{10, PeriodAttr::year}},
      {"0day", PeriodUnit{0, PeriodAttr::day}},
      {"Jan", PeriodUnit{1, PeriodAttr::month}},
      {"January", PeriodUnit{1, PeriodAttr::month}},
      {"jan", std::nullopt},
      {"3 days", std::nullopt},
      {"3", std::nullopt},
      {"", std::nullopt},
      {"day3", std::nullopt},
      {"-3day", std::nullopt},
      {"3fortnight", std::nullopt},
      {"2147483647day", PeriodUnit{2147483647, PeriodAttr::day}},
      // A count beyond int is refused rather than wrapped.
      {"2147483648day", std::nullopt},
      {"99999999999999999999999day", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsePeriodUnit(c.text), c.expected) << c.text;
  }
}

TEST(ParseCountAndDay, KeepsTheUnitAsWrittenAndIsCaseSensitive) {
  struct Case {
    const char* text;
    std::optional<CountAndDay> expected;
  };
  // The unit comes back as typed, so "days" and "d" are not unified and later code has to know
  // both. Weeks are no unit here. 4294967296 is 2 to the power 32, which would become 0 if cut to
  // 32 bits; it has to be refused.
  const Case cases[] = {
      {"2Fri", CountAndDay{2, "Fri"}},
      {"Friday", CountAndDay{1, "Friday"}},
      {"10day", CountAndDay{10, "day"}},
      {"3d", CountAndDay{3, "d"}},
      {"days", CountAndDay{1, "days"}},
      {"1Tues", CountAndDay{1, "Tues"}},
      {"2fri", std::nullopt},
      {"3Day", std::nullopt},
      {"2Tue", std::nullopt},
      {"3week", std::nullopt},
      {"3", std::nullopt},
      {"", std::nullopt},
      {"3 day", std::nullopt},
      {"4294967296day", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseCountAndDay(c.text), c.expected) << c.text;
  }
}

TEST(ParseMonthDay, ReadsDatesMonthDaysAndDaysWithoutMonthLengths) {
  using model::MonthDay;
  struct Case {
    const char* text;
    bool monthDayOnly;
    MonthDay expected;
  };
  // Failure is an empty MonthDay, not nullopt. With monthDayOnly set, a full date is refused too.
  // Ranges are checked separately for month and day, so 2-31 passes although February never has 31
  // days, while 32 and month 13 fail.
  const Case cases[] = {
      {"2024-3-14", false, {2024, 3, 14}},
      {"2024-3-14", true, {}},
      {"3-14", false, {std::nullopt, 3, 14}},
      {"2-31", true, {std::nullopt, 2, 31}},
      {"31", true, {std::nullopt, std::nullopt, 31}},
      {"32", true, {}},
      {"13-1", true, {}},
      {"Mon", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model::parseMonthDay(c.text, c.monthDayOnly), c.expected) << c.text;
  }
}

TEST(NameToWeekdayOrMonth, FindsWeekdaysFirstThenMonths) {
  struct Case {
    const char* text;
    std::optional<NamedIndex> expected;
  };
  // Indexes start at 0, with Monday and January first, and the letter tells the two kinds apart: 0
  // with 'w' is Monday, 0 with 'm' is January. The short form of Tuesday is "Tues"; "Tue" is
  // unknown.
  const Case cases[] = {
      {"Mon", NamedIndex{0, 'w'}},
      {"Tues", NamedIndex{1, 'w'}},
      {"Sunday", NamedIndex{6, 'w'}},
      {"Jan", NamedIndex{0, 'm'}},
      {"December", NamedIndex{11, 'm'}},
      {"Tue", std::nullopt},
      {"mon", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameToWeekdayOrMonth(c.text), c.expected) << c.text;
  }
  // Short and full names share one index, and a form in between such as "Sept" is refused, so
  // names are not matched by prefix.
  EXPECT_EQ(monthIndexOf("Sep"), 8);
  EXPECT_EQ(monthIndexOf("September"), 8);
  EXPECT_EQ(monthIndexOf("Sept"), std::nullopt);
}

TEST(ParseNamedDays, NeedsEveryItemToBeANameOfOneKind) {
  struct Case {
    std::vector<std::string> items;
    std::optional<NamedDays> expected;
  };
  // A repeated name counts once: Mon, Friday, Mon gives 0 and 4. One item of another kind, or one
  // that is no name, spoils the whole list, and an empty list gives nullopt instead of an empty
  // set.
  const Case cases[] = {
      {{"Mon", "Friday", "Mon"}, NamedDays{{0, 4}, 'w'}},
      {{"Mar", "October"}, NamedDays{{2, 9}, 'm'}},
      {{"Mon", "Jan"}, std::nullopt},
      {{"Mon", "15"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseNamedDays(c.items), c.expected) << ::testing::PrintToString(c.items);
  }
}

TEST(TriggerPeriod, ComesFromEveryOfPeriodAndDateRulesOnly) {
  struct Case {
    const char* name;
    TriggerModel trigger;
    TriggerPeriod expected;
  };
  // In a date rule the shape of the text sets the period: 3-14 comes round yearly, 15 monthly, and
  // "day" daily even with a weekday beside it. A full date, a weekday or an absent list leaves the
  // unit empty with count 1, and the second list plays no part, as "date only on" shows.
  // Dependencies, dynamic checks and unreadable periods give a default TriggerPeriod.
  const Case cases[] = {
      {"advanced 3day", TriggerModel::advancedRP("3day"), {3, PeriodAttr::day}},
      {"advanced March", TriggerModel::advancedRP("March"), {1, PeriodAttr::month}},
      {"advanced unreadable", TriggerModel::advancedRP("often"), {}},
      {"date day", TriggerModel::dateRP(V{"day", "Mon"}), {1, PeriodAttr::day}},
      {"date 3-14", TriggerModel::dateRP(V{"3-14"}), {1, PeriodAttr::year}},
      {"date 15", TriggerModel::dateRP(V{"15"}), {1, PeriodAttr::month}},
      {"date full date", TriggerModel::dateRP(V{"2024-3-14"}), {1, std::nullopt}},
      {"date weekday", TriggerModel::dateRP(V{"Mon"}), {1, std::nullopt}},
      {"date empty every", TriggerModel::dateRP(V{}), {1, std::nullopt}},
      {"date only on", TriggerModel::dateRP(std::nullopt, V{"3-14"}), {1, std::nullopt}},
      {"dependency", TriggerModel::dependP("rain", "3d"), {}},
      {"dynamic check", TriggerModel::dynCheckP(model::AskModel{}), {}},
  };
  for (const Case& c : cases) {
    const TriggerPeriod period = triggerPeriod(c.trigger);
    EXPECT_EQ(period, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace qm::engine
