/*
 * Exercises the progress pages against a test database: the account list, the sheet that adds
 * accounts, the editor with its summary, and the change log reached through the route table. Tests
 * write through the DAO or the widgets, call settle so that pending work reaches the pages, and
 * then read both the widgets and the store. Dialog answers are queued before the action that asks
 * for them. The derived fixtures add an active window for keyboard tests and the registered routes
 * for tests that make pages from locations.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "data/taskprogressdao.h"
#include "engine/progresseditcontroller.h"
#include "pages/common/entityeditor.h"
#include "pages/common/listheader.h"
#include "pages/common/listrow.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/progress/progressaccountlist.h"
#include "pages/progress/progressaccountspage.h"
#include "pages/progress/progressicons.h"
#include "pages/progress/progresslogspage.h"
#include "pages/progress/progresssummarysection.h"
#include "tests/pages/common/dayfixture.h"
#include "tests/pages/common/overimage.h"

namespace qm::test {
namespace {

using model::ProgressDebtDirection;
using model::ProgressDebtMode;
using model::ProgressDebtModel;
using Scripted = pages::ScriptedDialogPresenter::Scripted;
using namespace std::chrono_literals;

// The add sheet shows this text as it is in a snackbar, while the editor puts "Error: " before it.
constexpr const char* kLimitText = "ProgressLimitExceededException: exceeded limit";

// Shared base of the page tests. It holds accounts in the fixture's database and offers helpers to
// add them, list them and open one in an editor.
class ProgressPagesTest : public ::testing::Test {
 protected:
  data::TaskProgressDao& dao() { return fixture.database->taskProgressDao(); }

  // Writes straight to the store, past the add sheet. Tests that depend on the order of the list
  // pass rising seq values.
  model::UuidBytes addAccount(const std::string& name,
                              ProgressDebtMode mode = ProgressDebtMode::count,
                              std::int64_t seq = 0) {
    ProgressDebtModel value;
    value.name = name;
    value.mode = mode;
    value.seq = seq;
    return dao().insertSituation(value);
  }

  // Names in the order the DAO returns them, so a move in the list can be checked in the store and
  // not just on screen.
  std::vector<std::string> storedNames() {
    std::vector<std::string> out;
    for (const ProgressDebtModel& account : dao().getSituations()) {
      out.push_back(account.name);
    }
    return out;
  }

  // The editor of the stored account, pushed over the list as the route does.
  std::unique_ptr<pages::ProgressAccountEditor> openEditor(const model::UuidBytes& uuid) {
    // The list is the base and the editor lies on it, so a save that closes the editor must end at
    // "/progress".
    fixture.router.go("/progress");
    fixture.router.push(pages::routes::progressEditLocation(uuid));
    fixture.context.isRoot = false;
    // The account is read from the store here, so changes a test wants the editor to start with
    // must be made before this call. It must exist, as the result is dereferenced. The caller owns
    // the editor.
    auto editor =
        std::make_unique<pages::ProgressAccountEditor>(fixture.context, *dao().getSituation(uuid));
    editor->resize(1150, 750);
    editor->show();
    fixture.settle();
    return editor;
  }

  day::DayPageFixture fixture;
};

// With no accounts the footer carries both the count and the advice on how to add one; the advice
// must go once an account exists.
TEST_F(ProgressPagesTest, AnEmptyListShowsOnlyTheFooter) {
  pages::ProgressAccountsPage page(fixture.context);
  fixture.settle();
  EXPECT_FALSE(page.list()->isLoading());
  EXPECT_EQ(page.list()->model()->rowCount(), 0);
  EXPECT_EQ(page.list()->footer()->titleLabel()->text().toStdString(), "0 Progress Account");
  EXPECT_FALSE(page.list()->footer()->hintLabel()->isHidden());
  EXPECT_EQ(page.list()->footer()->hintLabel()->text().toStdString(),
            "Press Ctrl+N or the + button at the top right to add a progress account");
  // The first account ends the advice.
  addAccount("Reading", ProgressDebtMode::time, 1024);
  // The page is already open, so the new account has to reach it through its subscription before
  // the footer is read.
  fixture.settle();
  EXPECT_TRUE(page.list()->footer()->hintLabel()->isHidden());
}

TEST_F(ProgressPagesTest, TilesShowTheBalanceAndFollowTheStore) {
  const model::UuidBytes reading = addAccount("Reading", ProgressDebtMode::time, 1024);
  // Starts the account 90 seconds behind, which must read as "Behind 1m30s" in the subtitle,
  // "-1m30s" as the value and a set flag.
  dao().adjustProgressAccount(reading, -90s, 0, model::ProgressLogReason::manualAdjust);
  addAccount("Push-ups", ProgressDebtMode::count, 2048);
  pages::ProgressAccountsPage page(fixture.context);
  fixture.settle();
  pages::ProgressAccountListModel* model = page.list()->model();
  // The tester checks the model's signals and indexes while the test changes data; in Fatal mode a
  // broken model contract aborts the run.
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model->rowCount(), 2);
  const QModelIndex first = model->index(0, 0);
  EXPECT_EQ(first.data().toString().toStdString(), "Reading");
  EXPECT_EQ(first.data(pages::ProgressAccountListModel::SubtitleRole).toString().toStdString(),
            "Behind 1m30s");
  EXPECT_EQ(first.data(pages::ProgressAccountListModel::ValueTextRole).toString().toStdString(),
            "-1m30s");
  EXPECT_TRUE(first.data(pages::ProgressAccountListModel::FlagRole).toBool());
  EXPECT_EQ(model->index(1, 0)
                .data(pages::ProgressAccountListModel::SubtitleRole)
                .toString()
                .toStdString(),
            "Ahead 0");
  EXPECT_EQ(page.list()->footer()->titleLabel()->text().toStdString(), "2 Progress Account");

  // A balance change written elsewhere reaches the tile through the stream.
  dao().adjustProgressAccount(reading, 2min, 0, model::ProgressLogReason::taskLink);
  // -90 s and +120 s leave 30 s, so the sign disappears from the value text.
  fixture.settle();
  EXPECT_EQ(model->index(0, 0)
                .data(pages::ProgressAccountListModel::ValueTextRole)
                .toString()
                .toStdString(),
            "30s");
}

// Ctrl+Down moves the current account, where plain Down would only move the selection. The current
// row must travel with the account, so that Return opens the one just moved.
TEST_F(ProgressPagesTest, TheKeyboardMovesAnAccountAndOpensIt) {
  addAccount("a", ProgressDebtMode::count, 1000);
  addAccount("b", ProgressDebtMode::count, 2000);
  addAccount("c", ProgressDebtMode::count, 3000);
  pages::ProgressAccountsPage page(fixture.context);
  page.resize(1150, 750);
  page.show();
  fixture.settle();
  pages::ProgressAccountView* view = page.list()->view();
  view->setFocus();
  // The key acts on the current row, so "a" is made current first.
  view->setCurrentIndex(view->model()->index(0, 0));
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  fixture.settle();
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(view->currentIndex().row(), 1);

  QTest::keyClick(view, Qt::Key_Return);
  // After the move "a" is second in the store, so index 1 is the account that must open.
  EXPECT_EQ(fixture.router.location(),
            pages::routes::progressEditLocation(*dao().getSituations()[1].uuid));
}

TEST_F(ProgressPagesTest, DraggingATileBelowTheNextMovesIt) {
  addAccount("a", ProgressDebtMode::count, 1000);
  addAccount("b", ProgressDebtMode::count, 2000);
  addAccount("c", ProgressDebtMode::count, 3000);
  pages::ProgressAccountsPage page(fixture.context);
  page.resize(1150, 750);
  page.show();
  fixture.settle();
  pages::ProgressAccountView* view = page.list()->view();
  QWidget* viewport = view->viewport();
  const QPoint from = view->visualRect(view->model()->index(0, 0)).center();
  const QRect second = view->visualRect(view->model()->index(1, 0));
  // Two pixels above the bottom edge lies in the lower part of the second tile, which means
  // dropping after it and not before it.
  const QPoint to(from.x(), second.bottom() - 2);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // A small first move comes before the long one, so that the view sees the press turn into a drag
  // before the pointer reaches its target.
  QTest::mouseMove(viewport, QPoint(from.x(), from.y() + 20));
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  fixture.settle();
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"b", "a", "c"}));
  // A drag is no tap: the editor did not open.
  EXPECT_EQ(fixture.router.location(), "/");
}

// Uses one sheet for both halves: a name of blanks must leave it open and store nothing, and a
// real name typed next must be added from the same sheet.
TEST_F(ProgressPagesTest, TheAddSheetIgnoresABlankNameAndAddsATrimmedOne) {
  pages::ProgressAccountsPage page(fixture.context);
  fixture.settle();
  page.openAddSheet();
  auto* dialog = qobject_cast<pages::AddProgressAccountDialog*>(fixture.sheet.content());
  // qobject_cast gives null when the sheet is closed or shows something else, so the test stops
  // here before using the dialog.
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->mode(), ProgressDebtMode::time);
  EXPECT_FALSE(dialog->timeSegment()->icon().isNull()) << "the timer icon";
  EXPECT_TRUE(dialog->countSegment()->icon().isNull());
  dialog->nameField()->setText(QStringLiteral("   "));
  dialog->addButton()->click();
  EXPECT_TRUE(fixture.sheet.isOpen());
  EXPECT_TRUE(storedNames().empty());

  dialog->nameField()->setText(QStringLiteral("  Reading "));
  // Switches away from the time mode the sheet starts in, so that the stored mode proves the
  // choice was passed on.
  dialog->countSegment()->click();
  EXPECT_EQ(dialog->mode(), ProgressDebtMode::count);
  dialog->addButton()->click();
  fixture.settle();
  EXPECT_FALSE(fixture.sheet.isOpen());
  ASSERT_EQ(storedNames(), (std::vector<std::string>{"Reading"}));
  EXPECT_EQ(dao().getSituations()[0].mode, ProgressDebtMode::count);
  // The seq given to the first account in an empty store; addAccount is not involved, so the value
  // comes from the add path itself.
  EXPECT_EQ(dao().getSituations()[0].seq, 1025);
  EXPECT_EQ(page.list()->model()->rowCount(), 1);
}

// The page in an active window, the keyboard on its list.
class ProgressKeysTest : public ProgressPagesTest {
 protected:
  // Opens the page inside the host window and puts the keyboard on the list. The host has to be
  // shown and active before the focus is set, because focusWidget() reports nothing for an
  // inactive window.
  pages::ProgressAccountsPage& openPage() {
    // The host becomes the Qt parent although the unique_ptr owns the page. This works because the
    // page member is destroyed before the base fixture with the host, and a widget deleted early
    // takes itself off its parent.
    page = std::make_unique<pages::ProgressAccountsPage>(fixture.context, &fixture.host);
    page->resize(fixture.host.size());
    fixture.host.show();
    page->show();
    fixture.host.activateWindow();
    // EXPECT, since the function returns a reference and a fatal assertion needs a void function.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fixture.host));
    fixture.settle();
    page->list()->view()->setFocus(Qt::TabFocusReason);
    return *page;
  }

  // Null both when the sheet is closed and when it holds some other content.
  pages::AddProgressAccountDialog* sheet() const {
    return fixture.sheet.isOpen()
               ? qobject_cast<pages::AddProgressAccountDialog*>(fixture.sheet.content())
               : nullptr;
  }

  // Ctrl+N from the list, then the name typed where the focus lands.
  pages::AddProgressAccountDialog* openSheetAndType(const QString& name) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    fixture.settle();
    pages::AddProgressAccountDialog* dialog = sheet();
    // When no sheet opened, nothing is typed and null is returned, which the callers assert on.
    // Typing anyway would send the text into the list.
    if (dialog) {
      EXPECT_EQ(QApplication::focusWidget(), dialog->nameField());
      QTest::keyClicks(QApplication::focusWidget(), name);
    }
    return dialog;
  }

  std::unique_ptr<pages::ProgressAccountsPage> page;
};

TEST_F(ProgressKeysTest, CtrlNOpensTheAddSheetAndTheAddButtonNamesTheKey) {
  addAccount("Reading", ProgressDebtMode::time, 1024);
  openPage();
  EXPECT_EQ(page->addButton()->toolTip().toStdString(), "Add (Ctrl+N)");
  // Ctrl+N is sent to the focused widget, so the test first makes sure that this is the list.
  ASSERT_EQ(QApplication::focusWidget(), page->list()->view());
  ASSERT_NE(openSheetAndType(QStringLiteral("Push-ups")), nullptr) << "Ctrl+N opened no sheet";
}

// One path through the add sheet by keyboard: the keys after the name is typed, and what must be
// stored when the sheet has closed.
struct SheetKeys {
  const char* name;
  // Pressed in turn after the name was typed, each where the focus is then; Tab and Shift+Tab
  // move it, and a named control takes it first.
  std::vector<std::pair<const char*, Qt::Key>> presses;
  // Applied to the final press alone; the earlier ones go out without modifiers.
  Qt::KeyboardModifiers lastModifiers;
  // The stored account and its mode, or none.
  std::optional<ProgressDebtMode> added;
};

// Lets googletest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const SheetKeys& c) {
  return out << c.name;
}

class ProgressSheetKeys : public ProgressKeysTest,
                          public ::testing::WithParamInterface<SheetKeys> {};

// The sheet must stay open up to the last key and be closed after it. Enter on a mode segment
// therefore may only choose the mode, while in the name field or on Add it submits.
TEST_P(ProgressSheetKeys, EnterPressesTheFocusedControlAndSubmitsFromTheName) {
  const SheetKeys& c = GetParam();
  openPage();
  // The leading blank is deliberate: the stored name is expected without it, so the keyboard path
  // must trim as the button does.
  pages::AddProgressAccountDialog* dialog = openSheetAndType(QStringLiteral(" Push-ups"));
  ASSERT_NE(dialog, nullptr);
  for (std::size_t i = 0; i < c.presses.size(); ++i) {
    const auto& [control, key] = c.presses[i];
    // An empty control name leaves the focus where the previous key put it.
    if (*control != 0) {
      auto* target = dialog->findChild<QWidget*>(QString::fromUtf8(control));
      ASSERT_NE(target, nullptr) << control;
      target->setFocus(Qt::TabFocusReason);
    }
    // Catches a key that submits too soon, for example Enter on a segment adding the account
    // before the name field had its turn.
    ASSERT_TRUE(sheet()) << "the sheet closed before the last key";
    // The last press is found by i + 1 == size. With four presses and Ctrl, the presses at 0 to 2
    // go out plain and the one at 3 as Ctrl+Enter.
    QTest::keyClick(QApplication::focusWidget(), key,
                    i + 1 == c.presses.size() ? c.lastModifiers : Qt::NoModifier);
    fixture.settle();
  }
  EXPECT_FALSE(fixture.sheet.isOpen());
  if (c.added) {
    ASSERT_EQ(storedNames(), (std::vector<std::string>{"Push-ups"}));
    EXPECT_EQ(dao().getSituations()[0].mode, *c.added);
  } else {
    // Cancel must close the sheet without storing the name that was typed.
    EXPECT_TRUE(storedNames().empty());
  }
}

// The third case turns the mode to count, time and count again, and then sends Ctrl+Enter while
// the segment has the focus. It must submit with count and not press the segment once more.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgressSheetKeys,
    ::testing::Values(
        SheetKeys{"EnterInTheName", {{"", Qt::Key_Return}}, Qt::NoModifier, ProgressDebtMode::time},
        SheetKeys{"EnterOnCountThenEnterInTheName",
                  {{"progressModeCount", Qt::Key_Return}, {"progressNameField", Qt::Key_Return}},
                  Qt::NoModifier,
                  ProgressDebtMode::count},
        SheetKeys{"CountTimeCountByEnterThenCtrlEnterOnTheSegment",
                  {{"progressModeCount", Qt::Key_Return},
                   {"progressModeTime", Qt::Key_Return},
                   {"progressModeCount", Qt::Key_Return},
                   {"", Qt::Key_Return}},
                  Qt::ControlModifier,
                  ProgressDebtMode::count},
        SheetKeys{"EnterOnTheHeadersAdd",
                  {{"newItemAdd", Qt::Key_Return}},
                  Qt::NoModifier,
                  ProgressDebtMode::time},
        SheetKeys{"EnterOnTheHeadersCancel",
                  {{"newItemCancel", Qt::Key_Return}},
                  Qt::NoModifier,
                  std::nullopt}),
    [](const ::testing::TestParamInfo<SheetKeys>& param) { return std::string(param.param.name); });

// Deleting the current account must not leave the list without a current row or the focus. The row
// after it takes over, or the one before it if it was last.
TEST_F(ProgressKeysTest, AnAccountThatGoesHandsTheKeyboardToTheNextRowOrThePreviousAtTheEnd) {
  struct Case {
    const char* name;
    // The account deleted, and its row when it goes.
    std::size_t deleted;
    // Differs from the index in accounts once something is gone: after c is deleted, d is
    // accounts[3] but sits in row 2.
    int row;
    const char* current;
  };
  const std::vector<model::UuidBytes> accounts = {addAccount("a", ProgressDebtMode::count, 1024),
                                                  addAccount("b", ProgressDebtMode::count, 2048),
                                                  addAccount("c", ProgressDebtMode::count, 3072),
                                                  addAccount("d", ProgressDebtMode::count, 4096)};
  openPage();
  pages::ProgressAccountView* view = page->list()->view();
  // The editor's Delete, from the list it goes back to: c in the middle, then d at the end.
  for (const Case& c : {Case{"in the middle", 2, 2, "d"}, Case{"at the end", 3, 2, "b"}}) {
    SCOPED_TRACE(c.name);
    // Home and then Down row times reaches the row from a known start, whatever the previous case
    // left current.
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < c.row; ++i) {
      QTest::keyClick(view, Qt::Key_Down);
    }
    ASSERT_EQ(view->currentIndex().row(), c.row);
    dao().softDeleteSituation(accounts[c.deleted]);
    fixture.settle();
    EXPECT_EQ(view->currentIndex().data().toString().toStdString(), c.current);
    EXPECT_TRUE(view->hasFocus());
  }
}

TEST_F(ProgressPagesTest, TheEmptyListsAdviceNamesTheKeyInBothLanguages) {
  // A second fixture in Chinese is used with its own context; the English one of the base class
  // stays idle.
  day::DayPageFixture chinese("zh");
  pages::ProgressAccountsPage page(chinese.context);
  chinese.settle();
  EXPECT_EQ(page.list()->footer()->hintLabel()->text().toStdString(),
            "按 Ctrl+N 或点右上角的 + 按钮添加进度账户");
}

TEST_F(ProgressPagesTest, AddingAtTheLimitSaysSoAndClosesTheSheet) {
  // Ten accounts fill the limit, so the next one added must be refused.
  for (int i = 0; i < 10; ++i) {
    addAccount("account " + std::to_string(i));
  }
  pages::ProgressAccountsPage page(fixture.context);
  fixture.settle();
  page.openAddSheet();
  auto* dialog = qobject_cast<pages::AddProgressAccountDialog*>(fixture.sheet.content());
  ASSERT_NE(dialog, nullptr);
  dialog->nameField()->setText(QStringLiteral("eleventh"));
  dialog->add();
  // The sheet closes although nothing was added, so the snackbar is the one place where the reason
  // appears.
  EXPECT_FALSE(fixture.sheet.isOpen());
  EXPECT_EQ(fixture.snackbars.shown, (std::vector<std::string>{kLimitText}));
  EXPECT_EQ(dao().getSituations().size(), 10u);
}

// Several adjustments made before Save must be merged into one log entry: +3, +1 and -1 give a
// single entry of +3.
TEST_F(ProgressPagesTest, SaveWritesOneEntryForTheNetChange) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  auto editor = openEditor(uuid);
  EXPECT_EQ(editor->valueLabel()->text().toStdString(), "0");
  // The role is a dynamic property, presumably read for styling, so the check compares its text.
  for (QToolButton* button : {editor->plusButton(), editor->minusButton()}) {
    EXPECT_EQ(button->property("qmRole").toString(), QStringLiteral("filledIcon"))
        << "filled, as the balance's two actions";
  }
  // The answer is queued first because the click opens the amount sheet, which takes the next
  // answer in the queue.
  fixture.dialogs.queue(Scripted::button("3"));
  editor->plusButton()->click();
  fixture.settle();
  fixture.dialogs.queue(Scripted::button("1"));
  editor->plusButton()->click();
  fixture.settle();
  fixture.dialogs.queue(Scripted::button("1"));
  editor->minusButton()->click();
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.last().objectName, "adjustValueSheet");
  EXPECT_EQ(editor->valueLabel()->text().toStdString(), "3");
  EXPECT_EQ(editor->balanceLabel()->text().toStdString(), "Ahead");
  // Nothing is stored before Save.
  EXPECT_EQ(dao().getSituation(uuid)->times, 0);

  // Saving writes the entry and the balance together with closing the editor, which returns to the
  // list.
  editor->frame()->save();
  fixture.settle();
  const auto logs = dao().getLogs(uuid);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].delta4times, 3);
  EXPECT_EQ(logs[0].reason, model::ProgressLogReason::manualAdjust);
  EXPECT_EQ(dao().getSituation(uuid)->times, 3);
  EXPECT_EQ(fixture.router.location(), "/progress");
}

// +2 and -2 cancel out. The name is changed as well, so there is something to save and the empty
// log cannot be explained by a save that did nothing.
TEST_F(ProgressPagesTest, ThereAndBackSavesNoEntry) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  auto editor = openEditor(uuid);
  fixture.dialogs.queue(Scripted::button("2"));
  editor->plusButton()->click();
  fixture.settle();
  fixture.dialogs.queue(Scripted::button("2"));
  editor->minusButton()->click();
  fixture.settle();
  editor->nameField()->setText(QStringLiteral("Sit-ups"));
  editor->frame()->save();
  fixture.settle();
  EXPECT_TRUE(dao().getLogs(uuid).empty());
  EXPECT_EQ(dao().getSituation(uuid)->name, "Sit-ups");
}

// Time and count are separate balances of one account. Switching from count to time shows 0s, and
// switching back shows the 5 again, so a switch must not convert or clear either.
TEST_F(ProgressPagesTest, SwitchingModeAndDirectionChangeTheBalanceShown) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  dao().adjustProgressAccount(uuid, {}, 5, model::ProgressLogReason::manualAdjust);
  auto editor = openEditor(uuid);
  EXPECT_EQ(editor->valueLabel()->text().toStdString(), "5");
  // Row 0 is time and row 1 is count. The dialog is answered with the row to choose.
  fixture.dialogs.queue(Scripted::pick(0));
  editor->chooseMenuEntry("switch_mode");
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.last().objectName, "progressSwitchMode");
  // The recorded rows show the state when the dialog opened, still in count mode, although time
  // has been picked since.
  EXPECT_FALSE(fixture.dialogs.last().rows[0].selected);
  EXPECT_TRUE(fixture.dialogs.last().rows[1].selected);
  // A timer before "Time", a counter before "Count", and a check on the current mode.
  EXPECT_EQ(fixture.dialogs.last().rows[0].icon, static_cast<char16_t>(pages::Icon::timer));
  EXPECT_EQ(fixture.dialogs.last().rows[1].icon,
            static_cast<char16_t>(pages::progressicons::kCounter));
  EXPECT_TRUE(fixture.dialogs.last().checkSelected);
  EXPECT_EQ(editor->valueLabel()->text().toStdString(), "0s");
  fixture.dialogs.queue(Scripted::pick(1));
  editor->chooseMenuEntry("switch_mode");
  fixture.settle();
  EXPECT_EQ(editor->valueLabel()->text().toStdString(), "5");

  // Direction is switched at once with no dialog, so no answer is queued; the same positive
  // balance now reads "Over Budget" and not "Ahead".
  editor->chooseMenuEntry("switch_direction");
  EXPECT_EQ(editor->controller().value().direction, ProgressDebtDirection::forward);
  EXPECT_EQ(editor->balanceLabel()->text().toStdString(), "Over Budget");
}

// A custom mode has no row of its own, so neither is marked, and picking row 1 must still turn the
// account into a count account.
TEST_F(ProgressPagesTest, TheModeDialogOfACustomAccountMarksNeitherRow) {
  const model::UuidBytes uuid = addAccount("Weight", ProgressDebtMode::customInt);
  auto editor = openEditor(uuid);
  fixture.dialogs.queue(Scripted::pick(1));
  editor->switchMode();
  fixture.settle();
  EXPECT_FALSE(fixture.dialogs.last().rows[0].selected);
  EXPECT_FALSE(fixture.dialogs.last().rows[1].selected);
  EXPECT_EQ(editor->controller().value().mode, ProgressDebtMode::count);
}

TEST_F(ProgressPagesTest, ADecimalAccountTakesTenths) {
  const model::UuidBytes uuid = addAccount("Run", ProgressDebtMode::customFloat);
  auto editor = openEditor(uuid);
  // The decimal sheet answers in tenths: 25 stands for 2.5.
  fixture.dialogs.queue(Scripted::button("25"));
  editor->adjust(1);
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.last().objectName, "adjustDecimalSheet");
  EXPECT_EQ(editor->controller().value().floatValue, 2.5);
  editor->frame()->save();
  fixture.settle();
  const auto logs = dao().getLogs(uuid);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].delta4float, 2.5);
  // An entry of a decimal account must leave the whole-number amount unset, not write a zero
  // there.
  EXPECT_EQ(logs[0].delta4int, std::nullopt);
}

// Restore and copy both add a live account, so both must be refused at ten. The editor stays open
// with the reason, unlike the add sheet, which closes.
TEST_F(ProgressPagesTest, RestoreAndCopyAtTheLimitSayWhyAndKeepTheEditorOpen) {
  const model::UuidBytes trashed = addAccount("trashed");
  // The account goes to the trash before the ten are added. Deleted accounts do not count towards
  // the limit, otherwise the tenth insert below would already fail.
  dao().softDeleteSituation(trashed);
  for (int i = 0; i < 10; ++i) {
    addAccount("account " + std::to_string(i));
  }
  auto editor = openEditor(trashed);
  // Confirms the question asked before restoring, so the refusal comes from the limit and not from
  // a cancelled dialog.
  fixture.dialogs.queue(Scripted::button("true"));
  editor->frame()->restore();
  fixture.settle();
  EXPECT_FALSE(editor->frame()->isClosed());
  EXPECT_EQ(editor->frame()->errorText(), std::string("Error: ") + kLimitText);
  EXPECT_TRUE(dao().getSituation(trashed)->deleted);

  // A live account is needed for copying, so the first one of the list is opened in a second
  // editor.
  auto live = openEditor(*dao().getSituations().front().uuid);
  fixture.dialogs.queue(Scripted::button("true"));
  live->frame()->copy();
  fixture.settle();
  EXPECT_FALSE(live->frame()->isClosed());
  EXPECT_EQ(live->frame()->errorText(), std::string("Error: ") + kLimitText);
  EXPECT_EQ(dao().getSituations().size(), 10u);
}

// The copy takes over the balance of 4 but not the history behind it: its own log starts empty.
TEST_F(ProgressPagesTest, CopyKeepsTheAccountAndWritesNoEntry) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  dao().adjustProgressAccount(uuid, {}, 4, model::ProgressLogReason::manualAdjust);
  auto editor = openEditor(uuid);
  fixture.dialogs.queue(Scripted::button("true"));
  editor->frame()->copy();
  fixture.settle();
  const auto accounts = dao().getSituations();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[1].name, "Push-ups");
  EXPECT_EQ(accounts[1].times, 4);
  EXPECT_TRUE(dao().getLogs(*accounts[1].uuid).empty());
}

TEST_F(ProgressPagesTest, TheSummaryShowsTodayAndLinksToTheLog) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  // Entries are stamped by the fixture's clock, so it is set before each adjustment. The first
  // falls on the day before, making its +3 the opening balance of the 14th.
  fixture.clock.clock().set(model::DateTime::utc(2026, 12, 13, 20));
  dao().adjustProgressAccount(uuid, {}, 3, model::ProgressLogReason::manualAdjust);
  fixture.clock.clock().set(model::DateTime::utc(2026, 12, 14, 9));
  dao().adjustProgressAccount(uuid, {}, 1, model::ProgressLogReason::taskLink);
  fixture.clock.clock().set(model::DateTime::utc(2026, 12, 14, 10));
  dao().adjustProgressAccount(uuid, {}, -1, model::ProgressLogReason::taskDeleted);
  // The editor opens at noon on the 14th. Today holds +1 and -1, so the initial value is 3 and the
  // change 0.
  fixture.clock.clock().set(model::DateTime::utc(2026, 12, 14, 12));
  auto editor = openEditor(uuid);
  pages::ProgressSummarySection* summary = editor->summary();
  ASSERT_TRUE(summary->hasEntries());
  EXPECT_EQ(summary->initialValue()->text().toStdString(), "3");
  EXPECT_EQ(summary->changeValue()->text().toStdString(), "0");
  EXPECT_FALSE(summary->divider()->isHidden());
  const auto lines = summary->lines();
  // The entries of both days are listed, the newest first, though the change figure covers today
  // alone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->textLabel()->text().toStdString(), "Task Deleted: -1 (2026-12-14 10:00:00)");
  EXPECT_EQ(lines[2]->textLabel()->text().toStdString(), "Manual Adjust: +3 (2026-12-13 20:00:00)");

  // An unsaved "+3" raises today's initial balance and leaves today's change.
  fixture.dialogs.queue(Scripted::button("3"));
  editor->adjust(1);
  fixture.settle();
  // 3 stored and 3 unsaved make 6. The unsaved amount has no entry yet, so it is added to the
  // opening balance and not to today's change.
  EXPECT_EQ(summary->initialValue()->text().toStdString(), "6");
  EXPECT_EQ(summary->changeValue()->text().toStdString(), "0");

  // Switched to time, the summary shows the time entries (there are none) and time figures.
  fixture.dialogs.queue(Scripted::pick(0));
  editor->switchMode();
  fixture.settle();
  // The adjustments above carried no time amount, so no entry is left to list and the divider goes
  // with them.
  EXPECT_TRUE(summary->lines().empty());
  EXPECT_TRUE(summary->divider()->isHidden());
  EXPECT_EQ(summary->changeValue()->text().toStdString(), "0s");

  // The link follows the mode shown in the editor, which is time by now, although the switch has
  // not been saved.
  summary->header()->activate();
  EXPECT_EQ(fixture.router.location(), "/progress/" + uuid.toRouteId() + "/logs?mode=time");
}

// A custom account needs its unit in the link as well, because the log page takes both mode and
// unit from the location.
TEST_F(ProgressPagesTest, TheLinkNamesTheCustomModeAndUnit) {
  ProgressDebtModel value;
  value.name = "Run";
  value.mode = ProgressDebtMode::customFloat;
  value.unit = "km";
  const model::UuidBytes uuid = dao().insertSituation(value);
  auto editor = openEditor(uuid);
  EXPECT_EQ(editor->summary()->logsLocation(),
            "/progress/" + uuid.toRouteId() + "/logs?mode=custom_float&unit=km");
}

// Registers the application's real routes in a table, so pages are made from a location just as
// navigation would make them.
class ProgressRoutesTest : public ProgressPagesTest {
 protected:
  ProgressRoutesTest() { app::registerAppRoutes(table); }

  // Gives null when no route matches. Otherwise the match selects the factory and is passed on to
  // it, carrying the parameters of the location. The caller must take ownership of the page, as
  // the tests do with unique_ptr.
  QWidget* pageAt(const std::string& location) {
    const std::optional<pages::RouteMatch> match = table.match(location);
    if (!match) {
      return nullptr;
    }
    return table.factory(*match)(fixture.context, *match);
  }

  pages::RouteTable table;
};

TEST_F(ProgressRoutesTest, TheLogRouteShowsTheModesEntriesWithTheUnit) {
  ProgressDebtModel value;
  value.name = "Weight";
  value.mode = ProgressDebtMode::customInt;
  const model::UuidBytes uuid = dao().insertSituation(value);
  // The two adjustments overlap on purpose. This one changes the count by 1 and the custom amount
  // by 3, the next one time by 5 minutes and the count by 1, so the log shows one custom entry,
  // two count entries and one time entry.
  dao().adjustProgressAccount(uuid, {}, 1, model::ProgressLogReason::manualAdjust, 3);
  dao().adjustProgressAccount(uuid, 5min, 1, model::ProgressLogReason::taskLink);

  std::unique_ptr<QWidget> page(
      pageAt(pages::routes::progressLogsLocation(uuid, ProgressDebtMode::customInt, "kg")));
  auto* logs = qobject_cast<pages::ProgressLogsPage*>(page.get());
  ASSERT_NE(logs, nullptr);
  ASSERT_EQ(logs->tileCount(), 1);
  // Just the start is compared, since the text goes on with the time of the entry in brackets.
  EXPECT_TRUE(logs->tiles()[0]->row()->titleLabel()->text().startsWith(
      QStringLiteral("Manual Adjust: +3kg (")));
  EXPECT_EQ(logs->tiles()[0]->row()->subtitle(), QStringLiteral("Manual Adjust"));

  std::unique_ptr<QWidget> counted(pageAt("/progress/" + uuid.toRouteId() + "/logs?mode=count"));
  // Both adjustments changed the count, so both appear here, while the custom and time logs show
  // one each.
  EXPECT_EQ(qobject_cast<pages::ProgressLogsPage*>(counted.get())->tileCount(), 2);
  // No mode, or one that is not known, is time.
  std::unique_ptr<QWidget> timed(pageAt("/progress/" + uuid.toRouteId() + "/logs?mode=days"));
  auto* timedLogs = qobject_cast<pages::ProgressLogsPage*>(timed.get());
  ASSERT_EQ(timedLogs->tileCount(), 1);
  EXPECT_TRUE(timedLogs->tiles()[0]->row()->titleLabel()->text().startsWith(
      QStringLiteral("Task Linked: +5m (")));
}

// Checks the log with entries and the log without any, because the message of the empty one is a
// separate text that needs its own plate.
TEST_F(ProgressRoutesTest, OverABackgroundImageEveryTextOfTheChangeLogLiesOnAPlate) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  dao().adjustProgressAccount(uuid, {}, 1, model::ProgressLogReason::manualAdjust, 3);
  dao().adjustProgressAccount(uuid, {}, 1, model::ProgressLogReason::manualAdjust, -1);
  std::unique_ptr<QWidget> page(pageAt("/progress/" + uuid.toRouteId() + "/logs?mode=count"));
  ASSERT_NE(page, nullptr);
  page->resize(600, 400);
  page->show();
  // Lets the shown page lay itself out and paint before its texts are examined.
  QApplication::processEvents();
  // The helper names the texts lying directly on the image, so an empty list is the pass, and a
  // failure prints the offending texts.
  EXPECT_EQ(test::textsOnTheImage(*page), std::vector<std::string>());

  // And the line a log without entries shows.
  const model::UuidBytes empty = addAccount("Sit-ups");
  std::unique_ptr<QWidget> none(pageAt("/progress/" + empty.toRouteId() + "/logs?mode=count"));
  none->resize(600, 400);
  none->show();
  QApplication::processEvents();
  EXPECT_EQ(test::textsOnTheImage(*none), std::vector<std::string>());
}

// Escape must reach the page from the back button, the scroll area and a log row alike, so none of
// them may swallow it.
TEST_F(ProgressRoutesTest, EscapeLeavesTheChangeLogWhereverTheFocusIs) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  dao().adjustProgressAccount(uuid, {}, 1, model::ProgressLogReason::manualAdjust, 3);
  const std::string location = "/progress/" + uuid.toRouteId() + "/logs?mode=count";
  fixture.router.go("/progress");
  fixture.context.isRoot = false;
  std::unique_ptr<QWidget> page(pageAt(location));
  ASSERT_NE(qobject_cast<pages::ProgressLogsPage*>(page.get()), nullptr);
  page->resize(1150, 750);
  page->show();
  fixture.settle();
  for (const char* name : {"pageBackButton", "progressLogsScroll", "progressLogTileRow"}) {
    SCOPED_TRACE(name);
    auto* target = page->findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(target, nullptr);
    // Each round ends with Escape going back, so the location is pushed again; otherwise the next
    // Escape would have nothing to leave.
    fixture.router.push(location);
    target->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(fixture.router.location(), "/progress");
  }
  // Escape with a modifier is someone else's key.
  fixture.router.push(location);
  // The log is on top again, so an unchanged location shows that Shift+Escape was ignored.
  QTest::keyClick(page.get(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(fixture.router.location(), location);
}

// The location has no mode here, which also exercises the fallback to time.
TEST_F(ProgressRoutesTest, AnAccountWithoutEntriesSaysSo) {
  const model::UuidBytes uuid = addAccount("Empty");
  std::unique_ptr<QWidget> page(pageAt("/progress/" + uuid.toRouteId() + "/logs"));
  auto* logs = qobject_cast<pages::ProgressLogsPage*>(page.get());
  ASSERT_NE(logs, nullptr);
  EXPECT_EQ(logs->tileCount(), 0);
  EXPECT_EQ(logs->messageLabel()->text().toStdString(), "No change logs");
}

TEST_F(ProgressRoutesTest, TheListAndEditorRoutesMakeTheirPages) {
  const model::UuidBytes uuid = addAccount("Push-ups");
  std::unique_ptr<QWidget> list(pageAt("/progress"));
  EXPECT_NE(qobject_cast<pages::ProgressAccountsPage*>(list.get()), nullptr);
  // The editor is made from the id in the location alone, so the name in its field shows that the
  // route loaded the right account.
  std::unique_ptr<QWidget> editor(pageAt(pages::routes::progressEditLocation(uuid)));
  auto* typed = qobject_cast<pages::ProgressAccountEditor*>(editor.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->nameField()->text().toStdString(), "Push-ups");
}

}  // namespace
}  // namespace qm::test
