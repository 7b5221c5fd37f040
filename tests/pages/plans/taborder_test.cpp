// The Tab key walks the plan editor and the trigger editors in the order they are laid out, also
// after a part of them is built again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/planeditcontroller.h"
#include "pages/plans/planeditpage.h"
#include "pages/plans/triggerdialog.h"
#include "tests/pages/common/tabcycle.h"
#include "tests/pages/plans/planeditfixture.h"
#include "tests/pages/plans/triggerfixture.h"

namespace qm::test::plans {
namespace {

using Names = std::vector<std::string>;

// The objectNames of the focused widget from `first` on, one Tab press after another.
Names tabChain(QWidget* first, int presses) {
  // The tab reason makes the focus arrive as it would from the keyboard. The window of `first`
  // must be active by now, because QApplication::focusWidget() knows no focused widget in an
  // inactive one.
  first->setFocus(Qt::TabFocusReason);
  Names chain;
  for (int i = 0; i < presses; ++i) {
    // The focus is read before the key is pressed, so the chain starts with `first` itself. With
    // three presses and stops A, B, C, D the result is A, B, C, and the focus is left on D.
    QWidget* focused = QApplication::focusWidget();
    // A lost focus shows up in the compared list as "(none)" and ends it there, since no widget is
    // left to take the next key.
    chain.push_back(focused ? focused->objectName().toStdString() : "(none)");
    if (!focused) {
      break;
    }
    // The key goes to the widget that has the focus now, not to `first`, so each press moves on
    // from where the last one ended.
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  return chain;
}

TEST(PlanEditTabOrderTest, CardsAndChipsComeWhereTheyStandAlsoAfterTheyAreBuiltAgain) {
  PlanEditFixture f;
  // One trigger gives one card. The tag and the exception give two tag editors with one chip each,
  // which is why "tagEditorAdd", "tagChip" comes twice in the first chain.
  const model::UuidBytes uuid = f.addPlan(
      {{"trigger", {PlanEditFixture::dailyTrigger()}}, {"tag", {"home"}}, {"except", {"rain"}}});
  auto page = f.open(uuid);
  page->activateWindow();
  // Activation is asynchronous. Without this wait setFocus would only be noted inside the window
  // and the chain could start with "(none)".
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  auto* add = page->findChild<QWidget*>(QStringLiteral("planAddTrigger"));
  // Each tag editor's add button ends its title's line, above its chips.
  const Names expected{"planAddTrigger", "triggerCard0", "startTimeField", "startTimeSwitch",
                       "durationField",  "tagEditorAdd", "tagChip",        "tagEditorAdd",
                       "tagChip",        "planCategory"};
  EXPECT_EQ(tabChain(add, 10), expected);

  // A second trigger, added from the keyboard, and a second tag build the cards and the chips
  // again.
  f.day.dialogs.queue(Scripted::pick(1));
  // Both answers are queued before the key press because they are taken in order: row 1 of the
  // add-trigger menu, the weekly form, and then Save in the trigger dialog that follows.
  f.day.dialogs.queue(Scripted::button(std::string(pages::kTriggerSaveValue)));
  // The walk above has carried the focus past "planCategory", so the button has to get it back
  // before Space can press it.
  add->setFocus(Qt::TabFocusReason);
  QTest::keyClick(add, Qt::Key_Space);
  f.day.settle();
  // An assertion, since with a single trigger the longer chain below would fail for a reason that
  // has nothing to do with the tab order.
  ASSERT_EQ(page->controller().value().trigger.size(), 2u);
  f.addTag(page->findChild<pages::TagEditor*>(QStringLiteral("planTags")), "work");
  // Two triggers bring the two match choices in front of the add button and a second card behind
  // the first. The new tag shows as the second chip of the later editor, so the exceptions stand
  // before "planTags".
  const Names withMore{"planMatchAny", "planMatchAll",   "planAddTrigger",  "triggerCard0",
                       "triggerCard1", "startTimeField", "startTimeSwitch", "durationField",
                       "tagEditorAdd", "tagChip",        "tagEditorAdd",    "tagChip",
                       "tagChip",      "planCategory"};
  // Events posted while the cards and chips were built again are handled before the walk, so that
  // it meets the finished layout.
  QApplication::processEvents();
  // This walk has to start one stop group earlier than the first one, because "planMatchAny" now
  // stands ahead of "planAddTrigger".
  auto* any = page->findChild<QWidget*>(QStringLiteral("planMatchAny"));
  EXPECT_EQ(tabChain(any, 14), withMore);
}

TEST(PlanEditTabOrderTest, TheConditionListsOfTheControlsComeAfterTheCountRows) {
  PlanEditFixture f;
  // A single delay_if value puts one chip in the first of the four condition lists. The other
  // three contribute just their add buttons, hence three "tagEditorAdd" in a row in the expected
  // chain.
  const model::UuidBytes uuid = f.addPlan({{"delay_if", {"rain"}}});
  auto page = f.open(uuid);
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  auto* header = page->findChild<QWidget*>(QStringLiteral("planControlsSectionHeader"));
  ASSERT_NE(header, nullptr);
  header->setFocus(Qt::TabFocusReason);
  // The section is opened with Return on its focused header, so the test gets to the controls
  // without the mouse.
  QTest::keyClick(header, Qt::Key_Return);
  f.day.settle();
  QApplication::processEvents();
  // Without a count the reset and decrease buttons are hidden.
  const Names expected{"planControlsSectionHeader",
                       "planEnabledSwitch",
                       "planMaxCountIncrease",
                       "planSleepIncrease",
                       "tagEditorAdd",
                       "tagChip",
                       "tagEditorAdd",
                       "tagEditorAdd",
                       "tagEditorAdd",
                       "relationshipSectionHeader"};
  // The length comes from the list, so the walk ends on the header of the next section. A further
  // stop among the controls would push that header out of the last place.
  EXPECT_EQ(tabChain(header, static_cast<int>(expected.size())), expected);
}

// One walk through the trigger dialog: the trigger it opens with, an optional change made in it,
// and the names met from the mode wheel on.
struct TriggerTabCase {
  std::string name;
  TriggerModel trigger;
  // May be empty, as in "AsOpened". The test checks for that before it calls the function.
  std::function<void(TriggerFixture&)> change;
  // The first name is the mode wheel, where the walk starts. Repeating it at the end shows that
  // the walk comes round.
  Names chain;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // raw bytes of the struct.
  friend void PrintTo(const TriggerTabCase& value, std::ostream* out) { *out << value.name; }
};

class TriggerTabOrderTest : public ::testing::TestWithParam<TriggerTabCase> {};

TEST_P(TriggerTabOrderTest, FollowsTheWheelsAsShownThenTheButtons) {
  const TriggerTabCase& c = GetParam();
  TriggerFixture fixture;
  pages::TriggerDialogContent& content = fixture.open(c.trigger);
  content.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
  if (c.change) {
    c.change(fixture);
    // A turned wheel can swap the form below it, so pending work and posted events are finished
    // before the order is read.
    fixture.run();
    QApplication::processEvents();
  }
  // The mode wheel is looked up after the change, not before it, because a pointer taken earlier
  // could belong to a form that has been replaced.
  EXPECT_EQ(tabChain(fixture.wheel("mode"), static_cast<int>(c.chain.size())), c.chain);
}

// Starting at the mode wheel, the interval wheel is met after Save, just before the round closes:
// it stands ahead of the mode wheel. The date form has no interval wheel, so its round has five
// stops and its chain six names, against seven and eight for an offset. The last function turns
// each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Modes, TriggerTabOrderTest,
    ::testing::Values(
        TriggerTabCase{"AsOpened",
                       period("month", std::nullopt, "20day"),
                       {},
                       {"periodModeWheel", "offset-1", "dayName-1", "triggerDialogDelete",
                        "triggerDialogCancel", "triggerDialogSave", "triggerIntervalWheel",
                        "periodModeWheel"}},
        TriggerTabCase{"AfterAModeChangeToADate",
                       period("month", std::nullopt, "20day"),
                       [](TriggerFixture& f) { TriggerFixture::turnTo(f.wheel("mode"), "Date"); },
                       {"periodModeWheel", "day-2", "triggerDialogDelete", "triggerDialogCancel",
                        "triggerDialogSave", "periodModeWheel"}},
        TriggerTabCase{"FromADateBackToAnOffset",
                       every({"3-15"}),
                       [](TriggerFixture& f) { TriggerFixture::turnTo(f.wheel("mode"), "on"); },
                       {"periodModeWheel", "offset-1", "dayName-1", "triggerDialogDelete",
                        "triggerDialogCancel", "triggerDialogSave", "triggerIntervalWheel",
                        "periodModeWheel"}},
        TriggerTabCase{"AfterTheUnitShortensTheOffsetWheel",
                       period("month", std::nullopt, "20day"),
                       [](TriggerFixture& f) { TriggerFixture::turnTo(f.wheel("unit"), "Mon"); },
                       {"periodModeWheel", "offset-1", "dayName-1", "triggerDialogDelete",
                        "triggerDialogCancel", "triggerDialogSave", "triggerIntervalWheel",
                        "periodModeWheel"}}),
    [](const auto& param) { return param.param.name; });

// A trigger and one full round of its form's stops. Unlike the chains above, the first stop is not
// repeated at the end, since walkTabCycle reports separately whether the round closes.
struct FormCase {
  std::string name;
  TriggerModel trigger;
  // Must not be empty, and its first name must belong to a widget in the dialog: the walk starts
  // there.
  Names stops;
  friend void PrintTo(const FormCase& value, std::ostream* out) { *out << value.name; }
};

class TriggerFormCycleTest : public ::testing::TestWithParam<FormCase> {};

// Every form's controls, the weekday chips too, are stops with a ring, both ways round.
TEST_P(TriggerFormCycleTest, EveryControlOfTheFormIsAStopWithItsRingBothWays) {
  const FormCase& c = GetParam();
  TriggerFixture fixture;
  pages::TriggerDialogContent& content = fixture.open(c.trigger);
  content.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
  // One call walks the round in both directions and collects the stops it finds at fault.
  const TabCycle cycle =
      walkTabCycle(content.findChild<QWidget*>(QString::fromStdString(c.stops.front())));
  EXPECT_TRUE(cycle.forwardCloses);
  EXPECT_TRUE(cycle.backwardCloses);
  EXPECT_EQ(cycle.forward, c.stops);
  // The backward walk is expected in the same order as the forward one, not reversed.
  EXPECT_EQ(cycle.backward, cycle.forward);
  EXPECT_EQ(cycle.faults, Names{});
}

// The forms differ in where they start: the condition field for What If, the mode wheel for a
// monthly date, the interval wheel for the rest. The weekly form lists seven chips although just
// Monday and Thursday are chosen, so a chip need not be selected to be a stop.
INSTANTIATE_TEST_SUITE_P(
    Forms, TriggerFormCycleTest,
    ::testing::Values(FormCase{"Daily",
                               every({"day"}),
                               {"triggerIntervalWheel", "fromDayField", "triggerDialogDelete",
                                "triggerDialogCancel", "triggerDialogSave"}},
                      FormCase{"Weekly",
                               every({"Mon", "Thur"}),
                               {"triggerIntervalWheel", "weeklyDayChipSun", "weeklyDayChipMon",
                                "weeklyDayChipTues", "weeklyDayChipWed", "weeklyDayChipThur",
                                "weeklyDayChipFri", "weeklyDayChipSat", "triggerDialogDelete",
                                "triggerDialogCancel", "triggerDialogSave"}},
                      FormCase{"MonthlyOnADate",
                               every({"15"}),
                               {"periodModeWheel", "day-2", "triggerDialogDelete",
                                "triggerDialogCancel", "triggerDialogSave"}},
                      FormCase{"Yearly",
                               period("2year", std::nullopt, "10day"),
                               {"triggerIntervalWheel", "periodModeWheel", "offset-1", "dayName-1",
                                "triggerDialogDelete", "triggerDialogCancel", "triggerDialogSave"}},
                      FormCase{
                          "WhatIf",
                          depend("x", std::nullopt, "2day"),
                          {"labeledTextFieldEdit", "periodModeWheel", "offset--1", "dayName--1",
                           "triggerDialogDelete", "triggerDialogCancel", "triggerDialogSave"}}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace qm::test::plans
