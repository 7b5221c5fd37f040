// The per-kind trigger editors: what each shows for a stored trigger, and the rule each control
// writes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "pages/plans/dailytriggereditor.h"
#include "pages/plans/monthlytriggereditor.h"
#include "pages/plans/weeklytriggereditor.h"
#include "pages/plans/whatiftriggereditor.h"
#include "pages/plans/yearlytriggereditor.h"
#include "tests/pages/plans/triggerfixture.h"

namespace qm::test::plans {
namespace {

std::string caseName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

// ---- A stored trigger opens the editor of its easy form, showing what the form reads. ----

struct Opened {
  std::string name;
  TriggerModel trigger;
  std::string editor;
  std::string shown;
  friend void PrintTo(const Opened& value, std::ostream* out) { *out << value.name; }
};

class TriggerOpensTest : public ::testing::TestWithParam<Opened> {};

TEST_P(TriggerOpensTest, WithTheEditorOfItsFormShowingWhatTheFormReads) {
  TriggerFixture fixture;
  fixture.open(GetParam().trigger);
  fixture.run();
  const QWidget* editor = fixture.content->editor();
  EXPECT_EQ(editor ? editor->objectName().toStdString() : "none", GetParam().editor);
  EXPECT_EQ(fixture.shown(), GetParam().shown);
  EXPECT_EQ(fixture.controller->value(), GetParam().trigger) << "opening writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    StoredTriggers, TriggerOpensTest,
    ::testing::Values(
        Opened{"every day", every({"day"}), "dailyTriggerEditor", "wheel 1 day; from none"},
        Opened{"an empty every list", every({}), "dailyTriggerEditor", "wheel 1 day; from none"},
        Opened{"day first and a weekday", every({"day", "Mon"}), "dailyTriggerEditor",
               "wheel 1 day; from none"},
        Opened{"every 3 days from a day", period("3day", "2025-03-01"), "dailyTriggerEditor",
               "wheel 3 days; from 2025-03-01"},
        Opened{"every 150 days beyond the wheel", period("150day"), "dailyTriggerEditor",
               "wheel 99 days; from none"},
        Opened{"Monday and Thursday", every({"Mon", "Thur"}), "weeklyTriggerEditor",
               "wheel 1 week; days Mon,Thur"},
        Opened{"full and short weekday names", every({"Monday", "Fri"}), "weeklyTriggerEditor",
               "wheel 1 week; days Mon,Fri"},
        Opened{"every 2 weeks on Friday", period("2week", std::nullopt, "Fri"),
               "weeklyTriggerEditor", "wheel 2 weeks; days Fri"},
        Opened{"every 2 weeks on Tuesday", period("2week", std::nullopt, "Tues"),
               "weeklyTriggerEditor", "wheel 2 weeks; days Tues"},
        Opened{"day 15 of every month", every({"15"}), "monthlyTriggerEditor",
               "wheel 1 month; mode Date; day 15"},
        Opened{"the last day of March", period("Mar", std::nullopt, std::nullopt, "1day"),
               "monthlyTriggerEditor", "wheel Mar; mode last; offset 1; unit day"},
        Opened{"the second Monday of every 200 months", period("200month", std::nullopt, "2Mon"),
               "monthlyTriggerEditor", "wheel 99 months; mode on; offset 2; unit Mon"},
        Opened{"a zeroth day", period("month", std::nullopt, "0day"), "monthlyTriggerEditor",
               "wheel 1 month; mode on; offset 1; unit day"},
        Opened{"a full weekday name", period("month", std::nullopt, "2Friday"),
               "monthlyTriggerEditor", "wheel 1 month; mode on; offset 2; unit Fri"},
        Opened{"a short day unit", period("month", std::nullopt, "10d"), "monthlyTriggerEditor",
               "wheel 1 month; mode on; offset 10; unit day"},
        Opened{"15 March of every year", every({"3-15"}), "yearlyTriggerEditor",
               "wheel 1 year; mode Date; month 3; day 15"},
        Opened{"the third Friday of every year", period("year", std::nullopt, "3Fri"),
               "yearlyTriggerEditor", "wheel 1 year; mode on; offset 3; unit Fri"},
        Opened{"every 120 years beyond the wheel", period("120year", std::nullopt, "1day"),
               "yearlyTriggerEditor", "wheel 1 years; mode on; offset 1; unit day"},
        Opened{"two days before x", depend("x", std::nullopt, "2day"), "whatIfTriggerEditor",
               "if x; mode before; offset 2; unit day"},
        Opened{"three days after rain", depend("rain", "3d"), "whatIfTriggerEditor",
               "if rain; mode after; offset 3; unit day"},
        Opened{"when rain", depend("rain"), "whatIfTriggerEditor", "if rain; mode immediately"},
        Opened{"every 2 weeks on day 1", period("2week", std::nullopt, "1day"), "none",
               "Not supported yet: AdvancedRP"},
        Opened{"only an on list", TriggerModel::dateRP(std::nullopt, Texts{"Mon"}), "none",
               "Not supported yet: DateRP"},
        Opened{"Monday and January", every({"Mon", "Jan"}), "none", "Not supported yet: DateRP"},
        Opened{"a dynamic check",
               TriggerModel::dynCheckP(model::AskModel{.about = "github_release"}), "none",
               "Not supported yet: DynCheckP"}),
    [](const auto& caseInfo) { return caseName(caseInfo.param.name); });

TEST(TriggerDialogContentTest, WithoutTheEasyFormNoEditorIsShown) {
  TriggerFixture fixture;
  fixture.open(every({"day"}), false, false);
  EXPECT_EQ(fixture.content->editor(), nullptr);
  EXPECT_EQ(fixture.shown(), "Not supported yet: DateRP");
}

// ---- Each control change writes the whole rule rebuilt from the form. ----

struct Written {
  std::string name;
  TriggerModel stored;
  std::vector<Step> steps;
  TriggerModel rule;
  friend void PrintTo(const Written& value, std::ostream* out) { *out << value.name; }
};

class ControlWritesTest : public ::testing::TestWithParam<Written> {};

TEST_P(ControlWritesTest, TheRuleRebuiltFromTheForm) {
  TriggerFixture fixture;
  fixture.open(GetParam().stored);
  fixture.perform(GetParam().steps);
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), GetParam().rule);
}

INSTANTIATE_TEST_SUITE_P(
    ControlActions, ControlWritesTest,
    ::testing::Values(
        Written{"daily interval 3", every({"day"}), {Step::turn("interval", "3")}, period("3day")},
        Written{"daily back to 1 drops the start day",
                period("3day", "2025-03-01"),
                {Step::turn("interval", "1")},
                every({"day"})},
        Written{"daily back to 3 keeps the start day in the form",
                period("3day", "2025-03-01"),
                {Step::turn("interval", "1"), Step::turn("interval", "3")},
                period("3day", "2025-03-01")},
        Written{"daily start day cleared",
                period("3day", "2025-03-01"),
                {Step::clearDate()},
                period("3day")},
        Written{"daily start day picked",
                period("2day"),
                {Step::pickDate("2026-05-04")},
                period("2day", "2026-05-04")},
        Written{
            "weekly second weekday", every({"Mon"}), {Step::chip("Thur")}, every({"Mon", "Thur"})},
        Written{"weekly chips fill in week order",
                every({"Fri"}),
                {Step::chip("Sun"), Step::chip("Tues")},
                every({"Tues", "Fri", "Sun"})},
        Written{"weekly one weekday for a longer interval",
                period("2week", std::nullopt, "Mon"),
                {Step::chip("Wed")},
                period("2week", std::nullopt, "Wed")},
        Written{"weekly longer interval keeps the first weekday",
                every({"Mon", "Thur"}),
                {Step::turn("interval", "3")},
                period("3week", std::nullopt, "Mon")},
        Written{"weekly clearing the last weekday writes nothing",
                every({"Mon"}),
                {Step::chip("Mon")},
                every({"Mon"})},
        Written{"monthly fixed day", every({"15"}), {Step::turn("day", "20")}, every({"20"})},
        Written{"monthly fixed interval wheel does not react",
                every({"15"}),
                {Step::turn("interval", "1")},
                every({"15"})},
        Written{"monthly January",
                period("month", std::nullopt, "1day"),
                {Step::turn("interval", "Jan")},
                period("Jan", std::nullopt, "1day")},
        Written{"monthly December",
                period("month", std::nullopt, "1day"),
                {Step::turn("interval", "Dec")},
                period("Dec", std::nullopt, "1day")},
        Written{"monthly every 2 months",
                period("Mar", std::nullopt, "1day"),
                {Step::turn("interval", "2")},
                period("2month", std::nullopt, "1day")},
        Written{"monthly counted from the end",
                period("month", std::nullopt, "3day"),
                {Step::turn("mode", "last")},
                period("1month", std::nullopt, std::nullopt, "3day")},
        Written{"monthly a fixed date from the first day",
                period("month", std::nullopt, "3day"),
                {Step::turn("mode", "Date")},
                every({"1"})},
        Written{"monthly from a fixed date to the second Monday",
                every({"15"}),
                {Step::turn("mode", "on"), Step::turn("offset", "2"), Step::turn("unit", "Mon")},
                period("1month", std::nullopt, "2Mon")},
        Written{"monthly weekday unit brings nth 20 to 5",
                period("month", std::nullopt, "20day"),
                {Step::turn("unit", "Mon")},
                period("1month", std::nullopt, "5Mon")},
        Written{"monthly nth 40 is corrected on the first draw",
                period("month", std::nullopt, "40day"),
                {},
                period("1month", std::nullopt, "31day")},
        Written{"yearly fixed date",
                every({"3-15"}),
                {Step::turn("month", "12"), Step::turn("day", "31")},
                every({"12-31"})},
        Written{"yearly from the start every 2 years",
                period("year", std::nullopt, std::nullopt, "10day"),
                {Step::turn("mode", "on"), Step::turn("interval", "2")},
                period("2year", std::nullopt, "10day")},
        Written{"yearly weekday unit",
                period("year", std::nullopt, "1day"),
                {Step::turn("unit", "Fri")},
                period("1year", std::nullopt, "1Fri")},
        Written{"yearly nth 400 is corrected on the first draw",
                period("year", std::nullopt, "400day"),
                {},
                period("1year", std::nullopt, "366day")},
        Written{"what-if condition typed", depend(""), {Step::type("rain")}, depend("rain")},
        Written{"what-if three Mondays after",
                depend("rain"),
                {Step::turn("mode", "after"), Step::turn("offset", "3"), Step::turn("unit", "Mon")},
                depend("rain", "3Mon")},
        Written{"what-if before",
                depend("rain", "2day"),
                {Step::turn("mode", "before")},
                depend("rain", std::nullopt, "2day")},
        Written{"what-if immediately drops the span",
                depend("rain", std::nullopt, "2day"),
                {Step::turn("mode", "immediately")},
                depend("rain")},
        Written{"what-if nth 20 weeks is corrected on the first draw",
                depend("rain", "20Mon"),
                {},
                depend("rain", "15Mon")}),
    [](const auto& caseInfo) { return caseName(caseInfo.param.name); });

// ---- The edges of single controls. ----

TEST(TriggerEditorsTest, ADailyIntervalBeyondTheWheelStaysUntilTheWheelMoves) {
  TriggerFixture fixture;
  fixture.open(period("150day"));
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), period("150day"));
  QTest::keyClick(fixture.wheel("interval"), Qt::Key_Up);
  EXPECT_EQ(fixture.controller->value(), period("98day"));
}

TEST(TriggerEditorsTest, TheMonthlyWheelNamesTheMonthsAboveTheNumbersAndEmptiesTheUnitWord) {
  TriggerFixture fixture;
  fixture.open(period("2month", std::nullopt, "1day"));
  const QStringList texts = fixture.wheel("interval")->texts();
  ASSERT_EQ(texts.size(), 12 + 99);
  EXPECT_EQ(texts.at(0), QStringLiteral("Dec"));
  EXPECT_EQ(texts.at(11), QStringLiteral("Jan"));
  EXPECT_EQ(texts.at(12), QStringLiteral("1"));
  EXPECT_EQ(fixture.shown(), "wheel 2 months; mode on; offset 1; unit day");
  TriggerFixture::turnTo(fixture.wheel("interval"), "Jan");
  EXPECT_EQ(fixture.shown(), "wheel Jan; mode on; offset 1; unit day");
  TriggerFixture::turnTo(fixture.wheel("interval"), "1");
  EXPECT_EQ(fixture.shown(), "wheel 1 month; mode on; offset 1; unit day");
}

TEST(TriggerEditorsTest, AFixedDateShowsOneIntervalOnlyAndTheWheelsOfItsMode) {
  for (const auto& [stored, fixedShown, nextMode, nextShown] :
       {std::tuple{every({"15"}), "wheel 1 month; mode Date; day 15", "last",
                   "wheel 1 month; mode last; offset 1; unit day"},
        std::tuple{every({"3-15"}), "wheel 1 year; mode Date; month 3; day 15", "on",
                   "wheel 1 year; mode on; offset 1; unit day"}}) {
    TriggerFixture fixture;
    fixture.open(stored);
    EXPECT_EQ(fixture.wheel("interval")->texts(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(fixture.wheel("interval")->focusPolicy(), Qt::NoFocus)
        << "the keyboard skips a wheel that cannot turn";
    EXPECT_EQ(fixture.shown(), fixedShown);
    TriggerFixture::turnTo(fixture.wheel("mode"), nextMode);
    EXPECT_EQ(fixture.shown(), nextShown);
    EXPECT_EQ(fixture.wheel("interval")->texts().size(), stored == every({"15"}) ? 111 : 99);
  }
}

TEST(TriggerEditorsTest, TheOffsetWheelFollowsTheUnitAndBringsTheNthIntoItAfterTheFrame) {
  TriggerFixture fixture;
  fixture.open(period("month", std::nullopt, "20day"));
  EXPECT_EQ(fixture.wheel("offset")->texts().size(), 31);
  TriggerFixture::turnTo(fixture.wheel("unit"), "Mon");
  EXPECT_EQ(fixture.wheel("offset")->texts().size(), 5);
  EXPECT_EQ(fixture.shown(), "wheel 1 month; mode on; offset 5; unit Mon");
  EXPECT_EQ(fixture.controller->value(), period("1month", std::nullopt, "20Mon"))
      << "the wheel shows its last item before the correction";
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), period("1month", std::nullopt, "5Mon"));
  EXPECT_EQ(fixture.description(), "every month on 5 Monday");
}

TEST(TriggerEditorsTest, AUnitSwitchedBackBeforeTheFrameLeavesTheNthAlone) {
  TriggerFixture fixture;
  fixture.open(period("month", std::nullopt, "20day"));
  TriggerFixture::turnTo(fixture.wheel("unit"), "Mon");
  TriggerFixture::turnTo(fixture.wheel("unit"), "day");
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), period("1month", std::nullopt, "20day"));
  EXPECT_EQ(fixture.shown(), "wheel 1 month; mode on; offset 20; unit day");
}

TEST(TriggerEditorsTest, WeeklyChipsStartOnSundayAndFollowTheIntervalRule) {
  TriggerFixture fixture;
  fixture.open(every({"Mon"}));
  std::vector<std::string> labels;
  for (const QPushButton* chip :
       fixture.content->findChild<QWidget*>(QStringLiteral("weeklyDayChips"))
           ->findChildren<QPushButton*>()) {
    labels.push_back(chip->text().toStdString() + "/" + chip->accessibleName().toStdString());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"S/Sunday", "M/Monday", "T/Tuesday", "W/Wednesday",
                                              "T/Thursday", "F/Friday", "S/Saturday"}));
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 1 week; days Mon,Wed") << "every week keeps both";
  fixture.perform(Step::turn("interval", "2"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days Mon");
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days Wed") << "a longer interval keeps one";
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days none");
  EXPECT_EQ(fixture.controller->value(), period("2week", std::nullopt, "Wed"))
      << "no weekday chosen writes nothing";
  EXPECT_EQ(fixture.description(), "every 2 weeks on Wednesday");
}

TEST(TriggerEditorsTest, ImmediatelyShowsOnlyTheModeWheel) {
  TriggerFixture fixture;
  fixture.open(depend("rain", "3day"));
  EXPECT_NE(fixture.wheel("offset"), nullptr);
  TriggerFixture::turnTo(fixture.wheel("mode"), "immediately");
  EXPECT_EQ(fixture.wheel("offset"), nullptr);
  EXPECT_EQ(fixture.wheel("unit"), nullptr);
  EXPECT_EQ(fixture.shown(), "if rain; mode immediately");
  TriggerFixture::turnTo(fixture.wheel("mode"), "before");
  EXPECT_EQ(fixture.shown(), "if rain; mode before; offset 3; unit day")
      << "the span comes back as the form held it";
  EXPECT_EQ(fixture.wheel("offset")->objectName().toStdString(), "offset--1");
}

TEST(TriggerEditorsTest, TheDescriptionFollowsEveryChangeInTheEditorsLanguage) {
  for (const auto& [locale, first, second] :
       {std::tuple{"en", "every 2 weeks on Tuesday", "every 3 weeks on Tuesday"},
        std::tuple{"zh", "每 2 周的星期二", "每 3 周的星期二"}}) {
    TriggerFixture fixture(locale);
    fixture.open(period("2week", std::nullopt, "Tues"));
    EXPECT_EQ(fixture.description(), first);
    fixture.perform(Step::turn("interval", "3"));
    EXPECT_EQ(fixture.description(), second);
  }
}

TEST(TriggerEditorsTest, ChineseWheelsUseTheLocalesNames) {
  TriggerFixture fixture("zh");
  fixture.open(period("Mar", std::nullopt, std::nullopt, "1Fri"));
  EXPECT_EQ(fixture.shown(), "wheel 3月; mode 倒数; offset 1; unit 周五");
  EXPECT_EQ(fixture.description(), "每个三月的倒数第 1 个星期五");
  fixture.perform(Step::turn("interval", "2"));
  EXPECT_EQ(fixture.shown(), "wheel 2 个月; mode 倒数; offset 1; unit 周五");
}

TEST(TriggerEditorsTest, TheWhatIfFieldTakesTheConditionAsTyped) {
  TriggerFixture fixture;
  fixture.open(depend("", std::nullopt, "3d"));
  auto* field = fixture.content->findChild<pages::LabeledTextField*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->row()->titleLabel()->text().toStdString(), "Condition");
  EXPECT_EQ(field->lineEdit()->placeholderText().toStdString(), "Tags");
  QTest::keyClicks(field->lineEdit(), QStringLiteral(" wet day "));
  EXPECT_EQ(fixture.controller->value(), depend(" wet day ", std::nullopt, "3d"));
  EXPECT_EQ(fixture.description(), "3 day before  wet day ");
}

}  // namespace
}  // namespace qm::test::plans
