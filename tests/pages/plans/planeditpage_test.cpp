/*
 * Tests the plan editor page from the user's input down to the stored plan. Acts on the page
 * change a draft held by its controller; the title shows a star while there are unsaved changes,
 * and save writes the draft to the database and closes the editor. The first part checks the
 * single fields, then category, copy, export and deletion, and the rest covers triggers and start
 * time texts. Most dialogs are answered from a queue filled before the act, and settle() must run
 * before results are read.
 */
#include "pages/plans/planeditpage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/planeditcontroller.h"
#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "model/stylemodel.h"
#include "model/triggermodel.h"
#include "pages/common/choicefield.h"
#include "pages/common/contentfield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/entityeditor.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/starttimefield.h"
#include "pages/common/tageditor.h"
#include "pages/common/timeworddialog.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/planediticons.h"
#include "pages/plans/triggercard.h"
#include "pages/plans/triggerdialog.h"
#include "tests/pages/plans/planeditfixture.h"
#include "tests/support/clocktexts.h"

namespace qm::pages {
namespace {

using Json = nlohmann::ordered_json;
using Scripted = ScriptedDialogPresenter::Scripted;
using test::plans::PlanEditFixture;
using namespace std::chrono_literals;

// Has an easy form, so its card is titled "weekly".
const Json kWeekly = {{"pattern", "DateRP"}, {"every", "Mon"}};
// Has no easy form, so its card falls back to the name of the pattern.
const Json kDynamic = {
    {"pattern", "DynCheckP"},
    {"ask", {{"about", "github_release"}, {"that", {{"repo", "a/b"}}}, {"last_value", "v1"}}}};

class PlanEditPageTest : public ::testing::Test {
 protected:
  // Built anew for each test, so plans of one test are not seen by another.
  PlanEditFixture f;
};

// ---- Every field of the page changes only its own field of the draft ----------------------

struct FieldCase {
  std::string name;
  Json plan;
  // What the user does on the page.
  std::function<void(PlanEditPage&, PlanEditFixture&)> act;
  // The draft expected, made from the stored model.
  std::function<void(model::PlanModel&)> expected;
  // Whether the title gets its star; false for acts that leave the draft equal to the stored plan.
  bool marked;
  // Prints the name of a case in failure messages, since the struct holds functions that have no
  // readable form.
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class PlanEditFieldTest : public ::testing::TestWithParam<FieldCase> {
 protected:
  PlanEditFixture f;
};

// The expected draft is the stored model, still unchanged because nothing was saved, with the
// case's own change applied to it. Comparing whole models also catches an act that alters a second
// field.
TEST_P(PlanEditFieldTest, ChangesTheDraftAndMarksTheTitle) {
  const FieldCase& c = GetParam();
  const model::UuidBytes uuid = f.addPlan(c.plan);
  auto page = f.open(uuid);
  c.act(*page, f);
  f.day.settle();
  model::PlanModel expected = f.stored(uuid).model;
  c.expected(expected);
  EXPECT_EQ(page->controller().value(), expected);
  EXPECT_EQ(PlanEditFixture::title(*page), c.marked ? "Edit Plan *" : "Edit Plan");
}

// Several fields have a case that sets a value and one that sets the value already there, which
// must not mark the title. Clearing differs by field: "at" and "except" become absent, while "tag"
// becomes an empty list.
INSTANTIATE_TEST_SUITE_P(
    Fields, PlanEditFieldTest,
    ::testing::Values(
        FieldCase{"MatchAll",
                  {{"trigger", {kWeekly, PlanEditFixture::dailyTrigger()}}},
                  [](PlanEditPage& p, PlanEditFixture&) { p.matchAllChip()->click(); },
                  [](model::PlanModel& m) { m.match = "all"; },
                  true},
        FieldCase{"TheChosenMatchAgain",
                  {{"trigger", {kWeekly, PlanEditFixture::dailyTrigger()}}, {"match", "any"}},
                  [](PlanEditPage& p, PlanEditFixture&) { p.matchAnyChip()->click(); },
                  [](model::PlanModel&) {},
                  false},
        FieldCase{"AClockTime", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture&) {
                    // The date is dropped and seconds are added: 07:05 on 14 December is kept as
                    // "07:05:00".
                    std::get<OpenTimeArgs>(p.startTimeField()->args())
                        .onTimeSelected(model::DateTime::local(2026, 12, 14, 7, 5));
                  },
                  [](model::PlanModel& m) { m.at = "07:05:00"; }, true},
        FieldCase{"ATimeWordTrimmed", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture&) {
                    // The spaces around the word do not reach the draft, unlike those of the
                    // comment further down, which stay as typed.
                    std::get<OpenTimeArgs>(p.startTimeField()->args())
                        .onTimeWordSelected(std::string(" sunset+30m "));
                  },
                  [](model::PlanModel& m) { m.at = "sunset+30m"; }, true},
        FieldCase{
            "TheClockTimeCleared",
            {{"at", "08:30"}},
            [](PlanEditPage& p, PlanEditFixture&) { p.startTimeField()->endButton()->click(); },
            [](model::PlanModel& m) { m.at = std::nullopt; },
            true},
        FieldCase{
            "TheTimeWordCleared",
            {{"at", "sunset"}},
            [](PlanEditPage& p, PlanEditFixture&) { p.startTimeField()->endButton()->click(); },
            [](model::PlanModel& m) { m.at = std::nullopt; },
            true},
        FieldCase{"ADurationWithoutAStyle", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture& fx) {
                    // The sheet answers in microseconds: 1500000000 is 1500 seconds, or 25
                    // minutes.
                    fx.day.dialogs.queue(Scripted::button("1500000000"));
                    p.durationField()->pick();
                  },
                  [](model::PlanModel& m) { m.style = model::StyleModel{.timeTaken = 25min}; },
                  true},
        FieldCase{"AnExceptTag", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture& fx) { fx.addTag(p.exceptEditor(), "Sat"); },
                  [](model::PlanModel& m) { m.except = std::vector<std::string>{"Sat"}; }, true},
        FieldCase{"AnExceptTagAlreadyThere",
                  {{"except", {"Sat"}}},
                  [](PlanEditPage& p, PlanEditFixture& fx) { fx.addTag(p.exceptEditor(), "Sat"); },
                  [](model::PlanModel&) {},
                  false},
        FieldCase{
            "TheLastExceptTagRemoved",
            {{"except", {"Sat"}}},
            [](PlanEditPage& p, PlanEditFixture& fx) { fx.removeTag(p.exceptEditor(), "Sat"); },
            [](model::PlanModel& m) { m.except = std::nullopt; },
            true},
        FieldCase{"ATag",
                  {{"tag", {"home"}}},
                  [](PlanEditPage& p, PlanEditFixture& fx) { fx.addTag(p.tagEditor(), "gym"); },
                  [](model::PlanModel& m) {
                    // A new tag goes to the end, after the tags that were there.
                    m.tag = {"home", "gym"};
                  },
                  true},
        FieldCase{"ATagAlreadyThere",
                  {{"tag", {"home"}}},
                  [](PlanEditPage& p, PlanEditFixture& fx) { fx.addTag(p.tagEditor(), "home"); },
                  [](model::PlanModel&) {},
                  false},
        FieldCase{"TheLastTagRemoved",
                  {{"tag", {"home"}}},
                  [](PlanEditPage& p, PlanEditFixture& fx) { fx.removeTag(p.tagEditor(), "home"); },
                  [](model::PlanModel& m) { m.tag = {}; },
                  true},
        FieldCase{"TheCommentAsTyped", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture&) {
                    QTest::keyClicks(p.commentField(), QStringLiteral(" see notes "));
                  },
                  [](model::PlanModel& m) { m.comment = " see notes "; }, true},
        FieldCase{"TheDescription", Json::object(),
                  [](PlanEditPage& p, PlanEditFixture&) { p.controller().setSingleDesc("Read"); },
                  [](model::PlanModel& m) { m.desc = model::Json("Read"); }, true}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(PlanEditPageTest, ADurationKeepsTheRestOfTheStyle) {
  // A style with a colour but no duration; the row shows the missing duration as 0s.
  const model::UuidBytes uuid = f.addPlan({{"style", {{"color", 4294198070}}}});
  auto page = f.open(uuid);
  EXPECT_EQ(page->durationField()->subtitle(), QStringLiteral("0s"));
  // 4205000000 microseconds are 4205 seconds: 3600 + 600 + 5, shown as 1h10m5s.
  f.day.dialogs.queue(Scripted::button("4205000000"));
  page->durationField()->activate();
  f.day.settle();
  EXPECT_EQ(f.day.dialogs.last().objectName, "durationPickerSheet");
  EXPECT_EQ(page->durationField()->subtitle(), QStringLiteral("1h10m5s"));
  // Built from the stored style, so the comparison fails if choosing a duration replaces the style
  // and loses its colour.
  model::StyleModel expected = *f.stored(uuid).model.style;
  expected.timeTaken = 1h + 10min + 5s;
  EXPECT_EQ(page->controller().style(), expected);
}

TEST_F(PlanEditPageTest, AChosenCategoryIsAChangeOfTheControllerNotOfTheDraft) {
  const model::UuidBytes home = f.addCategory("Home");
  const model::UuidBytes work = f.addCategory("Work");
  const model::UuidBytes uuid = f.addPlan(Json::object(), home);
  auto page = f.open(uuid);
  ASSERT_EQ(page->categories().size(), 2u);
  EXPECT_EQ(page->categoryField()->subtitle(), QStringLiteral("Home"));
  EXPECT_EQ(PlanEditFixture::title(*page), "Edit Plan");

  f.day.dialogs.queue(Scripted::pick(2));  // "Uncategorized" first, then Home and Work
  page->categoryField()->open();
  f.day.settle();
  // The category is not part of the JSON model, so the draft still equals the stored one. The
  // title must get its star from the controller's own record of the chosen category.
  EXPECT_EQ(page->controller().value(), f.stored(uuid).model);
  EXPECT_EQ(page->controller().selectedCategory()->uuid, work);
  EXPECT_EQ(page->categoryField()->subtitle(), QStringLiteral("Work"));
  EXPECT_EQ(PlanEditFixture::title(*page), "Edit Plan *");
}

TEST_F(PlanEditPageTest, ASubPlanHidesStartTimeAndCategoryAndKeepsItsStoredCategory) {
  // A category that is not in the list (written elsewhere, not known here).
  f.addCategory("Home");
  // A uuid that belongs to no category row; the two plans below still carry it.
  const model::UuidBytes gone = model::UuidBytes::random();
  const model::UuidBytes parent = f.addPlan(Json::object(), gone);
  const model::UuidBytes child = f.addPlan({{"desc", "child"}}, gone, parent);
  auto page = f.open(child);
  EXPECT_TRUE(page->startTimeField()->isHidden());
  EXPECT_TRUE(page->categoryField()->isHidden());
  EXPECT_FALSE(page->durationField()->isHidden());
  // With a parent already set, the relationship section has no chooser, so callers must expect
  // null here.
  EXPECT_EQ(page->relationship()->chooser(), nullptr);

  page->controller().setSingleDesc("child, edited");
  page->editor()->save();
  f.day.settle();
  EXPECT_TRUE(page->editor()->isClosed());
  EXPECT_EQ(f.stored(child).model.behavior(), "child, edited");
  // The uuid survives the save although the page has no list entry for it. Taking the category
  // from the visible choices would have cleared it.
  EXPECT_EQ(f.stored(child).category, gone);

  // A top-level plan shows both.
  auto top = f.open(parent);
  EXPECT_FALSE(top->startTimeField()->isHidden());
  EXPECT_FALSE(top->categoryField()->isHidden());
}

TEST_F(PlanEditPageTest, SavingANewCategoryMovesTheDirectSubPlansOnly) {
  const model::UuidBytes a = f.addCategory("A");
  const model::UuidBytes b = f.addCategory("B");
  const model::UuidBytes parent = f.addPlan(Json::object(), a);
  const model::UuidBytes child = f.addPlan({{"desc", "child"}}, a, parent);
  // Its parent is the child, so it lies two levels below the plan that is edited.
  const model::UuidBytes grandchild = f.addPlan({{"desc", "grandchild"}}, a, child);
  auto page = f.open(parent);
  // Entry 0 is "Uncategorized", 1 is A and 2 is B.
  f.day.dialogs.queue(Scripted::pick(2));
  page->categoryField()->open();
  f.day.settle();
  page->editor()->save();
  f.day.settle();
  EXPECT_EQ(f.stored(parent).category, b);
  EXPECT_EQ(f.stored(child).category, b);
  // The move goes down one level: the child follows its parent to B, while the grandchild stays in
  // A.
  EXPECT_EQ(f.stored(grandchild).category, a);
  EXPECT_EQ(f.day.router.location(), "/plans");
}

TEST_F(PlanEditPageTest, APlanThatIsItsOwnParentOrASubPlansChildIsRefusedWithAMessage) {
  const model::UuidBytes loop = f.addPlan({{"desc", "loop"}});
  model::Plan looped = f.stored(loop);
  // The cycle is written through the DAO, because the editor refuses to save one.
  looped.link.parentId = loop;
  f.plans().updatePlan(looped);
  const model::UuidBytes top = f.addPlan({{"desc", "top"}});
  const model::UuidBytes below = f.addPlan({{"desc", "below"}}, std::nullopt, top);
  model::Plan ring = f.stored(top);
  // Closes a ring of two: top has below as its parent, and below has top.
  ring.link.parentId = below;
  f.plans().updatePlan(ring);

  for (const model::UuidBytes& uuid : {loop, top}) {
    auto page = f.open(uuid);
    page->controller().setSingleDesc("edited");
    page->editor()->save();
    f.day.settle();
    EXPECT_FALSE(page->editor()->isClosed());
    ASSERT_TRUE(page->editor()->errorText());
    // Looks for the message inside the error text, so words around it do not matter.
    EXPECT_NE(page->editor()->errorText()->find(engine::kParentCycleMessage), std::string::npos);
    // The refusal comes before the write, so the stored description is still the old one.
    EXPECT_NE(f.stored(uuid).model.behavior(), "edited");
  }
}

TEST_F(PlanEditPageTest, ACopyOfSeqTenIsStoredAtFourteenAndTheEditorCloses) {
  const model::UuidBytes uuid =
      f.addPlan({{"desc", {"first", "second"}}}, std::nullopt, std::nullopt, 10);
  auto page = f.open(uuid);
  // Confirms the copy question; with no unsaved edits its title is plain "Copy".
  f.day.dialogs.queue(Scripted::button("true"));
  page->editor()->copy();
  f.day.settle();
  EXPECT_EQ(f.day.dialogs.last().title, "Copy");
  EXPECT_TRUE(page->editor()->isClosed());
  const std::vector<model::Plan> all = f.plans().getPlansOfCategory(std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  // The original is at 10 and the copy is listed after it.
  EXPECT_EQ(all[1].seq, 14);
  // In a list of lines the prefix goes on the first line and the second stays as it was.
  EXPECT_EQ(all[1].model.desc, model::JsonValue(model::Json::array({"Clone - first", "second"})));
}

TEST_F(PlanEditPageTest, CopyAfterSavingCopiesThePlanAsSaved) {
  const model::UuidBytes uuid = f.addPlan(Json::object(), std::nullopt, std::nullopt, 10);
  auto page = f.open(uuid);
  page->controller().setSingleDesc("Read two chapters");
  // The draft differs from the stored plan, so the question offers to save first. One "true"
  // covers both steps: the plan is saved and then copied, which is why the copy has the new text.
  f.day.dialogs.queue(Scripted::button("true"));
  page->editor()->copy();
  f.day.settle();
  EXPECT_EQ(f.day.dialogs.last().title, "Save before copying");
  EXPECT_EQ(f.stored(uuid).model.behavior(), "Read two chapters");
  const std::vector<model::Plan> all = f.plans().getPlansOfCategory(std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].model.behavior(), "Clone - Read two chapters");
  EXPECT_EQ(all[1].seq, 14);
}

TEST_F(PlanEditPageTest, ExportCopiesTheStoredDefinitionNotTheEdits) {
  const model::UuidBytes uuid = f.addPlan({{"tag", {"home"}}});
  auto page = f.open(uuid);
  // Makes draft and stored plan differ, so the clipboard shows which of the two was exported.
  page->controller().setSingleDesc("unsaved");
  page->chooseMenuEntry("export");
  EXPECT_EQ(f.day.clipboard.text(), f.stored(uuid).model.toJsonString());
  EXPECT_EQ(f.day.snackbars.shown.back(), "Copied to clipboard");

  f.plans().purgePlan(uuid);
  // A marker: if the export fails, the clipboard must still hold this text.
  f.day.clipboard.setText("before");
  page->chooseMenuEntry("export");
  EXPECT_EQ(f.day.clipboard.text(), "before");
  EXPECT_EQ(f.day.snackbars.shown.back(), "Error: Plan not found");
  EXPECT_EQ(f.day.snackbars.kinds.back(), SnackbarKind::error);
}

TEST_F(PlanEditPageTest, TheDescriptionSwitchesToOneTextAndBackAndSavesWithoutTheIndex) {
  const model::UuidBytes uuid = f.addPlan({{"desc", {"a", "b", "c"}}, {"index", 2}});
  auto page = f.open(uuid);
  // Menu actions are found by object name, which is "editorMenu-" followed by the key that
  // chooseMenuEntry takes.
  auto* toggle = page->editor()->findChild<QAction*>(QStringLiteral("editorMenu-toggleDescMode"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("Switch to Single Line"));
  EXPECT_TRUE(page->descriptionEditor()->isListMode());

  // Leaves list mode. The three lines are joined by line breaks into one text, and the menu entry
  // now offers the way back.
  toggle->trigger();
  EXPECT_FALSE(page->descriptionEditor()->isListMode());
  EXPECT_EQ(page->descriptionEditor()->textField()->text(), "a\nb\nc");
  EXPECT_EQ(toggle->text(), QStringLiteral("Switch to Multi-line"));
  page->chooseMenuEntry("toggleDescMode");
  // Going back does not split the text again: the list has one line that contains the line breaks.
  EXPECT_EQ(page->descriptionEditor()->shownLines(), std::vector<std::string>{"a\nb\nc"});
  // The third switch ends in text mode, the state in which the plan is saved below.
  page->chooseMenuEntry("toggleDescMode");

  page->editor()->save();
  f.day.settle();
  EXPECT_TRUE(page->editor()->isClosed());
  EXPECT_EQ(f.stored(uuid).model.desc, model::JsonValue(model::Json("a\nb\nc")));
  // The index pointed into the list, which no longer exists once the description is one text.
  EXPECT_EQ(f.stored(uuid).model.index, std::nullopt);
}

// A question names the plan by the start of its text: a dialog of a description of 100,000
// characters would be tens of thousands of pixels high.
TEST_F(PlanEditPageTest, TheDeleteQuestionNamesALongPlanByItsStart) {
  // One character that takes three bytes in UTF-8, so a cut counted in bytes can be told from one
  // counted in characters.
  const std::string chinese = "读";
  std::string longest;
  for (int i = 0; i < 100'000; ++i) {
    longest += chinese;
  }
  const model::UuidBytes uuid = f.addPlan({{"desc", longest}});
  auto page = f.open(uuid);
  f.day.dialogs.queue(Scripted::button("false"));
  page->editor()->remove();
  f.day.settle();
  // 200 characters are kept, here 600 bytes, followed by an ellipsis. A cut at 200 bytes would end
  // inside a character, as 200 is not divisible by 3.
  EXPECT_EQ(f.day.dialogs.last().message, longest.substr(0, 200 * chinese.size()) + "…");
  EXPECT_FALSE(f.stored(uuid).deleted);
}

TEST_F(PlanEditPageTest, DeleteRestoreAndPurgeActOnTheStoredPlan) {
  const model::UuidBytes uuid = f.addPlan(Json::object());
  const model::UuidBytes child = f.addPlan({{"desc", "child"}}, std::nullopt, uuid);
  auto page = f.open(uuid);
  f.day.dialogs.queue(Scripted::button("true"));
  page->editor()->remove();
  f.day.settle();
  EXPECT_EQ(f.day.dialogs.last().title, "Delete Plan");
  EXPECT_EQ(f.day.dialogs.last().message, "Read a chapter");
  EXPECT_TRUE(f.stored(uuid).deleted);
  // Deleting the parent takes its sub-plan with it, and restoring below brings both back.
  EXPECT_TRUE(f.stored(child).deleted);

  auto trashed = f.open(uuid);
  // Opened from a deleted row, the page offers to restore it. isVisibleTo asks about the button
  // relative to the page, whatever the state of the window.
  EXPECT_TRUE(trashed->editor()
                  ->findChild<QPushButton*>(QStringLiteral("editorRestoreButton"))
                  ->isVisibleTo(trashed.get()));
  f.day.dialogs.queue(Scripted::button("true"));
  trashed->editor()->restore();
  f.day.settle();
  EXPECT_FALSE(f.stored(uuid).deleted);
  EXPECT_FALSE(f.stored(child).deleted);

  // Puts the plan back in the trash through the DAO, so that the page opened next can delete it
  // for good.
  f.plans().deletePlan(uuid);
  auto again = f.open(uuid);
  f.day.dialogs.queue(Scripted::button("true"));
  again->editor()->deleteForever();
  f.day.settle();
  // Asks the DAO directly, because stored() would dereference an empty optional here.
  EXPECT_EQ(f.plans().getPlanByUuid(uuid), std::nullopt);
}

// ---- Triggers --------------------------------------------------------------------------

TEST_F(PlanEditPageTest, CardsNameTheEasyFormOrThePatternAndDescribeTheTrigger) {
  const model::UuidBytes uuid = f.addPlan({{"trigger", {kWeekly, kDynamic}}});
  auto page = f.open(uuid);
  ASSERT_EQ(page->triggerCards().size(), 2u);
  EXPECT_EQ(page->triggerCards()[0]->titleLabel()->text(), QStringLiteral("weekly"));
  // The wording is left open for the weekly card; the other card is compared with the engine's
  // description of the stored trigger.
  EXPECT_FALSE(page->triggerCards()[0]->subtitle()->isEmpty());
  EXPECT_EQ(page->triggerCards()[1]->titleLabel()->text(), QStringLiteral("DynCheckP"));
  EXPECT_EQ(page->triggerCards()[1]->subtitle()->toStdString(),
            engine::describeTrigger(f.stored(uuid).model.trigger[1]));
}

TEST_F(PlanEditPageTest, WithoutTriggersALineSaysWhatMakesThePlanRun) {
  // None of the three plans has a trigger; they differ in their links, and these decide the text:
  // neither parent nor child, a child, or a parent.
  const model::UuidBytes lone = f.addPlan({{"desc", "lone"}});
  const model::UuidBytes parent = f.addPlan({{"desc", "parent"}});
  const model::UuidBytes child = f.addPlan({{"desc", "child"}}, std::nullopt, parent);
  const std::pair<model::UuidBytes, const char*> cases[] = {
      {lone, "Missing trigger"},
      {parent, "Triggered by sub-plans"},
      {child, "when parent plan is triggered"}};
  for (const auto& [uuid, text] : cases) {
    auto page = f.open(uuid);
    EXPECT_FALSE(page->noTriggersLabel()->isHidden()) << text;
    EXPECT_EQ(page->noTriggersLabel()->text().toStdString(), text);
  }
  // One trigger is enough to hide the line.
  auto triggered = f.open(f.addPlan({{"trigger", {PlanEditFixture::dailyTrigger()}}}));
  EXPECT_TRUE(triggered->noTriggersLabel()->isHidden());
}

TEST_F(PlanEditPageTest, ASecondTriggerAddedShowsTheMatchChipsWithAnySelected) {
  const model::UuidBytes uuid = f.addPlan({{"trigger", {PlanEditFixture::dailyTrigger()}}});
  auto page = f.open(uuid);
  // With a single trigger there is nothing to combine, so the choice between any and all is
  // hidden.
  EXPECT_TRUE(page->matchChips()->isHidden());

  // Picks the second menu entry, the weekly form, and then saves the sample that the dialog
  // proposes without editing it.
  f.day.dialogs.queue(Scripted::pick(1));
  f.day.dialogs.queue(Scripted::button(std::string(kTriggerSaveValue)));
  page->addTriggerButton()->click();
  f.day.settle();
  // The menu is itself recorded as a dialog: record 0 is the menu, and the last one is the trigger
  // dialog.
  EXPECT_EQ(f.day.dialogs.records()[0].objectName, kAddTriggerMenuName);
  EXPECT_EQ(f.day.dialogs.last().title, "Add Trigger");
  ASSERT_EQ(page->controller().value().trigger.size(), 2u);
  // The weekly sample of today, a Monday.
  EXPECT_EQ(page->controller().value().trigger[1],
            model::TriggerModel::dateRP(std::vector<std::string>{"Mon"}));
  EXPECT_FALSE(page->matchChips()->isHidden());
  EXPECT_TRUE(page->matchAnyChip()->isChecked());
  EXPECT_FALSE(page->matchAllChip()->isChecked());
  // Any is the default: its chip is checked while the draft still has no match value.
  EXPECT_EQ(page->controller().value().match, std::nullopt);

  // A dismissed menu or dialog adds nothing.
  f.day.dialogs.queue(Scripted::pick(0));
  // Two ways out are tried: here the menu is answered and the dialog dismissed, and below the menu
  // itself is dismissed.
  f.day.dialogs.queue(Scripted::dismiss());
  page->addTrigger();
  f.day.settle();
  f.day.dialogs.queue(Scripted::dismiss());
  page->addTrigger();
  f.day.settle();
  EXPECT_EQ(page->controller().value().trigger.size(), 2u);
}

TEST_F(PlanEditPageTest, EnterPressesTheAddTriggerButtonAndChoosesAMatchChip) {
  // Two triggers, because the match chips are hidden with fewer.
  const model::UuidBytes uuid =
      f.addPlan({{"trigger", {PlanEditFixture::dailyTrigger(), PlanEditFixture::dailyTrigger()}}});
  auto page = f.open(uuid);
  // Keyboard focus needs an active window, so the test waits for one before it sends keys.
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));

  f.day.dialogs.queue(Scripted::dismiss());
  page->addTriggerButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->addTriggerButton(), Qt::Key_Return);
  f.day.settle();
  ASSERT_EQ(f.day.dialogs.records().size(), 1U) << "Enter on + opened nothing";
  EXPECT_EQ(f.day.dialogs.records()[0].objectName, kAddTriggerMenuName);

  // The chips are one choice of two: Enter chooses, and on the chosen one keeps it.
  for (int press = 0; press < 2; ++press) {
    // On the second pass the chip is already checked. A plain toggle would uncheck it there and
    // leave neither choice selected.
    page->matchAllChip()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->matchAllChip(), Qt::Key_Return);
    f.day.settle();
    EXPECT_EQ(page->controller().value().match, std::optional<std::string>("all"));
    EXPECT_TRUE(page->matchAllChip()->isChecked());
    EXPECT_FALSE(page->matchAnyChip()->isChecked());
  }
}

TEST_F(PlanEditPageTest, TheDialogsAnswerReplacesRemovesOrKeepsThatTriggerOnly) {
  const Json third = {{"pattern", "DateRP"}, {"every", "15"}};
  const model::UuidBytes uuid =
      f.addPlan({{"trigger", {kWeekly, PlanEditFixture::dailyTrigger(), third}}});
  auto page = f.open(uuid);
  // Kept as the reference for what the untouched triggers must still be after the changes below.
  const std::vector<model::TriggerModel> before = page->controller().value().trigger;

  // Saved with an edited trigger: it takes the place of the one opened.
  f.day.dialogs.queue(Scripted::button(std::string(kTriggerSaveValue)));
  page->triggerCards()[1]->activate();
  const model::TriggerModel edited = model::TriggerModel::dateRP(std::vector<std::string>{"Fri"});
  // The order counts: activate() opens the dialog, the edit is made while it is open, and settle()
  // then lets the queued Save take effect.
  page->triggerController()->setValue(edited);
  f.day.settle();
  EXPECT_EQ(page->controller().value().trigger,
            (std::vector<model::TriggerModel>{before[0], edited, before[2]}));

  // Dismissed: nothing changes.
  f.day.dialogs.queue(Scripted::dismiss());
  page->triggerCards()[0]->openPlain();
  f.day.settle();
  EXPECT_EQ(page->controller().value().trigger.size(), 3u);

  // Deleted: only that one goes, the others keep their order.
  f.day.dialogs.queue(Scripted::button(std::string(kTriggerDeleteValue)));
  // Card 1 now stands for the edited trigger, so this removes "Fri" and leaves the first and third
  // of the original list.
  page->triggerCards()[1]->activate();
  f.day.settle();
  EXPECT_EQ(page->controller().value().trigger,
            (std::vector<model::TriggerModel>{before[0], before[2]}));
  // The cards are rebuilt along with the list, so their number follows the draft.
  EXPECT_EQ(page->triggerCards().size(), 2u);
}

TEST_F(PlanEditPageTest, TheKeyboardOpensACardInEitherForm) {
  const model::UuidBytes uuid = f.addPlan({{"trigger", {kWeekly}}});
  auto page = f.open(uuid);
  TriggerCard* card = page->triggerCards()[0];
  // The key goes to the focused card; no mouse is involved in this test.
  card->setFocus();
  QTest::keyClick(card, Qt::Key_Return);
  f.day.settle();
  ASSERT_EQ(f.day.dialogs.records().size(), 1u);
  EXPECT_EQ(f.day.dialogs.last().title, "Edit Trigger");
  // No answer was queued, so the dialog is still open and is answered now. This must happen before
  // the second one is asked for.
  f.day.dialogs.answerOpen(Scripted::dismiss());
  // A context-menu event with the keyboard as its reason is the second way in, and it opens a
  // second dialog.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4),
                            card->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(card, &menuKey);
  f.day.settle();
  EXPECT_EQ(f.day.dialogs.records().size(), 2u);
  f.day.dialogs.answerOpen(Scripted::dismiss());
}

// A stored plan's "at" (as an older import may have left it), in each language.
class PlanEditClockTexts
    : public ::testing::TestWithParam<std::tuple<test::ClockTextCase, std::string>> {};

// Checks the row for the three kinds of stored text: a clock time, a time word and a text that
// looks like a time but is refused. The plan is then edited elsewhere and saved, which shows that
// a refused text blocks the save even when the user did not touch it.
TEST_P(PlanEditClockTexts, TheStartTimeRowShowsTheTimeTheWordOrWhyItIsNoClockTime) {
  const auto& [c, locale] = GetParam();
  // A local fixture and not a member, since its language comes from the test parameter.
  PlanEditFixture f(locale);
  const model::UuidBytes uuid = f.addPlan({{"at", c.text}});
  auto page = f.open(uuid);
  StartTimeField* row = page->startTimeField();
  const bool chinese = locale == "zh";
  switch (c.kind) {
    case test::ClockTextCase::Kind::clock:
      // The kind of the arguments decides how the row acts, so it is checked together with the
      // text. ASSERT stops the case if the kind is wrong.
      ASSERT_TRUE(std::holds_alternative<ClockTimeArgs>(row->args()));
      EXPECT_EQ(row->subtitle(), QString::fromStdString(c.at));
      break;
    case test::ClockTextCase::Kind::timeWord:
      ASSERT_TRUE(std::holds_alternative<WordTimeArgs>(row->args()));
      EXPECT_EQ(row->subtitle(), QString::fromStdString(c.text));
      break;
    case test::ClockTextCase::Kind::refused: {
      // Not the time it would roll over to: the text kept as a word, and why it is none.
      ASSERT_TRUE(std::holds_alternative<WordTimeArgs>(row->args()));
      const std::string message =
          chinese ? test::refusedClockTextChinese(c.text) : test::refusedClockTextEnglish(c.text);
      EXPECT_EQ(row->subtitle(), QString::fromStdString(message));
      // The role property marks the message as an error, as distinct from a normal time shown in
      // the same label.
      EXPECT_EQ(row->subtitleLabel()->property("qmRole").toString(), QStringLiteral("error"));
      row->setFocus();
      QTest::keyClick(row, Qt::Key_Space);
      f.day.settle();
      // The cast gives null if another dialog was opened, which the assertion below catches before
      // it is used.
      auto* dialog = qobject_cast<TimeWordDialog*>(f.day.dialogs.last().content.data());
      ASSERT_NE(dialog, nullptr);
      // The dialog starts with the stored text unchanged, so the user can correct it, and its
      // preview repeats the reason from the row.
      EXPECT_EQ(dialog->text(), QString::fromStdString(c.text));
      EXPECT_EQ(dialog->preview()->text(), QString::fromStdString(message));
      f.day.dialogs.answerOpen(Scripted::dismiss());
      f.day.settle();
      break;
    }
  }
  // An edit elsewhere, so that Save checks the draft.
  page->controller().setSingleDesc("edited");
  page->editor()->save();
  f.day.settle();
  if (c.kind == test::ClockTextCase::Kind::refused) {
    EXPECT_FALSE(page->editor()->isClosed());
    // The save error is in English in both languages and begins with the name of the field, while
    // the row above follows the page's language.
    EXPECT_EQ(page->editor()->errorText(), "at: " + test::refusedClockTextEnglish(c.text));
  } else {
    EXPECT_TRUE(page->editor()->isClosed());
  }
}

// Combines the shared clock text cases with both languages, so a case added to that list is run
// twice here.
INSTANTIATE_TEST_SUITE_P(Cases, PlanEditClockTexts,
                         ::testing::Combine(::testing::ValuesIn(test::clockTextCases()),
                                            ::testing::Values("en", "zh")),
                         [](const auto& testCase) {
                           // Appends the language, so the two runs of a case have different names,
                           // as GoogleTest requires.
                           return std::get<0>(testCase.param).name + "_" +
                                  std::get<1>(testCase.param);
                         });

TEST(PlanEditIcons, EveryGlyphIsInTheIconFont) {
  // Fonts can be loaded once a Qt application exists, so this has to come first.
  test::widgetApplication();
  loadApplicationFonts();
  for (const Icon icon : planediticons::kAll) {
    // The icon's number is printed on failure, because an enum value has no name at run time.
    EXPECT_TRUE(hasIconGlyph(icon)) << static_cast<int>(icon);
  }
}

}  // namespace
}  // namespace qm::pages
