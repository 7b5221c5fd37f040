/*
 * Checks how TriggerEditController sorts a stored trigger into an easy form and reads it into a
 * view. Each table case gives the expected pattern and one expected view, and the type of that
 * view decides which reader is called. A reader can therefore also be tried on a trigger of
 * another form, where it must return its default. The fixture fixes the clock and the local zone,
 * because a daily start date takes its time of day from now. The last test checks that reading
 * follows an edit made after construction.
 */
#include "engine/triggereditcontroller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/clock.h"
#include "model/datetime.h"
#include "tests/engine/weeklyview.h"
#include "tests/support/manualclock.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;
using model::TriggerModel;
using V = std::vector<std::string>;

// A daily view with its start date as local ISO text: date-times are made once the test's clock
// and zone are in place.
struct DailyExpectation {
  // Kept as text because the case table is built before any fixture exists, when neither the
  // manual clock nor the Shanghai zone is set.
  std::optional<const char*> startDate{};
  int interval = 1;
};

using AnyView = std::variant<DailyExpectation, WeeklyTriggerView, MonthlyTriggerView,
                             YearlyTriggerView, WhatIfTriggerView>;

using test::weekly;

// A stored trigger, the easy form it fits and what one of the form readers makes of it.
struct EasyFormCase {
  std::string name;
  TriggerModel trigger;
  // Not set when no easy form fits; the reader named by the view must then still return its
  // default instead of failing.
  std::optional<EasyTriggerPattern> pattern;
  // Need not belong to the pattern above: a monthly rule is also read as daily, which must give no
  // start date and an interval of 1.
  AnyView view;
};

std::ostream& operator<<(std::ostream& out, const EasyFormCase& c) {
  return out << c.trigger;
}

// The start date of a daily rule takes its clock fields from now: 10:20:30 in Shanghai.
const model::DateTime kNow = model::DateTime::utc(2026, 5, 5, 2, 20, 30);

class EasyForm : public ::testing::TestWithParam<EasyFormCase> {
 protected:
  // GoogleTest makes a new fixture for each case, so both overrides are in place before the body
  // builds its controller and none is shared between cases.
  test::ScopedManualClock clock{kNow};
  model::ScopedLocalZone zone{"Asia/Shanghai"};
};

TEST_P(EasyForm, PicksItsPatternAndReadsItsView) {
  const EasyFormCase& c = GetParam();
  const TriggerEditController controller(c.trigger);
  EXPECT_EQ(controller.easyPattern(), c.pattern);
  std::visit(
      [&](const auto& expected) {
        using View = std::decay_t<decltype(expected)>;
        if constexpr (std::is_same_v<View, DailyExpectation>) {
          DailyTriggerView view{.startDate = std::nullopt, .interval = expected.interval};
          if (expected.startDate) {
            // The full time is needed for the comparison: a rule from 2026-03-01 is expected to
            // start at 10:20:30, the fixture's local time. An unreadable start such as "soon"
            // leaves the date unset but keeps the interval.
            view.startDate = model::DateTime::parseIso(*expected.startDate);
          }
          EXPECT_EQ(controller.dailyView(), view);
        } else if constexpr (std::is_same_v<View, WeeklyTriggerView>) {
          // A weekly rule needs weekdays and nothing else: "2week" without a day, or Mon together
          // with Jan, has no pattern and reads as the default view.
          EXPECT_EQ(controller.weeklyView(), expected);
        } else if constexpr (std::is_same_v<View, MonthlyTriggerView>) {
          // A month rule is less strict than a week rule: without on or last it means the first
          // day. When both are given last wins, so "1Mon" and "2Friday" read as the second Friday
          // from the end.
          EXPECT_EQ(controller.monthlyView(), expected);
        } else if constexpr (std::is_same_v<View, YearlyTriggerView>) {
          // Month and day are zero-based, so 3-14 is read as 2 and 13. Only a bare month and day
          // fits: a date with a year, 2024-3-14, has no easy form.
          EXPECT_EQ(controller.yearlyView(), expected);
        } else {
          // After is read before before, so "3d" and "2d" give 1, 3, d; an empty after is skipped.
          // An unreadable offset keeps its direction and falls back to 1 day.
          EXPECT_EQ(controller.whatIfView(), expected);
        }
      },
      c.view);
}

// The pattern and the view can disagree about the same trigger. A month rule on "2fri" is still
// monthly, and a year rule with last "10" still yearly, because the pattern does not depend on
// those texts being readable; the view then falls back to its default. A unit must follow its
// count directly: "3day" and "2d" are read, "3 days" is not.
const EasyFormCase kEasyForms[] = {
    // Daily.
    {"DateRuleEveryDay", TriggerModel::dateRP(V{"day"}), EasyTriggerPattern::daily,
     DailyExpectation{std::nullopt, 1}},
    {"DateRuleWithEmptyEvery", TriggerModel::dateRP(V{}), EasyTriggerPattern::daily,
     DailyExpectation{}},
    {"AdvancedEvery3DaysFromADate", TriggerModel::advancedRP("3day", "2026-03-01"),
     EasyTriggerPattern::daily, DailyExpectation{"2026-03-01T10:20:30", 3}},
    {"AdvancedWithUnreadableFrom", TriggerModel::advancedRP("2d", "soon"),
     EasyTriggerPattern::daily, DailyExpectation{std::nullopt, 2}},
    {"MonthlyRuleReadAsDaily", TriggerModel::advancedRP("month"), EasyTriggerPattern::monthly,
     DailyExpectation{}},
    // Weekly.
    {"AdvancedEvery2WeeksOnTuesday", TriggerModel::advancedRP("2week", std::nullopt, "Tues"),
     EasyTriggerPattern::weekly, weekly(2, {1})},
    {"AdvancedEvery2WeeksWithoutOn", TriggerModel::advancedRP("2week"), std::nullopt,
     WeeklyTriggerView{}},
    {"AdvancedWeekOnAMonth", TriggerModel::advancedRP("week", std::nullopt, "Jan"), std::nullopt,
     WeeklyTriggerView{}},
    {"DateRuleOnThreeWeekdays", TriggerModel::dateRP(V{"Mon", "Wednesday", "Fri"}),
     EasyTriggerPattern::weekly, weekly(1, {0, 2, 4})},
    {"DateRuleOnAWeekdayAndAMonth", TriggerModel::dateRP(V{"Mon", "Jan"}), std::nullopt,
     WeeklyTriggerView{}},
    {"DateRuleOnMonthsReadAsWeekly", TriggerModel::dateRP(V{"Jan", "Feb"}), std::nullopt,
     WeeklyTriggerView{}},
    // Monthly.
    {"DateRuleOnThe15th", TriggerModel::dateRP(V{"15"}), EasyTriggerPattern::monthly,
     MonthlyTriggerView{1, 2, 1, "day", 14}},
    {"AdvancedEveryMarchLast2Fri",
     TriggerModel::advancedRP("March", std::nullopt, std::nullopt, "2Fri"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{-2, -1, 2, "Fri", 0}},
    {"AdvancedEveryJanOnFirstDay", TriggerModel::advancedRP("Jan", std::nullopt, "1day"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{0, 1, 1, "day", 0}},
    {"AdvancedEvery2MonthsOn3rdDay", TriggerModel::advancedRP("2month", std::nullopt, "3day"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{2, 1, 3, "day", 0}},
    {"AdvancedEveryMonthWithoutOnOrLast", TriggerModel::advancedRP("month"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{1, 1, 1, "day", 0}},
    {"AdvancedMonthLastWinsOverOn",
     TriggerModel::advancedRP("month", std::nullopt, "1Mon", "2Friday"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{1, -1, 2, "Friday", 0}},
    {"AdvancedMonthWithRefusedOn", TriggerModel::advancedRP("month", std::nullopt, "2fri"),
     EasyTriggerPattern::monthly, MonthlyTriggerView{}},
    // Yearly.
    {"DateRuleOnMarch14", TriggerModel::dateRP(V{"3-14"}), EasyTriggerPattern::yearly,
     YearlyTriggerView{1, 2, 1, "day", 2, 13}},
    {"AdvancedEveryYearLast10Days",
     TriggerModel::advancedRP("year", std::nullopt, std::nullopt, "10day"),
     EasyTriggerPattern::yearly, YearlyTriggerView{1, -1, 10, "day", 0, 0}},
    {"AdvancedEvery2YearsOnFirstMonday", TriggerModel::advancedRP("2y", std::nullopt, "1Mon"),
     EasyTriggerPattern::yearly, YearlyTriggerView{2, 1, 1, "Mon", 0, 0}},
    {"AdvancedYearWithRefusedLast",
     TriggerModel::advancedRP("year", std::nullopt, std::nullopt, "10"), EasyTriggerPattern::yearly,
     YearlyTriggerView{}},
    {"DateRuleOn15thReadAsYearly", TriggerModel::dateRP(V{"15"}), EasyTriggerPattern::monthly,
     YearlyTriggerView{}},
    // What-if.
    {"DependencyAfterWinsOverBefore", TriggerModel::dependP("rain", "3d", "2d"),
     EasyTriggerPattern::whatIf, WhatIfTriggerView{"rain", 1, 3, "d"}},
    {"DependencyBeforeAlone", TriggerModel::dependP("rain", std::nullopt, "2d"),
     EasyTriggerPattern::whatIf, WhatIfTriggerView{"rain", -1, 2, "d"}},
    {"DependencyEmptyAfterThenBefore", TriggerModel::dependP("rain", "", "2Mon"),
     EasyTriggerPattern::whatIf, WhatIfTriggerView{"rain", -1, 2, "Mon"}},
    {"DependencyWithoutOffset", TriggerModel::dependP("rain"), EasyTriggerPattern::whatIf,
     WhatIfTriggerView{"rain", 0, 1, "day"}},
    {"DependencyWithRefusedOffset", TriggerModel::dependP("rain", "soon"),
     EasyTriggerPattern::whatIf, WhatIfTriggerView{"rain", 1, 1, "day"}},
    // No easy form.
    {"DynamicCheck", TriggerModel::dynCheckP(model::AskModel{.about = "github_release"}),
     std::nullopt, WhatIfTriggerView{}},
    {"DateRuleOnAFullDate", TriggerModel::dateRP(V{"2024-3-14"}), std::nullopt,
     YearlyTriggerView{}},
    {"DateRuleWithoutEvery", TriggerModel::dateRP(std::nullopt, V{"Mon"}), std::nullopt,
     WeeklyTriggerView{}},
    {"AdvancedWithSpacedUnit", TriggerModel::advancedRP("3 days"), std::nullopt,
     DailyExpectation{}},
};

// Each case runs as a test of its own under its name, so one trigger can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(StoredTriggers, EasyForm, ::testing::ValuesIn(kEasyForms),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(TriggerEditController, ReadsOnlyTheEditedTrigger) {
  TriggerEditController controller(TriggerModel::dateRP(V{"day"}));
  // The two triggers fit different forms, daily and what-if, so the pattern shows which of them is
  // being read. Neither has a start date, so no fixed clock is needed.
  controller.setValue(TriggerModel::dependP("rain"));
  EXPECT_EQ(controller.initial(), TriggerModel::dateRP(V{"day"}));
  EXPECT_EQ(controller.easyPattern(), EasyTriggerPattern::whatIf);
  EXPECT_EQ(controller.dailyView(), DailyTriggerView{});
}

}  // namespace
}  // namespace qm::engine
