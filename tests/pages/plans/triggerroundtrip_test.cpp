// Every kind of rule the editors write passes the trigger's checks, reads back as what the editor
// showed, and fires, in the built-in inference service, on the days its description names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/triggerdescriptions.h"
#include "infer/inferservice.h"
#include "infer/protocol.h"
#include "model/planvalidation.h"
#include "tests/pages/plans/triggerfixture.h"

namespace qm::test::plans {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The range evaluated: two whole years, so that every second month and every second year show.
constexpr int kFirstYear = 2026;
// Neither 2026 nor 2027 is a leap year. If kFirstYear moves so that the range takes in a 29
// February, this sum must grow by one, or the evaluation stops a day short of 31 December.
constexpr int kDays = 365 + 365;

// One date in the forms the rules ask about. The three fields must describe the same day, which
// dayAt ensures by deriving them from one day number; the methods work from ymd alone.
struct Day {
  year_month_day ymd;
  unsigned weekday;   // 0 Monday to 6 Sunday
  std::int64_t days;  // since 1970-01-01
  int y() const { return static_cast<int>(ymd.year()); }
  unsigned m() const { return static_cast<unsigned>(ymd.month()); }
  unsigned d() const { return static_cast<unsigned>(ymd.day()); }
  // The calendar type resolves "last day of this month" itself, so leap years need no table:
  // February 2026 gives 28.
  unsigned monthLength() const {
    using namespace std::chrono;
    return static_cast<unsigned>(
        year_month_day_last(ymd.year(), month_day_last(ymd.month())).day());
  }
  // Subtracts 1 January of the same year and adds 1, so counting starts at one: 10 January gives
  // 10, which is what "the 10th day" of a year is compared with.
  int dayOfYear() const {
    using namespace std::chrono;
    return static_cast<int>((sys_days(ymd) - sys_days(ymd.year() / January / 1)).count()) + 1;
  }
  // Months since January 1970, for "every N months" counted from then.
  int monthIndex() const { return (y() - 1970) * 12 + static_cast<int>(m()) - 1; }
};

// Builds the Day for a count of days since 1970-01-01. iso_encoding numbers Monday 1 to Sunday 7,
// so one is taken off to match the field's 0 to 6.
Day dayAt(std::int64_t days) {
  const sys_days at{std::chrono::days(days)};
  const unsigned weekday = std::chrono::weekday(at).iso_encoding() - 1;
  return Day{year_month_day(at), weekday, days};
}

// Goes the other way from dayAt. The arguments are not checked: a day past the end of its month
// runs on into the next, so 2026, 2, 30 would give 2 March.
std::int64_t daysOf(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d))
      .time_since_epoch()
      .count();
}

// The day number of index 0 in both lists of days, 20454. It also anchors rules without a start
// day: 20454 % 4 is 2, so "every 4 days" first fires two days later, on 2026-01-03.
const std::int64_t kFirst = daysOf(kFirstYear, 1, 1);
// Weeks are counted from the Monday 1970-01-05.
const std::int64_t kFirstMonday = daysOf(1970, 1, 5);

// The ten characters and the terminating zero fit the buffer for four-digit years. Zero padding
// keeps the text form the same on both sides of the comparison.
std::string keyOf(const Day& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.y(), day.m(), day.d());
  return text;
}

// The days of the range on which the plan with the trigger fires; a plan tagged "rain" that
// fires on the 15th of every month stands beside it for the what-if rules.
std::vector<std::string> firingDays(const TriggerModel& trigger) {
  // The plan under test goes first in the request, because the loop below reads the front state of
  // a day as its state. Putting the rain plan first would test that one instead.
  infer::InferPlan plan;
  plan.trigger = {trigger};
  infer::InferPlan rain;
  rain.trigger = {every({"15"})};
  rain.tag = {"rain"};
  infer::InferRequest request;
  request.plans = {plan, rain};
  // Evaluation starts at midnight UTC and the timezone is UTC as well, so answer i stands for day
  // kFirst + i with no shift at the edges.
  request.startFrom = std::to_string(kFirstYear) + "-01-01T00:00:00Z";
  request.lastForDays = kDays;
  request.timezone = "UTC";
  const auto answer = infer::evaluate(request);
  // The loop turns an index into a date, so the service must give one answer per day. It is EXPECT
  // and not ASSERT because a fatal assertion cannot be used in a function that returns a value.
  EXPECT_EQ(static_cast<int>(answer.size()), kDays);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const auto& states = answer[i].planStates;
    // The empty check has to come first: front() on an empty vector is undefined.
    if (!states.empty() && states.front().status == model::PlanStatus::shouldOutput) {
      out.push_back(keyOf(dayAt(kFirst + static_cast<std::int64_t>(i))));
    }
  }
  return out;
}

// Works out the expected days by plain calendar arithmetic, without the inference service. It
// walks the same range in the same ascending order and writes the same keys as firingDays, so the
// two vectors can be compared directly.
std::vector<std::string> daysWhere(const std::function<bool(const Day&)>& holds) {
  std::vector<std::string> out;
  for (std::int64_t i = 0; i < kDays; ++i) {
    const Day day = dayAt(kFirst + i);
    if (holds(day)) {
      out.push_back(keyOf(day));
    }
  }
  return out;
}

// The latest 15th on or before the day, as days since 1970.
std::int64_t rainBefore(const Day& day) {
  // The 15th itself counts as the latest rain, giving a distance of zero. Earlier days go back a
  // month, and in January also a year: 10 January 2026 gives 15 December 2025.
  if (day.d() >= 15) {
    return daysOf(day.y(), day.m(), 15);
  }
  return day.m() == 1 ? daysOf(day.y() - 1, 12, 15) : daysOf(day.y(), day.m() - 1, 15);
}
// The earliest 15th on or after the day, the mirror of rainBefore. 20 December 2026 gives 15
// January 2027, a date beyond December that still belongs to days within the range.
std::int64_t rainAfter(const Day& day) {
  if (day.d() <= 15) {
    return daysOf(day.y(), day.m(), 15);
  }
  return day.m() == 12 ? daysOf(day.y() + 1, 1, 15) : daysOf(day.y(), day.m() + 1, 15);
}

// One case: the rule the form opens with, the steps worked on it, and what must come out as a
// rule, as text in two languages and as firing days.
struct RoundTrip {
  std::string name;
  TriggerModel start;
  std::vector<Step> steps;
  TriggerModel rule;
  std::string english;
  std::string chinese;
  // States the expected days independently of the rule, in terms of the calendar. It must agree
  // with the two descriptions, since nothing else ties the words to the dates.
  std::function<bool(const Day&)> fires;
  // Makes a failing case print its name; without it googletest would dump the bytes of the struct.
  friend void PrintTo(const RoundTrip& value, std::ostream* out) { *out << value.name; }
};

class TriggerRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Takes one rule through the whole chain: edit, validate, describe, reopen and evaluate. The rule
// read from the controller, not the expected one, is used from there on, so the later checks apply
// to what the editor really wrote.
TEST_P(TriggerRoundTripTest, TheRuleWrittenFiresAsItsDescriptionSays) {
  const RoundTrip& trip = GetParam();
  TriggerFixture fixture;
  fixture.open(trip.start);
  fixture.perform(trip.steps);
  fixture.run();
  const TriggerModel rule = fixture.controller->value();
  EXPECT_EQ(rule, trip.rule);
  // validateTrigger returns a list of messages, and an empty list means the rule is accepted.
  EXPECT_EQ(model::validateTrigger(rule), std::vector<std::string>{});
  EXPECT_EQ(fixture.description(), trip.english);
  const std::string shown = fixture.shown();

  // Opened again, in Chinese, the rule reads as the same form.
  TriggerFixture chinese("zh");
  // A second fixture opens the finished rule without any steps, so the Chinese text depends on the
  // rule alone and not on how it was edited.
  chinese.open(rule);
  EXPECT_EQ(chinese.description(), trip.chinese);
  TriggerFixture again;
  again.open(rule);
  EXPECT_EQ(again.shown(), shown);

  // The predicate is checked for at least one day before comparing. Otherwise a predicate that
  // never holds would agree with a rule that never fires, and the case would prove nothing.
  const std::vector<std::string> expected = daysWhere(trip.fires);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(firingDays(rule), expected);
}

// Numbered as Day::weekday is, from Monday as 0.
constexpr unsigned kMonday = 0, kTuesday = 1, kThursday = 3, kFriday = 4;

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfRule, TriggerRoundTripTest,
    ::testing::Values(
        RoundTrip{"every day",
                  period("2day"),
                  {Step::turn("interval", "1")},
                  every({"day"}),
                  "every day",
                  "每天",
                  [](const Day&) { return true; }},
        RoundTrip{"every 3 days from a day",
                  every({"day"}),
                  {Step::turn("interval", "3"), Step::pickDate("2026-03-01")},
                  period("3day", "2026-03-01"),
                  "every 3 days (from 2026-03-01)",
                  "每 3 天（从 2026-03-01 开始）",
                  [](const Day& day) {
                    // The start day must be tested before the remainder: days before it at a
                    // multiple of 3, such as 26 February, also leave remainder 0.
                    const std::int64_t from = daysOf(2026, 3, 1);
                    return day.days >= from && (day.days - from) % 3 == 0;
                  }},
        RoundTrip{"every 4 days from today",
                  every({"day"}),
                  {Step::turn("interval", "4")},
                  period("4day", "2026-03-17"),
                  "every 4 days (from 2026-03-17)",
                  "每 4 天（从 2026-03-17 开始）",
                  [](const Day& day) {
                    // No step picks a date here, yet the expected rule carries 2026-03-17, so the
                    // form has to fill in the current day of the fixture. The next firings are 21
                    // and 25 March.
                    const std::int64_t from = daysOf(2026, 3, 17);
                    return day.days >= from && (day.days - from) % 4 == 0;
                  }},
        RoundTrip{"every 4 days without a start day",
                  every({"day"}),
                  {Step::turn("interval", "4"), Step::clearDate()},
                  period("4day"),
                  "every 4 days",
                  "每 4 天",
                  [](const Day& day) { return day.days % 4 == 0; }},
        RoundTrip{
            "Monday and Thursday",
            every({"Mon"}),
            {Step::chip("Thur")},
            every({"Mon", "Thur"}),
            "every week on Monday and Thursday",
            "每周的星期一和星期四",
            [](const Day& day) { return day.weekday == kMonday || day.weekday == kThursday; }},
        RoundTrip{"every 2 weeks on Tuesday",
                  every({"Mon"}),
                  {Step::turn("interval", "2"), Step::chip("Tues")},
                  period("2week", std::nullopt, "Tues"),
                  "every 2 weeks on Tuesday",
                  "每 2 周的星期二",
                  [](const Day& day) {
                    // Whole weeks since Monday 1970-01-05 must be even. Tuesday 6 January 2026 is
                    // day 20459; less 4 that is 20455, which makes 2922 whole weeks, so it fires,
                    // and 13 January does not.
                    return day.weekday == kTuesday && (day.days - kFirstMonday) / 7 % 2 == 0;
                  }},
        RoundTrip{"day 31 of every month",
                  every({"15"}),
                  {Step::turn("day", "31")},
                  every({"31"}),
                  "every month on day 31",
                  "每个月31号",
                  [](const Day& day) { return day.d() == 31; }},
        RoundTrip{
            "the second Monday of every 2 months",
            period("month", std::nullopt, "1day"),
            {Step::turn("interval", "2"), Step::turn("offset", "2"), Step::turn("unit", "Mon")},
            period("2month", std::nullopt, "2Mon"),
            "every 2 months on 2 Monday",
            "每 2 个月正数第 2 个星期一",
            [](const Day& day) {
              // January 1970 is month 0, so January, March and the other odd-numbered months
              // qualify. (d - 1) / 7 is 1 for days 8 to 14, which hold the second Monday: 12
              // January 2026.
              return day.monthIndex() % 2 == 0 && day.weekday == kMonday && (day.d() - 1) / 7 == 1;
            }},
        RoundTrip{"the last Friday of every month",
                  period("month", std::nullopt, "1day"),
                  {Step::turn("mode", "last"), Step::turn("unit", "Fri")},
                  period("1month", std::nullopt, std::nullopt, "1Fri"),
                  "every month last Friday",
                  "每个月倒数第 1 个星期五",
                  [](const Day& day) {
                    // Within the last seven days of a month each weekday occurs once. In January
                    // 2026 the 30th passes (37 > 31) and the Friday before, the 23rd, fails (30 >
                    // 31).
                    return day.weekday == kFriday && day.d() + 7 > day.monthLength();
                  }},
        RoundTrip{
            "the third day from the end of every March",
            period("month", std::nullopt, "1day"),
            {Step::turn("interval", "Mar"), Step::turn("mode", "last"), Step::turn("offset", "3")},
            period("Mar", std::nullopt, std::nullopt, "3day"),
            "every March last 3 day",
            "每个三月的倒数第 3 天",
            [](const Day& day) { return day.m() == 3 && day.d() == 29; }},
        RoundTrip{"a fixed date of every year",
                  every({"3-15"}),
                  {Step::turn("month", "2"), Step::turn("day", "28")},
                  every({"2-28"}),
                  "every year 2-28",
                  "每年2-28",
                  [](const Day& day) { return day.m() == 2 && day.d() == 28; }},
        RoundTrip{
            "the 10th day of every 2 years",
            period("year", std::nullopt, std::nullopt, "10day"),
            {Step::turn("mode", "on"), Step::turn("interval", "2")},
            period("2year", std::nullopt, "10day"),
            "every 2 years on 10 day",
            "每 2 年正数第 10 天",
            [](const Day& day) { return (day.y() - 1970) % 2 == 0 && day.dayOfYear() == 10; }},
        RoundTrip{"the last Friday of every year",
                  period("year", std::nullopt, "1day"),
                  {Step::turn("mode", "last"), Step::turn("unit", "Fri")},
                  period("1year", std::nullopt, std::nullopt, "1Fri"),
                  "every year last Friday",
                  "每年倒数第 1 个星期五",
                  [](const Day& day) {
                    // The last Friday of a year lies in 25 to 31 December. That is the 25th in
                    // 2026 and the 31st in 2027, the two ends of the window.
                    return day.m() == 12 && day.weekday == kFriday && day.d() + 7 > 31;
                  }},
        RoundTrip{"when rain",
                  depend(""),
                  {Step::type("rain")},
                  depend("rain"),
                  "when rain",
                  "当 rain 时",
                  [](const Day& day) { return day.d() == 15; }},
        RoundTrip{"3 days after rain",
                  depend(""),
                  {Step::type("rain"), Step::turn("mode", "after"), Step::turn("offset", "3")},
                  depend("rain", "3day"),
                  "3 day after rain",
                  "rain 之后第 3 天",
                  [](const Day& day) { return day.d() == 18; }},
        RoundTrip{"2 days before rain",
                  depend("rain"),
                  {Step::turn("mode", "before"), Step::turn("offset", "2")},
                  depend("rain", std::nullopt, "2day"),
                  "2 day before rain",
                  "rain 之前第 2 天",
                  [](const Day& day) { return day.d() == 13; }},
        RoundTrip{
            "the second Monday after rain",
            depend("rain"),
            {Step::turn("mode", "after"), Step::turn("offset", "2"), Step::turn("unit", "Mon")},
            depend("rain", "2Mon"),
            "2 Monday after rain",
            "rain 之后第 2 星期一",
            [](const Day& day) {
              // The rain day itself is not counted, so the second Monday is 8 to 14 days later.
              // Rain on Monday 15 February 2027 gives Monday 1 March, 14 days on and in the next
              // month, which rainBefore still traces back to February.
              const std::int64_t since = day.days - rainBefore(day);
              return day.weekday == kMonday && since >= 8 && since <= 14;
            }},
        RoundTrip{"the Friday before rain",
                  depend("rain"),
                  {Step::turn("mode", "before"), Step::turn("unit", "Fri")},
                  depend("rain", std::nullopt, "1Fri"),
                  "1 Friday before rain",
                  "rain 之前第 1 星期五",
                  [](const Day& day) {
                    // A Friday on the rain day has distance 0 and does not count. Before Friday 15
                    // May 2026 the rule therefore fires on 8 May, at the far end of 7 days.
                    const std::int64_t until = rainAfter(day) - day.days;
                    return day.weekday == kFriday && until >= 1 && until <= 7;
                  }}),
    [](const auto& caseInfo) {
      // Googletest accepts only letters, digits and underscores in a parameter name, so the rest
      // is dropped: "every 3 days from a day" becomes "every3daysfromaday". Names that differ only
      // in dropped characters would collide.
      std::string out;
      for (const char c : caseInfo.param.name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
          out += c;
        }
      }
      return out;
    });

}  // namespace
}  // namespace qm::test::plans
