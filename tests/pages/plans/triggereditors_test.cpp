// The per-kind trigger editors: what each shows for a stored trigger, and how each kind of
// control hands its change to the form's view and the controller.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/datefunctions.h"
#include "pages/plans/dailytriggereditor.h"
#include "pages/plans/monthlytriggereditor.h"
#include "pages/plans/weeklytriggereditor.h"
#include "pages/plans/whatiftriggereditor.h"
#include "pages/plans/yearlytriggereditor.h"
#include "tests/pages/plans/triggerfixture.h"

namespace qm::test::plans {
namespace {

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized case, so
// blanks and dashes are dropped: "every 3 days from a day" becomes "every3daysfromaday". Names
// that differ only in the dropped characters would collide, and GoogleTest demands unique ones.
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
  // Doubles as the case's name through caseName(), so it needs at least one letter or digit and
  // must stay distinct within the suite.
  std::string name;
  TriggerModel trigger;
  // The object name of the editor widget, or "none" where the content has no editor.
  std::string editor;
  // Compared with TriggerFixture::shown(), so a change to that text's format changes these rows
  // too.
  std::string shown;
  // GoogleTest finds this friend by argument lookup and prints the name when a case fails, in
  // place of a dump of the struct's bytes.
  friend void PrintTo(const Opened& value, std::ostream* out) { *out << value.name; }
};

// Carries no state of its own: each case builds its TriggerFixture in the test body.
class TriggerOpensTest : public ::testing::TestWithParam<Opened> {};

TEST_P(TriggerOpensTest, WithTheEditorOfItsFormShowingWhatTheFormReads) {
  TriggerFixture fixture;
  fixture.open(GetParam().trigger);
  // Posted work runs before the checks, so a correction that an editor had queued while opening
  // would show up as a changed rule in the last expectation.
  fixture.run();
  const QWidget* editor = fixture.content->editor();
  EXPECT_EQ(editor ? editor->objectName().toStdString() : "none", GetParam().editor);
  EXPECT_EQ(fixture.shown(), GetParam().shown);
  // What is shown may differ from what is stored: "150day" shows 99 on the wheel and "0day" shows
  // offset 1, yet the controller must still hold the stored text.
  EXPECT_EQ(fixture.controller->value(), GetParam().trigger) << "opening writes nothing";
}

// The rows cover each editor, then spellings the form reads as equal ("Friday" and "Fri", "10d"
// and "10day"), values outside a wheel's range, and rules no easy form takes. A list that mixes a
// weekday with a month belongs to the last group and shows the name of the trigger's kind instead
// of an editor.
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
  // The last argument turns the easy form off. The same trigger opens the daily editor in the
  // suite above, so the missing editor here comes from that flag alone.
  fixture.open(every({"day"}), false, false);
  EXPECT_EQ(fixture.content->editor(), nullptr);
  EXPECT_EQ(fixture.shown(), "Not supported yet: DateRP");
}

// ---- Each kind of control hands the controller the rule of the form's next view. ----

struct Bound {
  // Becomes the case's name through caseName(), under the same limits as in Opened.
  std::string name;
  TriggerModel stored;
  Step step;
  // The rule the engine's form makes of the same change to the stored trigger.
  std::function<std::optional<TriggerModel>(const engine::TriggerEditController&)> expected;
  // Without this, a failing case would be reported by the raw bytes of a struct that holds a
  // std::function.
  friend void PrintTo(const Bound& value, std::ostream* out) { *out << value.name; }
};

class ControlBindsTest : public ::testing::TestWithParam<Bound> {};

// The expected rule comes from a second controller over the same stored trigger, which the widgets
// never touch. The step then goes through the real control, and both ways must end in the same
// rule. There is no run() in between, so the control has to write during the step itself and not
// through posted work.
TEST_P(ControlBindsTest, ToTheRuleOfTheFormsNextView) {
  TriggerFixture fixture;
  fixture.open(GetParam().stored);
  // Computed after the fixture exists, because its scoped clock and zone decide the day that
  // nowLocal() gives in the interval row.
  const std::optional<TriggerModel> expected =
      GetParam().expected(engine::TriggerEditController(GetParam().stored));
  // A view may have no rule to give, as the weekly one without a weekday, so the optional is
  // checked before it is read.
  ASSERT_TRUE(expected.has_value());
  // Guards against an empty pass: if the expected rule equalled the stored one, a control that
  // does nothing would satisfy the last check.
  ASSERT_NE(*expected, GetParam().stored) << "the step changes the rule";
  fixture.perform(GetParam().step);
  EXPECT_EQ(fixture.controller->value(), *expected);
}

// The lambdas speak the form's own codes where the steps use the texts on screen: weekday 2 is the
// "Wed" chip and mode -1 is the "last" item. A new row needs a stored trigger that its step really
// changes.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlBindsTest,
    ::testing::Values(
        Bound{"a weekday chip", every({"Mon"}), Step::chip("Wed"),
              [](const auto& c) { return c.weeklyView().withWeekday(2, true).toRule(); }},
        Bound{"the interval wheel", every({"day"}), Step::turn("interval", "3"),
              [](const auto& c) {
                // The view takes the current day because a longer interval without a start day
                // begins today.
                return std::optional(
                    c.dailyView().withInterval(3, model::DateTime::nowLocal()).toRule());
              }},
        Bound{"the start day field", period("2day"), Step::pickDate("2026-05-04"),
              [](const auto& c) {
                return std::optional(
                    c.dailyView()
                        .withStartDate(model::parsePartialDate(std::string_view("2026-05-04")))
                        .toRule());
              }},
        Bound{"the start day's clear button", period("3day", "2025-03-01"), Step::clearDate(),
              [](const auto& c) {
                return std::optional(c.dailyView().withStartDate(std::nullopt).toRule());
              }},
        Bound{"the mode switch", period("month", std::nullopt, "3day"), Step::turn("mode", "last"),
              [](const auto& c) { return std::optional(c.monthlyView().withMode(-1).toRule()); }},
        Bound{"the offset wheel", period("month", std::nullopt, "1day"), Step::turn("offset", "4"),
              [](const auto& c) { return std::optional(c.monthlyView().withNth(4).toRule()); }},
        Bound{"the unit wheel", period("year", std::nullopt, "1day"), Step::turn("unit", "Fri"),
              [](const auto& c) { return std::optional(c.yearlyView().withUnit("Fri").toRule()); }},
        Bound{"the what-if text", depend("", std::nullopt, "3d"), Step::type("rain"),
              [](const auto& c) {
                return std::optional(c.whatIfView().withIfName("rain").toRule());
              }}),
    [](const auto& caseInfo) { return caseName(caseInfo.param.name); });

// ---- The edges of single controls. ----

TEST(TriggerEditorsTest, ALongerDailyIntervalWithoutStartDayShowsTodayAsTheFromDay) {
  // Going from 1 day to 3 without a start day fills in the fixture's today, 2026-03-17. After the
  // clear button, going on to 4 must not fill it in again.
  TriggerFixture fixture;
  fixture.open(every({"day"}));
  fixture.perform(Step::turn("interval", "3"));
  EXPECT_EQ(fixture.controller->value(), period("3day", "2026-03-17"));
  auto* editor = dynamic_cast<pages::DailyTriggerEditor*>(fixture.editor());
  ASSERT_NE(editor, nullptr);
  // isVisibleTo() asks whether the field would show if the editor did, so the answer does not hang
  // on the windows around the editor.
  EXPECT_TRUE(editor->fromDayField()->isVisibleTo(editor));
  EXPECT_EQ(editor->fromDayField()->date(), model::DateTime::local(2026, 3, 17));
  // An assertion rather than an expectation, since the next step clicks this very button.
  ASSERT_TRUE(editor->fromDayField()->clearButton()->isVisibleTo(editor)) << "it can be cleared";
  fixture.perform(Step::clearDate());
  fixture.perform(Step::turn("interval", "4"));
  EXPECT_EQ(fixture.controller->value(), period("4day")) << "a cleared start day stays cleared";

  // A stored plan without a start day opens as it is.
  TriggerFixture stored;
  // This second fixture lives inside the scope of the first. Locals end in reverse order, so its
  // scoped clock and zone are undone before the outer ones.
  stored.open(period("3day"));
  stored.run();
  EXPECT_EQ(stored.controller->value(), period("3day"));
  EXPECT_EQ(stored.shown(), "wheel 3 days; from none");
}

TEST(TriggerEditorsTest, ADailyIntervalBeyondTheWheelStaysUntilTheWheelMoves) {
  // The wheel ends at 99 and rests there for a stored 150, while the rule keeps 150 as long as no
  // one turns it.
  TriggerFixture fixture;
  fixture.open(period("150day"));
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), period("150day"));
  // One row up from the shown 99 is 98. The write takes the wheel's number, so the result is 98
  // and not 149.
  QTest::keyClick(fixture.wheel("interval"), Qt::Key_Up);
  EXPECT_EQ(fixture.controller->value(), period("98day"));
}

TEST(TriggerEditorsTest, TheMonthlyWheelNamesTheMonthsAboveTheNumbersAndEmptiesTheUnitWord) {
  TriggerFixture fixture;
  fixture.open(period("2month", std::nullopt, "1day"));
  const QStringList texts = fixture.wheel("interval")->texts();
  // Twelve month names, from December down to January, fill rows 0 to 11, and the numbers 1 to 99
  // follow. Number n therefore sits at row 11 + n: 1 at row 12, 2 at row 13.
  ASSERT_EQ(texts.size(), 12 + 99);
  EXPECT_EQ(texts.at(0), QStringLiteral("Dec"));
  EXPECT_EQ(texts.at(11), QStringLiteral("Jan"));
  EXPECT_EQ(texts.at(12), QStringLiteral("1"));
  EXPECT_EQ(fixture.shown(), "wheel 2 months; mode on; offset 1; unit day");
  // From row 13 to row 11 this takes two presses and passes the number 1. A month name needs no
  // unit word, so the label is empty and shown() leaves it out.
  TriggerFixture::turnTo(fixture.wheel("interval"), "Jan");
  EXPECT_EQ(fixture.shown(), "wheel Jan; mode on; offset 1; unit day");
  TriggerFixture::turnTo(fixture.wheel("interval"), "1");
  EXPECT_EQ(fixture.shown(), "wheel 1 month; mode on; offset 1; unit day");
}

TEST(TriggerEditorsTest, DigitsTypedOnTheWheelsChooseTheNumberNotAMonthOfThatNumber) {
  struct Typed {
    // The locale decides the month names on the wheel and so which items the typed digits could
    // match.
    std::string locale;
    TriggerModel stored;
    std::string wheel;
    std::string keys;
    // The rule expected after the last key. A stored "month" comes back as "1month", because a
    // change writes the interval with its number.
    TriggerModel written;
  };
  // Two-digit entries check that keys add up: "20" must end at 20 and not at the 2 or the 0 of a
  // single key.
  for (const Typed& c : {
           Typed{"en", period("2month", std::nullopt, "1day"), "interval", "3",
                 period("3month", std::nullopt, "1day")},
           // The Chinese month names start with their numbers: the interval still wins.
           Typed{"zh", period("2month", std::nullopt, "1day"), "interval", "12",
                 period("12month", std::nullopt, "1day")},
           Typed{"en", period("month", std::nullopt, "1day"), "offset", "20",
                 period("1month", std::nullopt, "20day")},
       }) {
    TriggerFixture fixture(c.locale);
    fixture.open(c.stored);
    pages::WheelPicker* wheel = fixture.wheel(c.wheel);
    // Ends the test before the pointer is used, for instance if the trigger opened no picker and
    // the "offset" role has no wheel.
    ASSERT_NE(wheel, nullptr) << c.wheel;
    wheel->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(wheel, QString::fromStdString(c.keys));
    // Read straight after the keys, without run(), so typing has to write at once.
    EXPECT_EQ(fixture.controller->value(), c.written) << c.locale << " " << c.keys;
  }
}

TEST(TriggerEditorsTest, AFixedDateShowsOneIntervalOnlyAndTheWheelsOfItsMode) {
  // Each row holds the stored date, its text, the mode to turn to and the text after that. Both
  // leave the Date mode, one for "last" and one for "on", and start at offset 1 with the unit day.
  for (const auto& [stored, fixedShown, nextMode, nextShown] :
       {std::tuple{every({"15"}), "wheel 1 month; mode Date; day 15", "last",
                   "wheel 1 month; mode last; offset 1; unit day"},
        std::tuple{every({"3-15"}), "wheel 1 year; mode Date; month 3; day 15", "on",
                   "wheel 1 year; mode on; offset 1; unit day"}}) {
    TriggerFixture fixture;
    fixture.open(stored);
    // A fixed date such as day 15 or 15 March repeats every single month or year here, so 1 is the
    // only item offered.
    EXPECT_EQ(fixture.wheel("interval")->texts(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(fixture.wheel("interval")->focusPolicy(), Qt::NoFocus)
        << "the keyboard skips a wheel that cannot turn";
    EXPECT_EQ(fixture.shown(), fixedShown);
    TriggerFixture::turnTo(fixture.wheel("mode"), nextMode);
    EXPECT_EQ(fixture.shown(), nextShown);
    // Outside the Date mode the full wheel is back: 12 month names plus 99 numbers make 111 for
    // the monthly editor, and 99 numbers for the yearly one.
    EXPECT_EQ(fixture.wheel("interval")->texts().size(), stored == every({"15"}) ? 111 : 99);
  }
}

TEST(TriggerEditorsTest, TheOffsetWheelFollowsTheUnitAndBringsTheNthIntoItAfterTheFrame) {
  // A month has up to 31 days but at most five of one weekday, so changing the unit from day to
  // Mon shortens the offset wheel under a stored 20.
  TriggerFixture fixture;
  fixture.open(period("month", std::nullopt, "20day"));
  EXPECT_EQ(fixture.wheel("offset")->texts().size(), 31);
  TriggerFixture::turnTo(fixture.wheel("unit"), "Mon");
  EXPECT_EQ(fixture.wheel("offset")->texts().size(), 5);
  EXPECT_EQ(fixture.shown(), "wheel 1 month; mode on; offset 5; unit Mon");
  // For a moment screen and rule differ on purpose: the wheel can show no more than 5, while the
  // rule still carries the 20 until the posted correction runs.
  EXPECT_EQ(fixture.controller->value(), period("1month", std::nullopt, "20Mon"))
      << "the wheel shows its last item before the correction";
  // Runs the correction, which writes the nth that the wheel already shows: "20Mon" becomes
  // "5Mon".
  fixture.run();
  EXPECT_EQ(fixture.controller->value(), period("1month", std::nullopt, "5Mon"));
  EXPECT_EQ(fixture.description(), "every month on 5 Monday");
}

TEST(TriggerEditorsTest, AUnitSwitchedBackBeforeTheFrameLeavesTheNthAlone) {
  // The correction must judge the unit at the time it runs, not at the time it was posted. By then
  // the unit is day again and 20 fits into 31, so cutting it to 5 would lose the user's number.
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
  // findChildren() follows the order of the object tree and not the place on screen, so the labels
  // compare the order of the chips as children of their container.
  for (const QPushButton* chip :
       fixture.content->findChild<QWidget*>(QStringLiteral("weeklyDayChips"))
           ->findChildren<QPushButton*>()) {
    // The visible letters repeat, S and T twice each, so only the accessible name tells Sunday
    // from Saturday and Tuesday from Thursday.
    labels.push_back(chip->text().toStdString() + "/" + chip->accessibleName().toStdString());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"S/Sunday", "M/Monday", "T/Tuesday", "W/Wednesday",
                                              "T/Thursday", "F/Friday", "S/Saturday"}));
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 1 week; days Mon,Wed") << "every week keeps both";
  // Two weekdays fit a weekly rule only at an interval of 1. Going to 2 keeps Mon and drops Wed.
  fixture.perform(Step::turn("interval", "2"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days Mon");
  // With a longer interval a click replaces the chosen day instead of adding to it, so Mon gives
  // way to Wed.
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days Wed") << "a longer interval keeps one";
  // Clicking the chosen chip again clears it. That leaves no weekday to make a rule of, so the
  // chips show none while the controller and the description stay with the last rule, Wednesday.
  fixture.perform(Step::chip("Wed"));
  EXPECT_EQ(fixture.shown(), "wheel 2 weeks; days none");
  EXPECT_EQ(fixture.controller->value(), period("2week", std::nullopt, "Wed"))
      << "no weekday chosen writes nothing";
  EXPECT_EQ(fixture.description(), "every 2 weeks on Wednesday");
}

TEST(TriggerEditorsTest, ImmediatelyShowsOnlyTheModeWheel) {
  TriggerFixture fixture;
  fixture.open(depend("rain", "3day"));
  // Shows that the wheel is there at first, so that the null results below come from the mode
  // switch.
  EXPECT_NE(fixture.wheel("offset"), nullptr);
  TriggerFixture::turnTo(fixture.wheel("mode"), "immediately");
  EXPECT_EQ(fixture.wheel("offset"), nullptr);
  EXPECT_EQ(fixture.wheel("unit"), nullptr);
  EXPECT_EQ(fixture.shown(), "if rain; mode immediately");
  // The stored trigger said three days after. The span is kept while "immediately" hides it and
  // returns under "before", so passing through that mode costs the user nothing.
  TriggerFixture::turnTo(fixture.wheel("mode"), "before");
  EXPECT_EQ(fixture.shown(), "if rain; mode before; offset 3; unit day")
      << "the span comes back as the form held it";
  EXPECT_EQ(fixture.wheel("offset")->objectName().toStdString(), "offset--1");
}

TEST(TriggerEditorsTest, TheDescriptionFollowsEveryChangeInTheEditorsLanguage) {
  // The stored weekday "Tues" is the same in both rows; only the words around it and its display
  // name follow the locale.
  for (const auto& [locale, first, second] :
       {std::tuple{"en", "every 2 weeks on Tuesday", "every 3 weeks on Tuesday"},
        std::tuple{"zh", "每 2 周的星期二", "每 3 周的星期二"}}) {
    TriggerFixture fixture(locale);
    fixture.open(period("2week", std::nullopt, "Tues"));
    EXPECT_EQ(fixture.description(), first);
    fixture.perform(Step::turn("interval", "3"));
    // Read without run(), so the label has to change within the key press that turns the wheel.
    EXPECT_EQ(fixture.description(), second);
  }
}

TEST(TriggerEditorsTest, ChineseWheelsUseTheLocalesNames) {
  TriggerFixture fixture("zh");
  fixture.open(period("Mar", std::nullopt, std::nullopt, "1Fri"));
  // The wheels use the short names of the locale, and the description below uses the long ones: 周五
  // here, 星期五 there.
  EXPECT_EQ(fixture.shown(), "wheel 3月; mode 倒数; offset 1; unit 周五");
  EXPECT_EQ(fixture.description(), "每个三月的倒数第 1 个星期五");
  fixture.perform(Step::turn("interval", "2"));
  // Moving from a month name to a number brings back the counting word after the wheel, which a
  // month name does without.
  EXPECT_EQ(fixture.shown(), "wheel 2 个月; mode 倒数; offset 1; unit 周五");
}

TEST(TriggerEditorsTest, TheWhatIfFieldTakesTheConditionAsTyped) {
  TriggerFixture fixture;
  fixture.open(depend("", std::nullopt, "3d"));
  auto* field = fixture.content->findChild<pages::LabeledTextField*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->row()->titleLabel()->text().toStdString(), "Condition");
  EXPECT_EQ(field->lineEdit()->placeholderText().toStdString(), "Tags");
  // The blanks at both ends are part of the test: the tag is stored untrimmed, and the stored span
  // "3d" keeps its short spelling.
  QTest::keyClicks(field->lineEdit(), QStringLiteral(" wet day "));
  EXPECT_EQ(fixture.controller->value(), depend(" wet day ", std::nullopt, "3d"));
  // Two blanks follow "before", one from the sentence and one from the typed tag.
  EXPECT_EQ(fixture.description(), "3 day before  wet day ");
}

}  // namespace
}  // namespace qm::test::plans
