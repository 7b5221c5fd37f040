/*
 * Checks the sentences written for triggers, in two layers. The first table hands ready-made views
 * straight to the describe functions, so only the wording in Chinese and English is under test.
 * The second starts from stored triggers and goes through TriggerEditController, which reads each
 * into a view before the sentence is made. The remaining tests cover the unlocalized text built
 * from a trigger's stored fields, the joining of lists and the fallback for missing locale names.
 */
#include "engine/triggerdescriptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesbuilder.h"
#include "tests/engine/weeklyview.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;
using model::TriggerModel;
using V = std::vector<std::string>;

const services::AppLocalizations& zhL10n() {
  return services::lookupAppLocalizations("zh");
}
const services::AppLocalizations& enL10n() {
  return services::lookupAppLocalizations("en");
}

using test::weekly;

// A form's view with its sentence in both languages, each with its locale's names.
struct ViewSentenceCase {
  std::string name;
  // The type held here selects the describe function, so a case needs no separate field for its
  // form.
  std::variant<DailyTriggerView, WeeklyTriggerView, MonthlyTriggerView, YearlyTriggerView,
               WhatIfTriggerView>
      view;
  std::string zh;
  std::string en;
};

// GoogleTest prints the parameter with this operator when a case fails; the English sentence
// identifies the view well enough.
std::ostream& operator<<(std::ostream& out, const ViewSentenceCase& c) {
  return out << c.en;
}

class ViewSentence : public ::testing::TestWithParam<ViewSentenceCase> {};

// Builds the names from the locale of the given localizations, so that weekday and month names
// cannot come from another language than the words around them.
std::string describe(const ViewSentenceCase& c, const services::AppLocalizations& l10n) {
  const model::DateLocaleNames names = services::buildDateLocaleNames(l10n.localeName());
  return std::visit(
      [&](const auto& view) {
        using View = std::decay_t<decltype(view)>;
        if constexpr (std::is_same_v<View, DailyTriggerView>) {
          return describeDailyView(view, l10n);
        } else if constexpr (std::is_same_v<View, WeeklyTriggerView>) {
          return describeWeeklyView(view, l10n, names);
        } else if constexpr (std::is_same_v<View, MonthlyTriggerView>) {
          // The first field of a monthly view has two meanings. A positive number counts months,
          // while 0 down to -11 name January to December, so -2 is March; -12 is outside that
          // range and is written as a count. The second field chooses the day: 2 takes the
          // zero-based day in the last field (4 is day 5), 1 counts from the start of the month
          // and -1 from its end.
          return describeMonthlyView(view, l10n, names);
        } else if constexpr (std::is_same_v<View, YearlyTriggerView>) {
          // A yearly view ends with a month and a day, both counted from zero, so 2 and 13 are
          // written 3-14. They matter when the second field is 2; with 1 or -1 the count and unit
          // are used instead.
          return describeYearlyView(view, l10n, names);
        } else {
          // The sign in the second field gives the direction: -1 is before, 1 is after and 0 is
          // the day itself, where the count and unit are left out. This branch is a plain else, so
          // a further type added to the variant would end up here.
          return describeWhatIfView(view, l10n, names);
        }
      },
      c.view);
}

TEST_P(ViewSentence, InChineseAndEnglish) {
  EXPECT_EQ(describe(GetParam(), zhL10n()), GetParam().zh);
  EXPECT_EQ(describe(GetParam(), enL10n()), GetParam().en);
}

// Weekdays count from Monday as 0, so {0, 2, 4} is Monday, Wednesday and Friday. English drops a
// count of 1, giving "last Friday" but "last 3 day", while Chinese keeps it. Numbers are written
// as they come, even an interval of 0, and so is a unit that is not a known short name: "Friday"
// stays English in the Chinese sentence, where "Fri" is translated.
const ViewSentenceCase kViewSentences[] = {
    {"DailyEveryDay", DailyTriggerView{std::nullopt, 1}, "每天", "every day"},
    {"DailyEvery3DaysFromAStart", DailyTriggerView{model::DateTime::utc(2026, 3, 1, 8, 0), 3},
     "每 3 天（从 2026-03-01 开始）", "every 3 days (from 2026-03-01)"},
    {"DailyEvery0Days", DailyTriggerView{std::nullopt, 0}, "每 0 天", "every 0 days"},
    {"WeeklyOnThreeDays", weekly(1, {0, 2, 4}), "每周的星期一、星期三和星期五",
     "every week on Monday, Wednesday and Friday"},
    {"WeeklyOnTwoDays", weekly(1, {0, 4}), "每周的星期一和星期五",
     "every week on Monday and Friday"},
    {"WeeklyEvery3WeeksOnSunday", weekly(3, {6}), "每 3 周的星期日", "every 3 weeks on Sunday"},
    {"WeeklyEvery2WeeksNoDay", weekly(2, {}), "每 2 周", "every 2 weeks"},
    {"WeeklyEveryWeekNoDayKeepsTheCountInChinese", weekly(1, {}), "每 1 周", "every week"},
    {"MonthlyOnDay5", MonthlyTriggerView{1, 2, 1, "day", 4}, "每个月5号", "every month on day 5"},
    {"MonthlyEvery2MonthsOnDay31", MonthlyTriggerView{2, 2, 1, "day", 30}, "每 2 个月31号",
     "every 2 months on day 31"},
    {"MonthlyOnFirstDay", MonthlyTriggerView{1, 1, 1, "day", 0}, "每个月正数第 1 天",
     "every month on day"},
    {"MonthlyLast2Day", MonthlyTriggerView{1, -1, 2, "day", 0}, "每个月倒数第 2 天",
     "every month last 2 day"},
    {"MonthlyOn2ndMonday", MonthlyTriggerView{3, 1, 2, "Mon", 0}, "每 3 个月正数第 2 个星期一",
     "every 3 months on 2 Monday"},
    {"MonthlyMarchLastFriday", MonthlyTriggerView{-2, -1, 1, "Fri", 0},
     "每个三月的倒数第 1 个星期五", "every March last Friday"},
    {"MonthlyJanuaryOnFirstDay", MonthlyTriggerView{0, 1, 1, "day", 0}, "每个一月的正数第 1 天",
     "every January on day"},
    {"MonthlyDecemberLastDays", MonthlyTriggerView{-11, -1, 3, "d", 0}, "每个十二月的倒数第 3 天",
     "every December last 3 day"},
    {"MonthlyBelowDecemberCountsMonths", MonthlyTriggerView{-12, 1, 1, "day", 0},
     "每 -12 个月正数第 1 天", "every -12 months on day"},
    {"MonthlyFullWeekdayNameShownAsWritten", MonthlyTriggerView{1, 1, 1, "Friday", 0},
     "每个月正数第 1 个Friday", "every month on Friday"},
    {"YearlyOnMarch14Every2Years", YearlyTriggerView{2, 2, 1, "day", 2, 13}, "每 2 年3-14",
     "every 2 years 3-14"},
    {"YearlyOnMarch14", YearlyTriggerView{1, 2, 1, "day", 2, 13}, "每年3-14", "every year 3-14"},
    {"YearlyLast10Days", YearlyTriggerView{1, -1, 10, "day", 0, 0}, "每年倒数第 10 天",
     "every year last 10 day"},
    {"YearlyOnFirstTuesday", YearlyTriggerView{1, 1, 1, "Tues", 0, 0}, "每年正数第 1 个星期二",
     "every year on Tuesday"},
    {"WhatIfWhen", WhatIfTriggerView{"rain", 0, 1, "day"}, "当 rain 时", "when rain"},
    {"WhatIf3DaysBefore", WhatIfTriggerView{"rain", -1, 3, "d"}, "rain 之前第 3 天",
     "3 day before rain"},
    {"WhatIf1MondayAfter", WhatIfTriggerView{"rain", 1, 1, "Mon"}, "rain 之后第 1 星期一",
     "1 Monday after rain"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EasyViews, ViewSentence, ::testing::ValuesIn(kViewSentences),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Stored triggers through the controller: the reader of the form and its sentence.
struct TriggerSentenceCase {
  std::string name;
  TriggerModel trigger;
  // The form to read the trigger as. It is chosen by the case, not asked of the controller, so it
  // can be one that the trigger does not fit.
  EasyTriggerPattern pattern;
  std::string zh;
  std::string en;
};

std::ostream& operator<<(std::ostream& out, const TriggerSentenceCase& c) {
  return out << c.trigger;
}

class TriggerSentence : public ::testing::TestWithParam<TriggerSentenceCase> {};

TEST_P(TriggerSentence, InChineseAndEnglish) {
  const TriggerSentenceCase& c = GetParam();
  // One controller serves both checks, so a difference between the sentences can come only from
  // the localizations and names passed in.
  const TriggerEditController controller(c.trigger);
  EXPECT_EQ(
      describeEasyTrigger(controller, c.pattern, zhL10n(), services::buildDateLocaleNames("zh")),
      c.zh);
  EXPECT_EQ(
      describeEasyTrigger(controller, c.pattern, enL10n(), services::buildDateLocaleNames("en")),
      c.en);
}

// Stored texts are split into a count and a unit on the way: "2week" with "Tues" becomes every 2
// weeks on Tuesday. The months rule read as weekly shows the default view, which has an interval
// of 10 and no weekday. Out of scope has no view to word, so the stored text is used for both
// languages.
const TriggerSentenceCase kTriggerSentences[] = {
    {"DateRuleEveryTuesday", TriggerModel::dateRP(V{"Tues"}), EasyTriggerPattern::weekly,
     "每周的星期二", "every week on Tuesday"},
    {"AdvancedEvery2WeeksOnTuesday", TriggerModel::advancedRP("2week", std::nullopt, "Tues"),
     EasyTriggerPattern::weekly, "每 2 周的星期二", "every 2 weeks on Tuesday"},
    {"AdvancedEveryMarchLast2Fri",
     TriggerModel::advancedRP("March", std::nullopt, std::nullopt, "2Fri"),
     EasyTriggerPattern::monthly, "每个三月的倒数第 2 个星期五", "every March last 2 Friday"},
    {"DateRuleOnThe15th", TriggerModel::dateRP(V{"15"}), EasyTriggerPattern::monthly, "每个月15号",
     "every month on day 15"},
    {"DateRuleOn3Dash14", TriggerModel::dateRP(V{"3-14"}), EasyTriggerPattern::yearly, "每年3-14",
     "every year 3-14"},
    {"DependencyAfter3d", TriggerModel::dependP("rain", "3d", "2d"), EasyTriggerPattern::whatIf,
     "rain 之后第 3 天", "3 day after rain"},
    // A trigger that does not fit the form it is read as gives the form's default.
    {"WeeklyDefaultOfADateRuleOnMonths", TriggerModel::dateRP(V{"Jan"}), EasyTriggerPattern::weekly,
     "每 10 周", "every 10 weeks"},
    {"OutOfScopeIsEnglishInBothLanguages", TriggerModel::dateRP(V{"2024-3-14", "Mon"}),
     EasyTriggerPattern::outOfScope, "every 2024-3-14, Mon", "every 2024-3-14, Mon"},
};

INSTANTIATE_TEST_SUITE_P(StoredTriggers, TriggerSentence, ::testing::ValuesIn(kTriggerSentences),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(DescribeTrigger, WritesEveryKindFromItsStoredTexts) {
  struct Case {
    TriggerModel trigger;
    const char* expected;
  };
  // Stored texts appear unparsed, so "3day" gives "every 3day". When a dependency has both
  // offsets, before wins here, whereas the easy form reads after first. Empty offsets, on and last
  // texts count as absent, but an empty every list does not: it still gives "every " and hides the
  // next dates, which show only when every is not set.
  const Case cases[] = {
      {TriggerModel::dynCheckP(model::AskModel{.about = "github_release", .lastValue = "v1.2"}),
       "ask github_release (v1.2)"},
      {TriggerModel::dynCheckP(model::AskModel{.about = "github_release"}), "ask github_release"},
      {TriggerModel::dependP("rain", "3d", "2d"), "2d before rain"},
      {TriggerModel::dependP("rain", "3d", ""), "3d after rain"},
      {TriggerModel::dependP("rain", "", ""), "when rain"},
      {TriggerModel::advancedRP("month", std::nullopt, "1Mon", "2day"),
       "every month on 1Mon and last 2day"},
      {TriggerModel::advancedRP("month", std::nullopt, "1Mon", ""), "every month on 1Mon"},
      {TriggerModel::advancedRP("year", "2026-01-01", std::nullopt, "10day"),
       "every year last 10day"},
      {TriggerModel::advancedRP("3day", "2026-01-01", ""), "from 2026-01-01 every 3day"},
      {TriggerModel::advancedRP("3day", ""), "every 3day"},
      {TriggerModel::dateRP(V{"Mon", "Fri"}, V{"3-14"}), "every Mon, Fri"},
      {TriggerModel::dateRP(V{}, V{"3-14"}), "every "},
      {TriggerModel::dateRP(std::nullopt, V{"3-14", "4-1"}), "on next 3-14, 4-1"},
      {TriggerModel::dateRP(std::nullopt, std::nullopt), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describeTrigger(c.trigger), c.expected) << c.trigger;
  }
}

TEST(JoinWithLastSeparator, UsesTheLastSeparatorOnlyBeforeTheLastItem) {
  struct Case {
    std::vector<std::string> items;
    const char* expected;
  };
  // Two items are joined by the last separator alone, and a single item gets none.
  const Case cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a and b"},
      {{"a", "b", "c", "d"}, "a, b, c and d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joinWithLastSeparator(c.items, ", ", " and "), c.expected);
  }
}

TEST(DescribeEasyTrigger, MissingLocaleNamesFallBackToEnglishNames) {
  // The weekday has no number, which counts as the first one, and English leaves a count of 1
  // unwritten.
  const TriggerEditController controller(TriggerModel::advancedRP("Mar", std::nullopt, "Tues"));
  EXPECT_EQ(describeEasyTrigger(controller, EasyTriggerPattern::monthly, enL10n(),
                                model::DateLocaleNames{}),
            "every March on Tuesday");
}

}  // namespace
}  // namespace qm::engine
