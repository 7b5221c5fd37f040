/*
 * Drives the description editor and the controls of an open plan edit page, comparing what the
 * widgets show with the draft in the page's controller and with the stored plan. A PlanEditFixture
 * stores a plan from JSON and opens its page; clicks, typing and queued dialog answers change the
 * draft, and save() writes it back. Multi-line edits go through an ImportDialog pushed on the
 * router, which the test builds from the router entry and owns. Results of dialogs, imports and
 * saves are read after settle().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/planeditcontroller.h"
#include "pages/common/contentfield.h"
#include "pages/common/entityeditor.h"
#include "pages/common/expandablesection.h"
#include "pages/common/importdialog.h"
#include "pages/common/listrow.h"
#include "pages/common/router.h"
#include "pages/common/tageditor.h"
#include "pages/common/uimetrics.h"
#include "pages/plans/controlrow.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/plancontrolssection.h"
#include "tests/pages/plans/planeditfixture.h"

namespace qm::pages {
namespace {

using Json = nlohmann::ordered_json;
using Scripted = ScriptedDialogPresenter::Scripted;
using test::plans::PlanEditFixture;

// Converts to a standard string so that expectations can compare with plain literals. A row
// without a second line stays std::nullopt, which is distinct from a second line holding empty
// text.
std::optional<std::string> subtitleOf(const ListRow* row) {
  const std::optional<QString> text = row->subtitle();
  return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

Json lines(int count) {
  Json list = Json::array();
  for (int i = 1; i <= count; ++i) {
    list.push_back("line " + std::to_string(i));
  }
  return list;
}

// ---- The description ---------------------------------------------------------------------

struct CountCase {
  std::string locale;
  int lines;
  std::string text;
  friend void PrintTo(const CountCase& c, std::ostream* out) { *out << c.locale << " " << c.lines; }
};

class DescriptionCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(DescriptionCountTest, CountsTheLinesInTheLanguage) {
  // The fixture is made in the body because its locale comes from the parameter.
  PlanEditFixture f(GetParam().locale);
  auto page = f.open(f.addPlan({{"desc", lines(GetParam().lines)}}));
  DescriptionListEditor* editor = page->descriptionEditor();
  ASSERT_TRUE(editor->isListMode());
  EXPECT_EQ(editor->countLabel()->text().toStdString(), GetParam().text);
  EXPECT_EQ(editor->shownLines().size(), static_cast<std::size_t>(GetParam().lines));
}

// English has a singular for 1 and the plural for 0 and 3; the Chinese text keeps one form. The 0
// case also shows that an empty list is still a list.
INSTANTIATE_TEST_SUITE_P(Counts, DescriptionCountTest,
                         ::testing::Values(CountCase{"en", 1, "Total 1 item"},
                                           CountCase{"en", 0, "Total 0 items"},
                                           CountCase{"en", 3, "Total 3 items"},
                                           CountCase{"zh", 1, "共 1 项"},
                                           CountCase{"zh", 3, "共 3 项"}));

class DescriptionEditorTest : public ::testing::Test {
 protected:
  PlanEditFixture f;
};

TEST_F(DescriptionEditorTest, OneTextIsAFieldThatTypesIntoTheDraft) {
  const model::UuidBytes uuid = f.addPlan({{"desc", "Read"}});
  auto page = f.open(uuid);
  DescriptionListEditor* editor = page->descriptionEditor();
  EXPECT_FALSE(editor->isListMode());
  EXPECT_TRUE(editor->countLabel()->isHidden());
  EXPECT_TRUE(editor->editButton()->isHidden());
  QPlainTextEdit* field = editor->textField()->editor();
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter description"));
  // Typed keys go in at the cursor, so it is moved behind "Read" first; the expected draft is
  // "Read more". The star in the title marks the draft as changed.
  field->moveCursor(QTextCursor::End);
  QTest::keyClicks(field, QStringLiteral(" more"));
  EXPECT_EQ(page->controller().value().behavior(), "Read more");
  EXPECT_EQ(PlanEditFixture::title(*page), "Edit Plan *");
  EXPECT_EQ(
      page->editor()->findChild<QAction*>(QStringLiteral("editorMenu-toggleDescMode"))->text(),
      QStringLiteral("Switch to Multi-line"));
}

TEST_F(DescriptionEditorTest, AListHoldingANonTextShowsErrorBehaviorAndTakesNoTyping) {
  // The number 2 among the texts keeps this array from being shown as a list, so the field shows a
  // fixed text in its place. Comparing the whole draft with the stored model proves that neither
  // typing nor the mode switch replaced the original array.
  const model::UuidBytes uuid = f.addPlan({{"desc", Json::array({"a", 2})}});
  auto page = f.open(uuid);
  DescriptionListEditor* editor = page->descriptionEditor();
  EXPECT_FALSE(editor->isListMode());
  QPlainTextEdit* field = editor->textField()->editor();
  EXPECT_EQ(field->toPlainText(), QStringLiteral("error behavior"));
  QTest::keyClicks(field, QStringLiteral("x"));
  EXPECT_EQ(page->controller().value(), f.stored(uuid).model);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("error behavior"));
  // Nothing to switch either.
  page->toggleDescMode();
  EXPECT_EQ(page->controller().value(), f.stored(uuid).model);
}

TEST_F(DescriptionEditorTest, MoreThanFiveLinesOfferToOpenTheBoxWhichStaysOpenAcrossModes) {
  // Five lines are the last count without the button, and the six below are the first with it. The
  // height check is an upper bound because the box may be lower than its limit.
  auto five = f.open(f.addPlan({{"desc", lines(5)}}));
  EXPECT_TRUE(five->descriptionEditor()->expandButton()->isHidden());
  EXPECT_EQ(five->descriptionEditor()->boxLimit(), ui::kCollapsedLinesHeight);
  EXPECT_LE(five->descriptionEditor()->linesBox()->height(), ui::kCollapsedLinesHeight);

  auto page = f.open(f.addPlan({{"desc", lines(6)}}));
  DescriptionListEditor* editor = page->descriptionEditor();
  QPushButton* expand = editor->expandButton();
  ASSERT_FALSE(expand->isHidden());
  EXPECT_EQ(expand->text(), QStringLiteral("Expand"));
  expand->click();
  EXPECT_TRUE(editor->isExpanded());
  EXPECT_EQ(expand->text(), QStringLiteral("Collapse"));
  // Expanded, the limit follows the window's height; collapsed, it is the fixed constant again.
  EXPECT_EQ(editor->boxLimit(), page->window()->height() / 2);

  // The first toggle leaves list mode and the second returns to it, so the expanded state has to
  // survive a round trip through the single field.
  page->toggleDescMode();
  page->toggleDescMode();
  EXPECT_TRUE(editor->isExpanded());
  expand->click();
  EXPECT_FALSE(editor->isExpanded());
  EXPECT_EQ(editor->boxLimit(), ui::kCollapsedLinesHeight);
}

TEST_F(DescriptionEditorTest, TheCurrentIndexStepsFromNoneAndIsCheckedOnSave) {
  const model::UuidBytes uuid = f.addPlan({{"desc", lines(2)}});
  auto page = f.open(uuid);
  ControlRow* current = page->descriptionEditor()->currentRow();
  EXPECT_EQ(subtitleOf(current), std::nullopt);
  current->increaseButton()->click();
  // The first step from no value gives 1, not 0, and at 1 there is nothing lower to step to, so
  // the decrease button stays hidden.
  EXPECT_EQ(page->controller().value().index, 1);
  EXPECT_EQ(subtitleOf(current), "1");
  EXPECT_TRUE(current->decreaseButton()->isHidden());
  current->increaseButton()->click();
  current->increaseButton()->click();
  // Two more steps lead from 1 over 2 to 3, one past the two lines. The row accepts that; the save
  // below refuses it and leaves the page open. Stepping back to 2 equals the number of lines and
  // is accepted.
  EXPECT_EQ(page->controller().value().index, 3);
  EXPECT_FALSE(current->decreaseButton()->isHidden());

  // Nothing stops the steps beyond the lines; Save does.
  page->editor()->save();
  f.day.settle();
  EXPECT_FALSE(page->editor()->isClosed());
  EXPECT_EQ(page->editor()->errorText(), "index must not exceed desc length");
  current->decreaseButton()->click();
  page->editor()->save();
  f.day.settle();
  EXPECT_TRUE(page->editor()->isClosed());
  EXPECT_EQ(f.stored(uuid).model.index, 2);
}

TEST_F(DescriptionEditorTest, EditOpensTheLinesAsOneTextAndConfirmReplacesThemKeepingTheIndex) {
  const model::UuidBytes uuid = f.addPlan({{"desc", {"a", "b"}}, {"index", 2}});
  auto page = f.open(uuid);
  // The number of router entries tells whether the import page is open: Edit adds one, and a
  // confirmed import takes it away again.
  const std::size_t depth = f.day.router.entries().size();
  page->descriptionEditor()->editButton()->click();
  ASSERT_EQ(f.day.router.entries().size(), depth + 1);
  // The router entry supplies a function that builds the page. The test calls it with an empty
  // match and keeps the result in a unique_ptr, so the dialog can still be queried after it has
  // closed.
  std::unique_ptr<QWidget> shown(
      f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
  auto* import = qobject_cast<ImportDialog*>(shown.get());
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->field()->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(import->field()->placeholderText(), QStringLiteral("One description per line..."));

  import->field()->setPlainText(QStringLiteral("a\n\n  b  \nc\n"));
  import->importText();
  f.day.settle();
  EXPECT_EQ(f.day.router.entries().size(), depth);
  // Blank lines are dropped and the spaces around "b" are trimmed, so the five-line text becomes
  // three descriptions. The index is left at 2 although the list under it was replaced.
  EXPECT_EQ(page->controller().value().desc, model::JsonValue(model::Json::array({"a", "b", "c"})));
  EXPECT_EQ(page->controller().value().index, 2);
  EXPECT_EQ(page->descriptionEditor()->shownLines(), (std::vector<std::string>{"a", "b", "c"}));

  // A line too long to be a description keeps the page open and the list as it was.
  page->descriptionEditor()->editLines();
  std::unique_ptr<QWidget> overlong(
      f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
  auto* refused = qobject_cast<ImportDialog*>(overlong.get());
  // The second line has 100,001 characters, one over the limit. The error names that line, and the
  // valid "d" before it is not taken either: an import replaces the whole list or nothing.
  refused->field()->setPlainText(QStringLiteral("d\n") + QString(100'001, QLatin1Char('x')));
  refused->importText();
  f.day.settle();
  EXPECT_EQ(refused->errorText(), std::optional<std::string>(
                                      "Line 2: \"Description\" is longer than 100,000 characters"));
  EXPECT_FALSE(refused->isClosed());
  EXPECT_EQ(page->descriptionEditor()->shownLines(), (std::vector<std::string>{"a", "b", "c"}));

  // So are more descriptions than a plan may hold; empty lines do not count.
  QString many;
  // This makes 1,000 lines of text with an empty line after each, so counting the empty ones would
  // go over the bound.
  for (int i = 0; i < 1'000; ++i) {
    many += QStringLiteral("line\n\n");
  }
  // The refused dialog stayed open, so the same one takes the corrected text and closes this time.
  refused->field()->setPlainText(many);
  refused->importText();
  f.day.settle();
  EXPECT_TRUE(refused->isClosed()) << "exactly the bound is taken";
  EXPECT_EQ(page->descriptionEditor()->shownLines().size(), 1'000U);
  page->descriptionEditor()->editLines();
  std::unique_ptr<QWidget> tooMany(
      f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
  auto* crowded = qobject_cast<ImportDialog*>(tooMany.get());
  // The text ends in a line break, so the addition is a line of its own and makes 1,001
  // descriptions.
  crowded->field()->setPlainText(many + QStringLiteral("one more"));
  crowded->importText();
  f.day.settle();
  EXPECT_EQ(crowded->errorText(),
            std::optional<std::string>(
                "desc holds 1,001 descriptions, more than the 1,000 a plan may hold"));
  EXPECT_EQ(page->descriptionEditor()->shownLines().size(), 1'000U);
  // A refused import leaves its entry on the router, so the test removes it before opening the
  // next one.
  f.day.router.pop();

  // Every line away leaves an empty list, still a list.
  page->descriptionEditor()->editLines();
  std::unique_ptr<QWidget> again(
      f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
  auto* emptied = qobject_cast<ImportDialog*>(again.get());
  // Spaces alone count as an empty line, so no description remains. The draft must then hold an
  // empty list and not fall back to the single field.
  emptied->field()->setPlainText(QStringLiteral(" \n"));
  emptied->importText();
  f.day.settle();
  EXPECT_TRUE(page->descriptionEditor()->isListMode());
  EXPECT_EQ(page->descriptionEditor()->countLabel()->text(), QStringLiteral("Total 0 items"));
  EXPECT_TRUE(page->descriptionEditor()->shownLines().empty());
}

// A plan a whole-data import stored with far more descriptions than a plan may hold opens with
// every line in the box, one row each however long; only a write that keeps it so is refused.
struct StoredBeyondCase {
  std::string locale;
  std::string count;
  std::string refusal;
  friend void PrintTo(const StoredBeyondCase& c, std::ostream* out) { *out << c.locale; }
};

class DescriptionsStoredBeyondTheBoundTest : public ::testing::TestWithParam<StoredBeyondCase> {};

TEST_P(DescriptionsStoredBeyondTheBoundTest, OpenListAndExportButAreNotSavedSo) {
  PlanEditFixture f(GetParam().locale);
  Json many = lines(20'000);
  // Index 1 is the second line, so row 1 is the very long one and row 0 serves as the normal
  // height to compare it with.
  many[1] = std::string(100'000, 'w');
  const model::UuidBytes uuid = f.addPlan({{"desc", many}});
  auto page = f.open(uuid);
  DescriptionListEditor* editor = page->descriptionEditor();
  ASSERT_TRUE(editor->isListMode());
  EXPECT_EQ(editor->countLabel()->text().toStdString(), GetParam().count);
  QListView* box = editor->linesBox();
  ASSERT_EQ(box->model()->rowCount(), 20'000);
  EXPECT_EQ(box->model()->index(19'999, 0).data().toString(), QStringLiteral("line 20000"));
  // One line a row: the line of 100,000 characters is as high as any other.
  EXPECT_EQ(box->visualRect(box->model()->index(1, 0)).height(),
            box->visualRect(box->model()->index(0, 0)).height());
  EXPECT_LE(box->height(), ui::kCollapsedLinesHeight);
  editor->expandButton()->click();
  // The box grows in an animation; its height is measured after the animation's time plus a margin
  // of 100 ms.
  QTest::qWait(ui::kExpandAnimationMs + 100);
  EXPECT_LE(box->height(), page->window()->height() / 2);
  // Together with the check above, this leaves a gap smaller than one row below the limit. With a
  // limit of 300 and rows of 22, heights from 279 to 300 would pass.
  EXPECT_GT(box->height(),
            page->window()->height() / 2 - box->visualRect(box->model()->index(0, 0)).height())
      << "as many whole lines as fit";

  // The lines open in Edit, held whole; confirming them unchanged is refused with the counts.
  editor->editButton()->click();
  std::unique_ptr<QWidget> shown(
      f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
  auto* import = qobject_cast<ImportDialog*>(shown.get());
  ASSERT_NE(import, nullptr);
  EXPECT_TRUE(import->isHolding());
  import->importText();
  f.day.settle();
  EXPECT_FALSE(import->isClosed());
  EXPECT_EQ(import->errorText(), std::optional<std::string>(GetParam().refusal));
  f.day.router.pop();

  // The stored definition exports as it is; a save that keeps the descriptions is refused.
  page->chooseMenuEntry("export");
  // The refused import left the draft as it was, so the exported text still equals the stored
  // definition.
  EXPECT_EQ(f.day.clipboard.text(), f.stored(uuid).model.toJsonString());
  // Typing in the comment gives the save a change that has nothing to do with the descriptions;
  // they are still checked and block it.
  QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("planComment")), QStringLiteral("x"));
  const model::Plan before = f.stored(uuid);
  page->editor()->save();
  f.day.settle();
  EXPECT_FALSE(page->editor()->isClosed());
  // The save error is expected in English for both locales, unlike the dialog's refusal, which
  // comes in the language of the case.
  EXPECT_EQ(page->editor()->errorText(),
            "desc holds 20,000 descriptions, more than the 1,000 a plan may hold");
  // The whole plan is compared, not just its model, so a refused save must leave the comment
  // unwritten too.
  EXPECT_EQ(f.stored(uuid), before);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DescriptionsStoredBeyondTheBoundTest,
    ::testing::Values(
        StoredBeyondCase{"en", "Total 20000 items",
                         "desc holds 20,000 descriptions, more than the 1,000 a plan may hold"},
        StoredBeyondCase{"zh", "共 20000 项",
                         "描述有 20,000 条，超过一个计划最多可有的 1,000 条"}));

TEST_F(DescriptionEditorTest, ImportMultipleTakesLinesUpToWhatAPlanMayHoldInBytes) {
  // The rule measures the whole definition, the plan's comment of 100,000 characters too.
  const model::UuidBytes uuid =
      f.addPlan({{"desc", {"a", "b"}}, {"comment", std::string(100'000, 'c')}});
  auto page = f.open(uuid);
  // Imports the given number of lines, each 100,000 times one letter, starting at 'a'. Returns
  // nullopt if the dialog closed, otherwise its error. A refused dialog is popped so that the next
  // call starts from the same router state, and its error can still be read because the local
  // pointer owns it.
  const auto confirm = [&](std::size_t count) -> std::optional<std::string> {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += std::string(100'000, static_cast<char>('a' + i)) + "\n";
    }
    page->descriptionEditor()->editLines();
    std::unique_ptr<QWidget> shown(
        f.day.router.entries().back().page(f.day.context, pages::RouteMatch{}));
    auto* import = qobject_cast<ImportDialog*>(shown.get());
    import->field()->setPlainText(QString::fromStdString(text));
    import->importText();
    f.day.settle();
    if (import->isClosed()) {
      return std::nullopt;
    }
    f.day.router.pop();
    return import->errorText();
  };
  // Twenty lines with their breaks make 2,000,020 bytes, so the limit on the text itself refuses
  // them before the size of the definition matters.
  EXPECT_EQ(confirm(20), std::optional<std::string>("The text is larger than 1,049,576 bytes, "
                                                    "the most an import of descriptions reads"));
  // Ten lines make 1,000,010 bytes of text, which may be read. The definition adds the comment's
  // 100,000 and 327 bytes for the rest, and so passes the plan's limit.
  EXPECT_EQ(confirm(10), std::optional<std::string>("the definition takes 1,100,327 bytes, more "
                                                    "than the 1,048,576 a plan may take"));
  EXPECT_EQ(page->descriptionEditor()->shownLines(), (std::vector<std::string>{"a", "b"}));
  // Nine lines and the comment make 1,000,000 bytes plus a little for the rest, which fits. This
  // call comes last because it replaces the "a" and "b" that the refusals had to keep.
  EXPECT_EQ(confirm(9), std::nullopt);
  EXPECT_EQ(page->descriptionEditor()->shownLines().size(), 9U);
}

// ---- The plan controls -------------------------------------------------------------------

struct RowCase {
  std::optional<std::int64_t> value;
  std::optional<std::string> subtitle;
  // The two flags say whether the button is offered, not whether it is hidden.
  bool reset;
  bool decrease;
  friend void PrintTo(const RowCase& c, std::ostream* out) {
    *out << (c.value ? std::to_string(*c.value) : std::string("no value"));
  }
};

class ControlRowButtonsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ControlRowButtonsTest, ShowResetWithAValueAndDecreaseAboveOne) {
  // Qt needs an application object before a widget is constructed, and this test has no fixture to
  // provide one.
  test::widgetApplication();
  ControlRow row(std::nullopt, QStringLiteral("Max Count"), QStringLiteral("No limit"), {}, "row");
  row.setValue(GetParam().value);
  EXPECT_EQ(subtitleOf(&row), GetParam().subtitle);
  // isHidden() is used because the row is never shown: isVisible() would be false for the buttons
  // in every case.
  EXPECT_EQ(!row.resetButton()->isHidden(), GetParam().reset);
  EXPECT_EQ(!row.decreaseButton()->isHidden(), GetParam().decrease);
  EXPECT_FALSE(row.increaseButton()->isHidden());
  EXPECT_EQ(row.increaseButton()->toolTip(), QStringLiteral("Increase"));
}

// The case with 0 separates the two rules: 0 is a value, so it is shown and can be reset, but it
// is not above 1, so it cannot be decreased.
INSTANTIATE_TEST_SUITE_P(Values, ControlRowButtonsTest,
                         ::testing::Values(RowCase{std::nullopt, "No limit", false, false},
                                           RowCase{1, "1", true, false},
                                           RowCase{2, "2", true, true},
                                           RowCase{0, "0", true, false}));

TEST(ControlRowLabels, WithoutAPlaceholderAMissingValueHasNoSecondLine) {
  test::widgetApplication();
  ControlRow row(std::nullopt, QStringLiteral("Current"), std::nullopt, {}, "row");
  EXPECT_EQ(subtitleOf(&row), std::nullopt);
  // An empty placeholder counts as none, so the row does not get a blank second line.
  ControlRow empty(std::nullopt, QStringLiteral("Current"), QString(), {}, "row");
  EXPECT_EQ(subtitleOf(&empty), std::nullopt);
}

class PlanControlsTest : public ::testing::Test {
 protected:
  PlanEditFixture f;
};

TEST_F(PlanControlsTest, TheCountsStepResetAndSayWhenThereIsNoLimit) {
  const model::UuidBytes uuid = f.addPlan({{"sleep", 3}});
  auto page = f.open(uuid);
  PlanControlsSection* controls = page->controls();
  EXPECT_FALSE(controls->section()->isExpanded());
  ControlRow* maxCount = controls->maxCountRow();
  EXPECT_EQ(subtitleOf(maxCount), "No limit");
  maxCount->increaseButton()->click();
  EXPECT_EQ(page->controller().value().maxCount, 1);
  EXPECT_TRUE(maxCount->decreaseButton()->isHidden());
  maxCount->increaseButton()->click();
  EXPECT_FALSE(maxCount->decreaseButton()->isHidden());
  maxCount->decreaseButton()->click();
  // The value went from none to 1, then 2, and back to 1. The decrease button stops there; going
  // back to no limit takes a reset.
  EXPECT_EQ(page->controller().value().maxCount, 1);

  ControlRow* sleep = controls->sleepRow();
  EXPECT_EQ(subtitleOf(sleep), "3");
  sleep->resetButton()->click();
  // Reset clears the value to none and does not write 0, which is why the placeholder returns.
  EXPECT_EQ(page->controller().value().sleep, std::nullopt);
  EXPECT_EQ(subtitleOf(sleep), "No limit");
  // Nothing is stored before Save.
  EXPECT_EQ(f.stored(uuid).model.sleep, 3);
}

TEST_F(PlanControlsTest, SwitchingOffSaysThePlanWillNotRunAndOnAgainIsNoChange) {
  // A plan without fields counts as enabled, so the switch starts checked.
  const model::UuidBytes uuid = f.addPlan(Json::object());
  auto page = f.open(uuid);
  SwitchRow* enabled = page->controls()->enabledRow();
  EXPECT_TRUE(enabled->isChecked());
  EXPECT_EQ(enabled->titleLabel()->text(), QStringLiteral("Enabled"));
  EXPECT_EQ(subtitleOf(enabled), std::nullopt);
  enabled->activate();
  EXPECT_TRUE(page->controller().value().off);
  EXPECT_FALSE(enabled->isChecked());
  EXPECT_EQ(enabled->titleLabel()->text(), QStringLiteral("Disabled"));
  EXPECT_EQ(subtitleOf(enabled), "Plan will not execute");
  enabled->activate();
  EXPECT_FALSE(page->controller().value().off);
  // The title has no star because the draft equals the stored plan again; a change that is undone
  // does not count as one.
  EXPECT_EQ(PlanEditFixture::title(*page), "Edit Plan");
}

TEST_F(PlanControlsTest, AConditionIsAddedOnceAndItsLastRemovalLeavesNone) {
  const model::UuidBytes uuid = f.addPlan(Json::object());
  auto page = f.open(uuid);
  TagEditor* startIf = page->controls()->startIfEditor();
  // The same text is entered twice, and the second round must leave a single tag. The answer is
  // queued before the dialog is asked for, so that it is ready when the dialog opens.
  for (int i = 0; i < 2; ++i) {
    f.day.dialogs.queue(Scripted::typed("Wed"));
    startIf->askForNewTag();
    f.day.settle();
  }
  EXPECT_EQ(page->controller().value().startIf, std::vector<std::string>{"Wed"});
  EXPECT_EQ(startIf->tags(), std::vector<std::string>{"Wed"});
  f.day.dialogs.queue(Scripted::button("delete"));
  startIf->askCopyOrDelete("Wed");
  f.day.settle();
  // Removing the last tag gives no value instead of an empty list. That makes the draft equal to
  // the stored plan, so the title loses its star.
  EXPECT_EQ(page->controller().value().startIf, std::nullopt);
  EXPECT_EQ(PlanEditFixture::title(*page), "Edit Plan");

  // Each list is its own field.
  f.day.dialogs.queue(Scripted::typed("2026-12-25"));
  page->controls()->delIfEditor()->askForNewTag();
  f.day.settle();
  // The text goes into the one list whose editor asked for it, while the other conditions stay
  // without a value.
  EXPECT_EQ(page->controller().value().delIf, std::vector<std::string>{"2026-12-25"});
  EXPECT_EQ(page->controller().value().delayIf, std::nullopt);
  EXPECT_EQ(page->controller().value().stopIf, std::nullopt);
}

}  // namespace
}  // namespace qm::pages
