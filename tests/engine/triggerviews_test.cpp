// The easy trigger forms as their editors use them: read once from the controller, changed step
// by step, every changed form handed back to the controller, which writes its rule.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dailytriggerview.h"
#include "engine/monthlytriggerview.h"
#include "engine/triggereditcontroller.h"
#include "engine/triggerparsing.h"
#include "engine/weeklytriggerview.h"
#include "engine/whatiftriggerview.h"
#include "engine/yearlytriggerview.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/triggermodel.h"
#include "tests/support/manualclock.h"

namespace qm::engine {
namespace {

using model::TriggerModel;
using Texts = std::vector<std::string>;

TriggerModel every(Texts items) {
  return TriggerModel::dateRP(std::move(items));
}
// The optional parts are, in order, the start day, a position counted from the start of the period
// and one counted from its end. With "month", "3day" as the third argument is the 3rd of the
// month, as the fourth the third day from its end.
TriggerModel period(std::string every, std::optional<std::string> from = std::nullopt,
                    std::optional<std::string> on = std::nullopt,
                    std::optional<std::string> last = std::nullopt) {
  return TriggerModel::advancedRP(std::move(every), std::move(from), std::move(on),
                                  std::move(last));
}
// The span after the condition comes first and the one before it second, so a rule for two days
// before passes nullopt in between.
TriggerModel depend(std::string tag, std::optional<std::string> after = std::nullopt,
                    std::optional<std::string> before = std::nullopt) {
  return TriggerModel::dependP(std::move(tag), std::move(after), std::move(before));
}

// What a user does to a form, as the change of its view.
template <class View>
using Change = std::function<View(const View&)>;

// The form read as its editor reads it when it opens, and every change applied as the editor
// applies it.
using Run = std::function<void(TriggerEditController&)>;

// Builds the steps of a case from the member function that reads its form. The changes run in
// order, and each one gets the view the previous one returned, not a fresh reading of the
// controller.
template <class View>
Run form(View (TriggerEditController::*read)() const, std::vector<Change<View>> changes) {
  // Both values are captured by copy, since the returned function is stored in the case table and
  // runs long after this call has ended.
  return [read, changes](TriggerEditController& controller) {
    // Reading once matters because a view holds more than its rule. From "3day" starting
    // 2025-03-01, interval 1 writes a plain daily rule without the start day, yet going back to 3
    // writes 2025-03-01 again; a second reading here would lose it.
    View view = (controller.*read)();
    for (const auto& change : changes) {
      view = change(view);
      // The intermediate forms are written too, so a case with three changes passes through three
      // applyView calls before its rule is compared.
      controller.applyView(view);
    }
  };
}
Run daily(std::vector<Change<DailyTriggerView>> changes) {
  return form(&TriggerEditController::dailyView, std::move(changes));
}
Run weekly(std::vector<Change<WeeklyTriggerView>> changes) {
  return form(&TriggerEditController::weeklyView, std::move(changes));
}
// While the form holds a fixed date, the interval wheel has no effect: from day 15, interval(3)
// followed by mode(1) ends as "1month" on "1day", not as "3month".
Run monthly(std::vector<Change<MonthlyTriggerView>> changes) {
  return form(&TriggerEditController::monthlyView, std::move(changes));
}
// Changing the mode keeps the nth and the unit: the tenth day from the end becomes "10day" from
// the start once mode(1) is applied.
Run yearly(std::vector<Change<YearlyTriggerView>> changes) {
  return form(&TriggerEditController::yearlyView, std::move(changes));
}
Run whatIf(std::vector<Change<WhatIfTriggerView>> changes) {
  return form(&TriggerEditController::whatIfView, std::move(changes));
}

// The interval wheel; for the monthly form 0 is January and -11 December.
auto interval(int value) {
  // The generic lambda becomes a Change of whichever form the case uses, and a view without
  // withInterval fails to compile. On the daily form this call passes no current day, so no start
  // day is filled in; dailyInterval covers that.
  return [value](const auto& view) { return view.withInterval(value); };
}
// The mode wheel: 2 a fixed date, 1 on, -1 last.
auto mode(int value) {
  return [value](const auto& view) { return view.withMode(value); };
}
auto nth(int value) {
  return [value](const auto& view) { return view.withNth(value); };
}
auto unit(std::string value) {
  return [value](const auto& view) { return view.withUnit(value); };
}
// The fixed date's wheels, 1-based as they read.
auto day(int value) {
  // The view counts from 0, so day(20) passes 19 and the rule reads "20".
  return [value](const auto& view) { return view.withDay(value - 1); };
}
auto month(int value) {
  return [value](const auto& view) { return view.withMonth(value - 1); };
}
// The offset wheel shortened by a weekday unit brings the nth into it once it is drawn.
auto drawn() {
  return [](const auto& view) {
    // The what-if view calls its number a count and the other two call it nth. Since the view type
    // is a template parameter of the lambda, the branch that does not fit is discarded and need
    // not compile.
    if constexpr (requires { view.withCountInRange(); }) {
      return view.withCountInRange();
    } else {
      return view.withNthInRange();
    }
  };
}
// A weekday chip clicked: it switches its weekday over.
Change<WeeklyTriggerView> chip(std::string_view weekday) {
  // An unknown name makes value() throw while the table is being built, so the names must be
  // spelled as the parser knows them, such as "Tues" and "Thur".
  const int index = weekdayIndexOf(weekday).value();
  return [index](const WeeklyTriggerView& view) {
    // The new state is the opposite of the one in the current view, so clicks depend on those
    // before them. At interval 1 the weekday joins the others, Mon and Thur for example; at a
    // longer interval it replaces them, so "2week" on Mon becomes Wed.
    return view.withWeekday(index, !view.days.at(static_cast<std::size_t>(index)));
  };
}
// The daily form's interval wheel turned on Monday 14 December 2026.
Change<DailyTriggerView> dailyInterval(int value) {
  return [value](const DailyTriggerView& view) {
    // The second argument is the day the form treats as today. Going from interval 1 to 3 fills it
    // in as start day, 2026-12-14, unless the form already has one. Going from 3 to 4, or from 2
    // to 5 after clearing, adds none.
    return view.withInterval(value, model::DateTime::local(2026, 12, 14, 15, 30));
  };
}
Change<DailyTriggerView> pickDate(std::string_view date) {
  // An owned copy, so the stored lambda does not depend on the characters behind the string_view.
  const std::string text(date);
  return [text](const DailyTriggerView& view) {
    return view.withStartDate(model::parsePartialDate(std::string_view(text)));
  };
}
Change<DailyTriggerView> clearDate() {
  return [](const DailyTriggerView& view) { return view.withStartDate(std::nullopt); };
}
Change<WhatIfTriggerView> type(std::string text) {
  return [text](const WhatIfTriggerView& view) { return view.withIfName(text); };
}
Change<WhatIfTriggerView> direction(int value) {
  // 1 puts the span after the condition, -1 before it, and 0 means immediately, which drops the
  // span from the rule.
  return [value](const WhatIfTriggerView& view) { return view.withDirection(value); };
}
Change<WhatIfTriggerView> count(int value) {
  return [value](const WhatIfTriggerView& view) { return view.withCount(value); };
}

// One row of the table: the rule the editor opens with, the steps taken on its form, and the rule
// the controller must hold afterwards.
struct Written {
  std::string name;
  TriggerModel stored;
  Run steps;
  TriggerModel rule;
  // GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it
  // would dump the bytes of the struct.
  friend void PrintTo(const Written& value, std::ostream* out) { *out << value.name; }
};

// GoogleTest accepts only letters, digits and underscores in parameter names, so the rest is
// dropped: "daily interval 3" becomes "dailyinterval3". Names must stay distinct after that,
// because duplicates are rejected.
std::string caseName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

class FormChangeWritesTest : public ::testing::TestWithParam<Written> {
 protected:
  // The fixed time and zone keep forms that look at the current day from depending on the machine
  // running the test.
  test::ScopedManualClock clock{model::DateTime::utc(2026, 3, 17, 1, 30)};
  model::ScopedLocalZone zone{"Asia/Shanghai"};
};

TEST_P(FormChangeWritesTest, TheRuleOfTheChangedForm) {
  TriggerEditController controller(GetParam().stored);
  GetParam().steps(controller);
  EXPECT_EQ(controller.value(), GetParam().rule);
}

// Some expectations follow from how views write rules. A count left out of the stored text comes
// back once the form is changed: "month" turns into "1month". A form without a complete rule
// writes nothing, so clearing the last weekday leaves "Mon" in the controller. An nth beyond its
// period is kept when read and corrected by drawn(): 40 becomes 31 for days of a month, 400
// becomes 366 for days of a year.
INSTANTIATE_TEST_SUITE_P(
    FormChanges, FormChangeWritesTest,
    ::testing::Values(
        Written{"daily interval 3", every({"day"}), daily({interval(3)}), period("3day")},
        Written{"daily back to 1 drops the start day", period("3day", "2025-03-01"),
                daily({interval(1)}), every({"day"})},
        Written{"daily back to 3 keeps the start day in the form", period("3day", "2025-03-01"),
                daily({interval(1), interval(3)}), period("3day", "2025-03-01")},
        Written{"daily start day cleared", period("3day", "2025-03-01"), daily({clearDate()}),
                period("3day")},
        Written{"daily start day picked", period("2day"), daily({pickDate("2026-05-04")}),
                period("2day", "2026-05-04")},
        Written{"daily every day to 3 days starts today", every({"day"}), daily({dailyInterval(3)}),
                period("3day", "2026-12-14")},
        Written{"daily longer interval keeps its start day", period("3day", "2025-03-01"),
                daily({dailyInterval(1), dailyInterval(4)}), period("4day", "2025-03-01")},
        Written{"daily stored without start day is read as it is", period("3day"),
                daily({dailyInterval(4)}), period("4day")},
        Written{"daily start day cleared stays cleared", every({"day"}),
                daily({dailyInterval(2), clearDate(), dailyInterval(5)}), period("5day")},
        Written{"weekly second weekday", every({"Mon"}), weekly({chip("Thur")}),
                every({"Mon", "Thur"})},
        Written{"weekly chips fill in week order", every({"Fri"}),
                weekly({chip("Sun"), chip("Tues")}), every({"Tues", "Fri", "Sun"})},
        Written{"weekly one weekday for a longer interval", period("2week", std::nullopt, "Mon"),
                weekly({chip("Wed")}), period("2week", std::nullopt, "Wed")},
        Written{"weekly longer interval keeps the first weekday", every({"Mon", "Thur"}),
                weekly({interval(3)}), period("3week", std::nullopt, "Mon")},
        Written{"weekly clearing the last weekday writes nothing", every({"Mon"}),
                weekly({chip("Mon")}), every({"Mon"})},
        Written{"monthly fixed day", every({"15"}), monthly({day(20)}), every({"20"})},
        Written{"monthly fixed date keeps its interval", every({"15"}),
                monthly({interval(3), mode(1)}), period("1month", std::nullopt, "1day")},
        Written{"monthly January", period("month", std::nullopt, "1day"), monthly({interval(0)}),
                period("Jan", std::nullopt, "1day")},
        Written{"monthly December", period("month", std::nullopt, "1day"), monthly({interval(-11)}),
                period("Dec", std::nullopt, "1day")},
        Written{"monthly every 2 months", period("Mar", std::nullopt, "1day"),
                monthly({interval(2)}), period("2month", std::nullopt, "1day")},
        Written{"monthly counted from the end", period("month", std::nullopt, "3day"),
                monthly({mode(-1)}), period("1month", std::nullopt, std::nullopt, "3day")},
        Written{"monthly a fixed date from the first day", period("month", std::nullopt, "3day"),
                monthly({mode(2)}), every({"1"})},
        Written{"monthly from a fixed date to the second Monday", every({"15"}),
                monthly({mode(1), nth(2), unit("Mon")}), period("1month", std::nullopt, "2Mon")},
        Written{"monthly weekday unit brings nth 20 to 5", period("month", std::nullopt, "20day"),
                monthly({unit("Mon"), drawn()}), period("1month", std::nullopt, "5Mon")},
        Written{"monthly nth 40 is corrected on the first draw",
                period("month", std::nullopt, "40day"), monthly({drawn()}),
                period("1month", std::nullopt, "31day")},
        Written{"yearly fixed date", every({"3-15"}), yearly({month(12), day(31)}),
                every({"12-31"})},
        Written{"yearly from the start every 2 years",
                period("year", std::nullopt, std::nullopt, "10day"), yearly({mode(1), interval(2)}),
                period("2year", std::nullopt, "10day")},
        Written{"yearly weekday unit", period("year", std::nullopt, "1day"), yearly({unit("Fri")}),
                period("1year", std::nullopt, "1Fri")},
        Written{"yearly nth 400 is corrected on the first draw",
                period("year", std::nullopt, "400day"), yearly({drawn()}),
                period("1year", std::nullopt, "366day")},
        Written{"what-if condition typed", depend(""), whatIf({type("rain")}), depend("rain")},
        Written{"what-if three Mondays after", depend("rain"),
                whatIf({direction(1), count(3), unit("Mon")}), depend("rain", "3Mon")},
        Written{"what-if before", depend("rain", "2day"), whatIf({direction(-1)}),
                depend("rain", std::nullopt, "2day")},
        Written{"what-if immediately drops the span", depend("rain", std::nullopt, "2day"),
                whatIf({direction(0)}), depend("rain")},
        Written{"what-if nth 20 weeks is corrected on the first draw", depend("rain", "20Mon"),
                whatIf({drawn()}), depend("rain", "15Mon")}),
    [](const auto& caseInfo) { return caseName(caseInfo.param.name); });

// ---- Single changes the table does not reach. ----

TEST(TriggerViewsTest, TheNthCountsAsFarAsItsPeriodHolds) {
  struct Limit {
    std::string_view form;
    std::string_view unit;
    int largest;
  };
  // A month has at most 31 days, four weeks and three days, so a weekday falls in it up to 5
  // times. A year has at most 366 days, 52 weeks and two days, hence 53. The what-if form has no
  // period around it and stops at 99 days or 15 weekdays. Long and short unit names are mixed on
  // purpose of coverage.
  for (const Limit& limit :
       {Limit{"month", "day", 31}, Limit{"month", "Friday", 5}, Limit{"year", "d", 366},
        Limit{"year", "Mon", 53}, Limit{"what-if", "day", 99}, Limit{"what-if", "Sun", 15}}) {
    SCOPED_TRACE(std::string(limit.form) + " " + std::string(limit.unit));
    const std::string unit(limit.unit);
    int largest = 0;
    int inRange = 0;
    int below = 0;
    if (limit.form == "month") {
      largest = MonthlyTriggerView::largestNth(unit);
      // 1000 lies above all the limits in the table and must come down to the limit, while 2 lies
      // below the smallest, 5, and must stay.
      inRange = MonthlyTriggerView{.nth = 1000, .unit = unit}.withNthInRange().nth;
      below = MonthlyTriggerView{.nth = 2, .unit = unit}.withNthInRange().nth;
    } else if (limit.form == "year") {
      largest = YearlyTriggerView::largestNth(unit);
      inRange = YearlyTriggerView{.nth = 1000, .unit = unit}.withNthInRange().nth;
      below = YearlyTriggerView{.nth = 2, .unit = unit}.withNthInRange().nth;
    } else {
      // Form names other than "month" and "year" end up in this branch, so a new form needs a
      // branch of its own.
      largest = WhatIfTriggerView::largestCount(unit);
      inRange = WhatIfTriggerView{.count = 1000, .unit = unit}.withCountInRange().count;
      below = WhatIfTriggerView{.count = 2, .unit = unit}.withCountInRange().count;
    }
    EXPECT_EQ(largest, limit.largest);
    EXPECT_EQ(inRange, limit.largest);
    EXPECT_EQ(below, 2) << "an nth within the count stays";
  }
}

TEST(TriggerViewsTest, AWeeklyFormBackToEveryWeekKeepsItsOneWeekdayAndTakesMore) {
  // Monday and Thursday are set at interval 1. Going to 2 keeps the first of them, since a longer
  // interval holds one weekday.
  const WeeklyTriggerView longer = WeeklyTriggerView{
      .interval = 1,
      .days = {true, false, false, true, false, false,
               false}}.withInterval(2);
  EXPECT_EQ(longer.toRule(), period("2week", std::nullopt, "Mon"));
  // Index 4 is Friday. Thursday does not return with interval 1: it was removed from the view, not
  // merely hidden.
  const WeeklyTriggerView back = longer.withInterval(1).withWeekday(4, true);
  EXPECT_EQ(back.toRule(), every({"Mon", "Fri"}));
  // Without a weekday there is no rule to write, and toRule() says so with nullopt.
  EXPECT_EQ((WeeklyTriggerView{.interval = 3, .days = {}}.toRule()), std::nullopt);
}

TEST(TriggerViewsTest, AMonthBeyondDecemberIsWrittenAsDecember) {
  // Months run from 0 for January down to -11 for December, so -20 is held at December. Mode -1
  // places "2Fri" in the part counted from the end, and day is not used in that mode.
  EXPECT_EQ(
      (MonthlyTriggerView{.interval = -20, .mode = -1, .nth = 2, .unit = "Fri", .day = 0}).toRule(),
      period("Dec", std::nullopt, std::nullopt, "2Fri"));
}

TEST(TriggerViewsTest, AnEqualRuleLeavesTheControllerUnchanged) {
  TriggerEditController controller(every({"day"}));
  int notified = 0;
  // The subscription is kept in a variable so that the listener stays registered through both
  // applyView calls.
  const auto subscription = controller.addListener([&] { ++notified; });
  // The view is read and handed back untouched, so its rule equals the stored one and listeners
  // must not be called.
  controller.applyView(controller.dailyView());
  EXPECT_EQ(notified, 0);
  controller.applyView(controller.dailyView().withInterval(2));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(controller.value(), period("2day"));
  EXPECT_TRUE(controller.hasChanges());
}

}  // namespace
}  // namespace qm::engine
