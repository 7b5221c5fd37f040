// Which days each kind of rule holds on, over four whole years (2023 to 2026, with the leap
// year 2024), checked against std::chrono's calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/infer/inferrequests.h"

namespace qm::infer {
namespace {

using namespace requests;
// chrono by name: a directive would bring its weekday in beside the evaluator's.
using std::chrono::day;
using std::chrono::Friday;
using std::chrono::Monday;
using std::chrono::month;
using std::chrono::month_day_last;
using std::chrono::Saturday;
using std::chrono::Sunday;
using std::chrono::sys_days;
using std::chrono::Thursday;
using std::chrono::Tuesday;
using std::chrono::Wednesday;
using std::chrono::year;
using std::chrono::year_month_day;
using std::chrono::year_month_day_last;

// One calendar day in three forms that must agree, so that a predicate can use whichever makes its
// rule simplest. Both places that build one derive all three from a single day count.
struct Day {
  year_month_day ymd;
  std::chrono::weekday wd;
  std::int64_t days;  // since 1970-01-01
  int y() const { return static_cast<int>(ymd.year()); }
  unsigned m() const { return static_cast<unsigned>(ymd.month()); }
  unsigned d() const { return static_cast<unsigned>(ymd.day()); }
  // The calendar resolves the month's last day with its year, so February gives 29 in 2024 and 28
  // in the other years of the range.
  unsigned monthLength() const {
    return static_cast<unsigned>(
        year_month_day_last(ymd.year(), month_day_last(ymd.month())).day());
  }
};

// Differences between two results are whole days, which lets the predicates do period arithmetic
// across month and year ends. 1970-01-01 is 0 and 2023-01-01 is 19358.
std::int64_t daysOf(int y, unsigned m, unsigned d) {
  return sys_days(year(y) / month(m) / day(d)).time_since_epoch().count();
}

constexpr int kYears = 4;
const std::int64_t kFirst = daysOf(2023, 1, 1);
// Must stay below kFirst, because namespace variables of one file are initialised in order. The
// end date is exclusive: 365 + 366 + 365 + 365 = 1461 days.
const std::int64_t kCount = daysOf(2027, 1, 1) - kFirst;

// Zero-padded to match the text that dayText cuts from an answer, since expected and actual days
// are compared as strings.
std::string textOf(const Day& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.y(), day.m(), day.d());
  return text;
}

// The days of 2023 to 2026 on which the plan with the one trigger fires.
std::vector<std::string> firingDays(const Json& trigger) {
  // Both the start and the zone are UTC, so the answer's days line up one to one with the day
  // counts that expectedDays walks through.
  const auto days = answer(
      request(Json::array({plan(Json::array({trigger}))}), "2023-01-01T00:00:00Z", kCount, "UTC"));
  // Checked apart from the firing days: a shortened answer could otherwise pass for a rule that
  // holds rarely or not at all.
  EXPECT_EQ(static_cast<std::int64_t>(days.size()), kCount);
  std::vector<std::string> firing;
  for (const auto& day : days) {
    EXPECT_EQ(day.planStates.size(), 1u);
    const auto status = day.planStates.at(0).status;
    // With a single plan, a day either fires or counts as handled. Another status would be dropped
    // silently by the filter below, so it fails here with the day and the state printed.
    EXPECT_TRUE(status == model::PlanStatus::beenHandled ||
                status == model::PlanStatus::shouldOutput)
        << day.date << " " << day.planStates.at(0);
    if (status == model::PlanStatus::shouldOutput) {
      firing.push_back(dayText(day));
    }
  }
  return firing;
}

// The oracle side of the comparison: it asks the predicate about each day of the range in
// ascending order, the order in which firingDays collects its days, so the two vectors can be
// compared directly.
std::vector<std::string> expectedDays(const std::function<bool(const Day&)>& holds) {
  std::vector<std::string> days;
  for (std::int64_t n = kFirst; n < kFirst + kCount; ++n) {
    const sys_days sd{std::chrono::days(n)};
    const Day day{year_month_day(sd), std::chrono::weekday(sd), n};
    if (holds(day)) {
      days.push_back(textOf(day));
    }
  }
  return days;
}

// Pairs a rule with an independent statement of the same rule in calendar terms. The predicate
// should not call the evaluator, or the test would compare the code with itself.
struct RuleCase {
  const char* name;
  Json trigger;
  std::function<bool(const Day&)> holds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. It makes the readable name appear where the parameter is printed.
void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.name;
}

class RuleDays : public ::testing::TestWithParam<RuleCase> {};

// Comparing whole vectors catches a missing day, an extra day and a wrong order alike.
TEST_P(RuleDays, HoldExactlyOnTheCalendarsDays) {
  const RuleCase& c = GetParam();
  const auto expected = expectedDays(c.holds);
  EXPECT_EQ(firingDays(c.trigger), expected) << c.name << ": " << c.trigger.dump();
}

// The case names contain spaces, which GoogleTest does not accept in test names, so the generator
// at the end uses the index: Case0, Case1 and so on. Inserting a case in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    DateRules, RuleDays,
    ::testing::Values(
        RuleCase{"every day", dateRule({"day"}), [](const Day&) { return true; }},
        RuleCase{"a short weekday name", dateRule({"Tues"}),
                 [](const Day& d) { return d.wd == Tuesday; }},
        RuleCase{"a full weekday name", dateRule({"Thursday"}),
                 [](const Day& d) { return d.wd == Thursday; }},
        RuleCase{"a month name is every day of that month", dateRule({"Feb"}),
                 [](const Day& d) { return d.m() == 2; }},
        RuleCase{"day 31 only in the long months", dateRule({"31"}),
                 [](const Day& d) { return d.d() == 31; }},
        RuleCase{"month ends as month-day items", dateRule({"4-30", "12-31"}),
                 [](const Day& d) {
                   return (d.m() == 4 && d.d() == 30) || (d.m() == 12 && d.d() == 31);
                 }},
        RuleCase{"29 February only in the leap year", dateRule({"2-29"}),
                 [](const Day& d) { return d.m() == 2 && d.d() == 29; }},
        RuleCase{"30 February never", dateRule({"2-30"}), [](const Day&) { return false; }},
        RuleCase{"a full date once", dateRule({"2024-02-29"}),
                 [](const Day& d) { return d.days == daysOf(2024, 2, 29); }},
        RuleCase{"29 February of a common year never", dateRule({"2023-02-29"}),
                 [](const Day&) { return false; }},
        RuleCase{"items are a union", dateRule({"Sat", "Sunday", "1"}),
                 [](const Day& d) { return d.wd == Saturday || d.wd == Sunday || d.d() == 1; }}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// The "on" and "last" positions count from one, so "2d" of a three-day period leaves remainder 1.
// A start date without "on" supplies the position itself: 2023-01-04 is a Wednesday, and the
// two-week rule next holds on 2023-01-18. Days before that start give remainders of -3 to -1,
// which are not 0, so the predicate rejects them without a separate bound.
INSTANTIATE_TEST_SUITE_P(
    PeriodRules, RuleDays,
    ::testing::Values(
        RuleCase{"every third day counted from 1970", periodRule("3day"),
                 [](const Day& d) { return d.days % 3 == 0; }},
        RuleCase{"the second day of every three from a date",
                 periodRule("3days", "2023-01-01", "2d"),
                 [](const Day& d) { return (d.days - daysOf(2023, 1, 1)) % 3 == 1; }},
        RuleCase{"every other week on the weekday of from", periodRule("2week", "2023-01-04"),
                 [](const Day& d) { return (d.days - daysOf(2023, 1, 4)) % 14 == 0; }},
        RuleCase{"weeks start on Monday: the third day is Wednesday", periodRule("1week", {}, "3d"),
                 [](const Day& d) { return d.wd == Wednesday; }},
        RuleCase{"the last day of a week is Sunday", periodRule("1w", {}, {}, "1d"),
                 [](const Day& d) { return d.wd == Sunday; }},
        RuleCase{"the fifth Monday only in months that have one", periodRule("month", {}, "5Mon"),
                 [](const Day& d) { return d.wd == Monday && d.d() > 28; }},
        RuleCase{"no month has a sixth Monday", periodRule("month", {}, "6Mon"),
                 [](const Day&) { return false; }},
        RuleCase{"the last day of every month, 29 February included",
                 periodRule("month", {}, {}, "d"),
                 [](const Day& d) { return d.d() == d.monthLength(); }},
        RuleCase{"the 31st day of a month only in long months", periodRule("month", {}, "31d"),
                 [](const Day& d) { return d.d() == 31; }},
        RuleCase{"monthly from the 31st skips the short months", periodRule("month", "2023-01-31"),
                 [](const Day& d) { return d.d() == 31; }},
        RuleCase{"the second-last Friday of every month", periodRule("month", {}, {}, "2Friday"),
                 [](const Day& d) {
                   // Exactly one more Friday must fit in the month. With 31 days this admits days
                   // 18 to 24: 24 + 7 is 31, while 17 + 14 is not above 31.
                   return d.wd == Friday && d.d() + 7 <= d.monthLength() &&
                          d.d() + 14 > d.monthLength();
                 }},
        RuleCase{"every two months from February on the first Friday",
                 periodRule("2months", "2023-02", "Fri"),
                 [](const Day& d) { return d.m() % 2 == 0 && d.wd == Friday && d.d() <= 7; }},
        RuleCase{"the 40th day of every quarter", periodRule("3month", {}, "40d"),
                 [](const Day& d) {
                   // Integer division finds the first month of the quarter: May gives (5 - 1) / 3
                   // * 3 + 1 = 4. The 40th day lies 39 days after the first, so in that quarter it
                   // is 10 May.
                   const unsigned first = (d.m() - 1) / 3 * 3 + 1;
                   return d.days - daysOf(d.y(), first, 1) == 39;
                 }},
        RuleCase{"yearly from 29 February holds in leap years only",
                 periodRule("year", "2024-02-29"),
                 [](const Day& d) { return d.days == daysOf(2024, 2, 29); }},
        RuleCase{"from 29 February of a common year is 1 March", periodRule("year", "2025-02-29"),
                 [](const Day& d) { return d.y() >= 2025 && d.m() == 3 && d.d() == 1; }},
        RuleCase{"the last day of every year", periodRule("year", {}, {}, "1d"),
                 [](const Day& d) { return d.m() == 12 && d.d() == 31; }},
        RuleCase{"every second year from a date on its month and day",
                 periodRule("2years", "2023-06-15"),
                 [](const Day& d) { return d.y() % 2 == 1 && d.m() == 6 && d.d() == 15; }},
        RuleCase{"a month name on its second day", periodRule("Mar", {}, "2d"),
                 [](const Day& d) { return d.m() == 3 && d.d() == 2; }},
        RuleCase{"a month name from a date takes its day", periodRule("September", "2024-05-15"),
                 [](const Day& d) { return d.y() >= 2024 && d.m() == 9 && d.d() == 15; }},
        RuleCase{"from beyond the range: nothing holds", periodRule("1day", "2030-01-01"),
                 [](const Day&) { return false; }},
        RuleCase{"from inside the range: nothing before it", periodRule("1week", "2026-06-10"),
                 [](const Day& d) { return d.wd == Wednesday && d.days >= daysOf(2026, 6, 10); }},
        RuleCase{"from inside a week: that week's earlier days do not hold",
                 periodRule("1week", "2026-06-10", "1d"),
                 [](const Day& d) { return d.wd == Monday && d.days > daysOf(2026, 6, 10); }}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// Solar terms and lunar dates have no std::chrono oracle: their days are listed.
struct ListedCase {
  const char* name;
  Json trigger;
  // In ascending order, and complete for the four years: the whole list is compared, so a date
  // missing here fails the test as well.
  std::vector<std::string> days;
};

// A plain test may share the name of the parameterised fixture, because those suites run under the
// prefixes DateRules/ and PeriodRules/.
TEST(RuleDays, SolarTermsAndLunarDatesFallOnTheirListedDays) {
  const ListedCase cases[] = {
      {"立春", dateRule({"立春"}), {"2023-02-04", "2024-02-04", "2025-02-03", "2026-02-04"}},
      {"冬至", dateRule({"冬至"}), {"2023-12-22", "2024-12-21", "2025-12-21", "2026-12-22"}},
      {"new year's day of the lunar year",
       dateRule({"农历1-1"}),
       {"2023-01-22", "2024-02-10", "2025-01-29", "2026-02-17"}},
      {"spaces inside a lunar date are ignored",
       dateRule({"农历 8 - 15"}),
       {"2023-09-29", "2024-09-17", "2025-10-06", "2026-09-25"}},
      {"a leap month only in the year that has it", dateRule({"农历2-1闰"}), {"2023-03-22"}},
      {"the ordinary month of that number is not the leap one",
       dateRule({"农历6-1"}),
       {"2023-07-18", "2024-07-06", "2025-06-25", "2026-07-14"}},
      {"the leap sixth month of 2025", dateRule({"农历6-1闰"}), {"2025-07-25"}},
  };
  for (const ListedCase& c : cases) {
    EXPECT_EQ(firingDays(c.trigger), c.days) << c.name;
  }
}

TEST(RuleDays, LunarDayOfEveryMonthIncludesLeapMonths) {
  // Beijing has 12 new moons in 2023, 13 in 2024, 12 in 2025 and 12 in 2026; each begins a
  // lunar month, the leap ones (2023-03-22, 2025-07-25) among them.
  const auto firsts = firingDays(dateRule({"农历1"}));
  EXPECT_EQ(firsts.size(), 49u);
  for (const char* leap : {"2023-03-22", "2025-07-25"}) {
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), leap), firsts.end()) << leap;
  }
  // Day 30 exists only in long months: each is followed by a first day.
  const auto thirtieths = firingDays(dateRule({"农历30"}));
  // Loose bounds, as the exact number is not worked out here. The lower one also keeps the loop
  // below from passing on an empty list.
  EXPECT_GT(thirtieths.size(), 12u);
  EXPECT_LT(thirtieths.size(), firsts.size());
  for (const std::string& day : thirtieths) {
    // Reads the fixed columns of YYYY-MM-DD: year at 0, month at 5, day at 8.
    const std::int64_t n =
        daysOf(std::stoi(day.substr(0, 4)), static_cast<unsigned>(std::stoi(day.substr(5, 2))),
               static_cast<unsigned>(std::stoi(day.substr(8, 2))));
    // Adding one to the day count rolls over month and year ends without special cases.
    const sys_days next{std::chrono::days(n + 1)};
    const Day following{year_month_day(next), std::chrono::weekday(next), n + 1};
    // A thirtieth on 2026-12-31 would have its first day outside the range, so it is not looked
    // up.
    if (n + 1 < kFirst + kCount) {
      EXPECT_NE(std::find(firsts.begin(), firsts.end(), textOf(following)), firsts.end()) << day;
    }
  }
}

TEST(RuleDays, OneShotDayHoldsOnlyOnTheFirstMatchOfTheRange) {
  // 2023 begins on a Sunday, so its first Friday is 6 January. That comes before 25 December and
  // uses up the whole rule: the second item gets no day of its own.
  EXPECT_EQ(firingDays(onceRule({"Fri", "12-25"})), std::vector<std::string>{"2023-01-06"});
  EXPECT_EQ(firingDays(onceRule({"2025-12-25"})), std::vector<std::string>{"2025-12-25"});
  EXPECT_EQ(firingDays(onceRule({"2-30"})), std::vector<std::string>{});
}

TEST(RuleDays, DynamicCheckNeverHolds) {
  const Json check{
      {"pattern", "DynCheckP"},
      {"ask", {{"about", "github_release"}, {"that", Json::object()}, {"last_value", ""}}}};
  // An empty result says more than that nothing fired: firingDays accepts just two statuses, so
  // the plan must count as handled on every day of the range.
  EXPECT_EQ(firingDays(check), std::vector<std::string>{});
}

TEST(RuleDays, MatchAllNeedsEveryTriggerAndAnyNeedsOne) {
  const Json triggers = Json::array({dateRule({"Mon"}), periodRule("month", {}, "1d")});
  // Builds its own request because firingDays takes a single trigger and has no place for "match".
  // Each run works on a fresh plan, so one match value cannot leak into the next.
  const auto run = [&](Json match) {
    Json p = plan(triggers);
    p["match"] = std::move(match);
    // Thirty days from 1 June cover exactly that month, so the monthly trigger has one day to hold
    // on.
    const auto days = answer(request(Json::array({p}), "2026-06-01T00:00:00Z", 30, "UTC"));
    std::vector<std::string> firing;
    for (const auto& day : days) {
      if (day.planStates.at(0).status == model::PlanStatus::shouldOutput) {
        firing.push_back(dayText(day));
      }
    }
    return firing;
  };
  // 1 June 2026 is a Monday.
  EXPECT_EQ(run("all"), std::vector<std::string>{"2026-06-01"});
  // The five Mondays of the month. The 1st satisfies both triggers and is still listed once, as
  // the result is per day and not per trigger.
  const std::vector<std::string> any{"2026-06-01", "2026-06-08", "2026-06-15", "2026-06-22",
                                     "2026-06-29"};
  EXPECT_EQ(run("any"), any);
  // A null match and an unknown word are both expected to behave as "any", without an error.
  EXPECT_EQ(run(nullptr), any);
  EXPECT_EQ(run("something else"), any);
}

}  // namespace
}  // namespace qm::infer
