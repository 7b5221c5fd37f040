/*
 * Runs a DayTaskList on the page fixture's database, providers and hand-driven scheduler, and
 * compares its rows with what is stored. Tests first store tasks, plans, filters and the chosen
 * day, then call makeList, because the list's first load reads them. Input goes in as mouse, key
 * and wheel events on the view or as calls on the list. Each write comes back to the rows
 * asynchronously, so f.settle() has to run between an action and its check. Questions about
 * another day and opened items end up in the fixture's asked and opened lists.
 */
#include "pages/tasks/daytasklist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/dayselection.h"
#include "engine/providers.h"
#include "engine/tasklistsource.h"
#include "model/searchmodel.h"
#include "pages/common/filterbanner.h"
#include "pages/common/listheader.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/taskrowdelegate.h"
#include "tests/pages/common/dayfixture.h"
#include "tests/pages/common/overimage.h"

namespace qm::pages {
namespace {

using test::day::clockTime;
using test::day::DayPageFixture;
using test::day::monday;

// A day task list of the fixture's container in the host widget, shown at the window's size.
struct DayTaskListTest : testing::Test {
  // GoogleTest builds the fixture without arguments, so the tests here run in English and compare
  // with English texts. A derived fixture can pass another locale.
  explicit DayTaskListTest(std::string_view locale = "en") : f(locale) {}

  // Builds and shows the list at the host's size before start() runs the first load, so a scroll
  // position set by that load is worked out against the real viewport. On return the load has
  // settled and the rows can be read. The two callbacks only record: a date as its key, such as
  // "2026-12-15", and an item as its content.
  DayTaskList& makeList(bool selectionMode = false) {
    DayTaskList::Input input{
        .selectionMode = selectionMode,
        .askViewDate =
            [this](const model::DateTime& date) { asked.push_back(model::dateKey(date)); },
        .openItem = [this](const model::TaskWrapper& item) { opened.push_back(item.content()); }};
    // The host is the parent and owns the list; the member is a plain pointer to it. A test that
    // calls makeList twice has to delete the first list itself, or both would live in the host.
    list = new DayTaskList(f.pageContext(), f.container, std::move(input), &f.host);
    list->resize(f.host.size());
    f.host.show();
    list->show();
    list->start();
    f.settle();
    return *list;
  }

  // Leaves out the rows that are no tasks, such as the filter banner and the footer, so the result
  // can be compared with storedOrder() directly.
  std::vector<std::string> rowTitles() const {
    std::vector<std::string> titles;
    const DayListModel& model = *list->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      if (model.rowAt(row).kind == engine::DayListRowKind::task) {
        titles.push_back(model.rowAt(row).title.toStdString());
      }
    }
    return titles;
  }

  // Reads the day through a new DAO and not through the list. A row that moved on the screen
  // without being saved would therefore show up as a difference between this and rowTitles().
  std::vector<std::string> storedOrder() {
    std::vector<std::string> contents;
    for (const auto& item : data::GlobalOrdersDao(*f.database).loadTasksOfDate(monday(), {})) {
      contents.push_back(item.content());
    }
    return contents;
  }

  // Gives a point in viewport coordinates, centred across the row and a share of its height down
  // from the top. For a row 88 high, 0.75 is 66 pixels down, in the lower half, which means a drop
  // after the row.
  QPoint rowPoint(int row, double fraction = 0.5) const {
    const QRect rect = list->view()->visualRect(list->model()->index(row));
    return {rect.center().x(), rect.top() + static_cast<int>(rect.height() * fraction)};
  }

  // Builds the event as Qt would: a move names no button of its own but lists those held, and a
  // release no longer lists the button that went up. sendEvent delivers it at once, so the view
  // has handled it when this returns.
  void sendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QWidget* viewport = list->view()->viewport();
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }

  // The short move of 20 pixels comes first so that the view can tell a drag from a click before
  // the pointer jumps to the target. The press at 0.3 keeps to the upper part of the row. settle()
  // then lets the new order be stored and come back.
  void drag(int fromRow, const QPoint& to) {
    const QPoint start = rowPoint(fromRow, 0.3);
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
    sendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    f.settle();
  }

  // Sends the key to the view itself, even while a menu is open, so keys meant for a menu have to
  // go to the menu with QTest::keyClick and a settle() of their own.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(list->view(), static_cast<Qt::Key>(key), modifiers);
    f.settle();
  }

  // The row keys act on the view's current index, so this has to run before press(). Rows can
  // shift after a write, which is why callers look the row up again by uuid.
  void makeCurrent(int row) {
    list->view()->setFocus();
    list->view()->setCurrentIndex(list->model()->index(row));
  }

  DayPageFixture f;
  DayTaskList* list = nullptr;
  std::vector<std::string> asked;
  std::vector<std::string> opened;
};

// The tasks are added against their order: seq 1024 comes before 2048 whichever was stored first,
// and the task of the next day stays out despite its seq of 1. The list is built by hand because
// makeList would already have started it.
TEST_F(DayTaskListTest, ShowsTheDaysTasksInTheirOrderAfterItsFirstLoad) {
  f.addTask({.content = "second", .seq = 2048});
  f.addTask({.content = "first", .seq = 1024});
  f.addTask({.content = "another day", .date = monday().plusDays(1), .seq = 1});
  DayTaskList::Input input;
  list = new DayTaskList(f.pageContext(), f.container, input, &f.host);
  EXPECT_FALSE(list->isStarted()) << "no query before the list is first drawn";
  // A list not yet started counts as loading, so nothing can take its empty rows for a day without
  // tasks.
  EXPECT_TRUE(list->isLoading());
  list->start();
  f.settle();
  EXPECT_FALSE(list->isLoading());
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"first", "second"}));
  ASSERT_NE(list->footer(), nullptr);
  EXPECT_EQ(list->footer()->titleLabel()->text(), QStringLiteral("2 Task"));
}

TEST_F(DayTaskListTest, TheToggleAndSpaceTickATaskAndTickItBack) {
  const model::UuidBytes uuid = f.addTask({.content = "tick me", .seq = 1024});
  makeList();
  const int row = list->model()->rowOfItem(uuid);
  // Uses the delegate's own geometry on the row's rectangle in the view, so the click lands on the
  // toggle wherever the layout puts it.
  const TaskRowGeometry shown = TaskRowDelegate::geometry(
      list->view()->visualRect(list->model()->index(row)), list->model()->rowAt(row), false);
  sendMouse(QEvent::MouseButtonPress, shown.toggle.center(), Qt::LeftButton);
  sendMouse(QEvent::MouseButtonRelease, shown.toggle.center(), Qt::NoButton);
  f.settle();
  EXPECT_TRUE(f.storedTask(uuid)->done);
  EXPECT_TRUE(list->model()->index(row).data(DayListModel::DoneRole).toBool());

  makeCurrent(list->model()->rowOfItem(uuid));
  press(Qt::Key_Space);
  EXPECT_FALSE(f.storedTask(uuid)->done);
  EXPECT_TRUE(opened.empty()) << "the toggle does not open the task";
}

TEST_F(DayTaskListTest, AClickOnTheCardOrEnterOpensTheTask) {
  const model::UuidBytes uuid = f.addTask({.content = "open me", .seq = 1024});
  makeList();
  const int row = list->model()->rowOfItem(uuid);
  const TaskRowGeometry shown = TaskRowDelegate::geometry(
      list->view()->visualRect(list->model()->index(row)), list->model()->rowAt(row), false);
  // The click and the Enter key each open the task once, hence the same title twice in the list
  // below.
  sendMouse(QEvent::MouseButtonPress, shown.title.center(), Qt::LeftButton);
  sendMouse(QEvent::MouseButtonRelease, shown.title.center(), Qt::NoButton);
  makeCurrent(row);
  press(Qt::Key_Return);
  EXPECT_EQ(opened, (std::vector<std::string>{"open me", "open me"}));
}

TEST_F(DayTaskListTest, AStoredReminderShowsItsClockOnlyWhileNotificationsReachTheDesktop) {
  model::Task task;
  task.content = "call";
  task.date = monday();
  task.startTime = model::DateTime::local(2026, 12, 14, 18);
  task.seq = 1024;
  task.notificationId = 7;
  const model::UuidBytes uuid = data::IndependentTasksDao(*f.database).insertTask(task);
  for (const bool available : {true, false}) {
    f.reminders->available = available;
    // Deleting null does nothing, which covers the first pass. On the second, the old list takes
    // itself out of the host as it goes, and makeList puts the new one in its place.
    delete list;
    makeList();
    const int row = list->model()->rowOfItem(uuid);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->model()->rowAt(row).state.reminderClock, available) << available;
  }
}

TEST_F(DayTaskListTest, TheKeyboardLeavesAListWithoutTaskRowsForAControlThatShowsIt) {
  const model::UuidBytes only = f.addTask({.content = "only", .seq = 1024});
  makeList();
  // A widget reports focus only while its window is active, so without this the focus checks would
  // fail whatever the list does.
  f.host.activateWindow();
  makeCurrent(list->model()->rowOfItem(only));
  ASSERT_TRUE(list->view()->hasFocus());
  // The last row goes: no ring could be drawn on the list, so the keyboard moves on.
  press(Qt::Key_Delete);
  // Delete in a live list sets the deleted flag and keeps the stored row, so the task can still be
  // read here.
  EXPECT_TRUE(f.storedTask(only)->deleted);
  EXPECT_FALSE(list->view()->hasFocus());
  // Which control takes the keyboard is left open; it has to exist and be visible, so that a focus
  // ring can be seen somewhere.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(focused->isVisible());
  // Tab coming back to the empty list passes it too.
  list->view()->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(list->view()->hasFocus());
}

TEST_F(DayTaskListTest, DeleteSendsALiveTaskToTheTrashAndTheMenuCopiesIt) {
  const model::UuidBytes keep = f.addTask({.content = "keep", .seq = 1024});
  const model::UuidBytes drop = f.addTask({.content = "drop", .seq = 2048});
  makeList();
  makeCurrent(list->model()->rowOfItem(drop));
  press(Qt::Key_Delete);
  EXPECT_TRUE(f.storedTask(drop)->deleted);
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"keep"}));

  list->showContextMenu(list->model()->rowOfItem(keep), QPoint(10, 10));
  QMenu* menu = list->contextMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (QAction* action : menu->actions()) {
    entries.push_back(action->text().toStdString());
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"Copy", "Delete"}));
  // The first entry is Copy. The clone goes to the end of the day with "Clone - " before its
  // title, and the original stays as it was.
  menu->actions().front()->trigger();
  f.settle();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"keep", "Clone - keep"}));
}

// ---- The keyboard on the rows: the Menu key's menu, and the row after a delete ----------------

struct DayListKeysTest : DayTaskListTest {
  // An ASSERT returns from the function it stands in, so this has to be void, and a failure here
  // marks the test as failed but does not stop the caller.
  void activate() {
    f.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
  }
  // Without a current row this gives "(none)" instead of asking the model for row -1, so a lost
  // current row reads clearly in a failed comparison.
  std::string currentTitle() const {
    const QModelIndex current = list->view()->currentIndex();
    return current.isValid() ? list->model()->rowAt(current.row()).title.toStdString()
                             : std::string("(none)");
  }
};

struct MenuKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  friend void PrintTo(const MenuKey& c, std::ostream* out) { *out << c.name; }
};

class DayListMenuKey : public DayListKeysTest, public testing::WithParamInterface<MenuKey> {};

TEST_P(DayListMenuKey, OpensTheRowsMenuOnItsFirstEntryAndEnterChoosesIt) {
  f.addTask({.content = "first", .seq = 1024});
  const model::UuidBytes walk = f.addTask({.content = "walk", .seq = 2048});
  makeList();
  activate();
  makeCurrent(list->model()->rowOfItem(walk));
  press(GetParam().key, GetParam().modifiers);
  QMenu* menu = list->contextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->activeAction(), menu->actions().at(0)) << "Copy is current from the start";
  // Return goes to the menu without a Down before it. That works only because the first entry is
  // active from the start, which the check above makes sure of.
  QTest::keyClick(menu, Qt::Key_Return);
  f.settle();
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"first", "walk", "Clone - walk"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, DayListMenuKey,
                         testing::Values(MenuKey{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                         MenuKey{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const testing::TestParamInfo<MenuKey>& param) {
                           return std::string(param.param.name);
                         });

struct AfterDelete {
  const char* name;
  // Of the rows "a", "b" and "c".
  int deleted;
  // Delete from the row's menu (Menu, Down, Return) instead of the Delete key.
  bool byMenu;
  // The rows are in the trash, and the delete purges.
  bool trash;
  // The title currentTitle() must give after the delete: the row that moved up into the gap, or
  // the one before it if the last row went.
  const char* current;
};

std::ostream& operator<<(std::ostream& out, const AfterDelete& c) {
  return out << c.name;
}

class DayListAfterDelete : public DayListKeysTest,
                           public testing::WithParamInterface<AfterDelete> {};

// From a, b and c, deleting index 1 leaves a and c with c current; deleting index 2 leaves a and b
// with b current. The focus check matters too, since a menu or a dialog has taken the keyboard in
// between in some of the cases.
TEST_P(DayListAfterDelete, TheNextRowTakesTheKeyboardOrThePreviousOneAtTheEnd) {
  const AfterDelete& c = GetParam();
  if (c.trash) {
    // Without includeDeleted the trashed tasks would not be rows at all, so the filter has to be
    // in place for the list to have anything to delete.
    f.container.notifier(engine::filterProvider).set(model::SearchModel{.includeDeleted = true});
  }
  std::vector<model::UuidBytes> rows;
  std::int64_t seq = 0;
  for (const char* content : {"a", "b", "c"}) {
    // The inner assignment raises seq before it is used, giving 1024, 2048 and 3072, so the rows
    // stand in the order of the vector and c.deleted can index both.
    rows.push_back(f.addTask({.content = content, .seq = seq += 1024, .deleted = c.trash}));
  }
  makeList();
  activate();
  makeCurrent(list->model()->rowOfItem(rows[static_cast<std::size_t>(c.deleted)]));
  if (c.trash) {
    // The answer is queued before the key press, since the purge asks its question while the press
    // is being handled. The value "true" belongs to the button that purges.
    f.dialogs.queue(pages::ScriptedDialogPresenter::Scripted::button("true"));
  }
  if (c.byMenu) {
    press(Qt::Key_Menu);
    QMenu* menu = list->contextMenu();
    ASSERT_NE(menu, nullptr);
    // Copy is active when the menu opens, so one Down reaches Delete. The check on the text stops
    // the test before Return could trigger a different entry.
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction()->text(), QStringLiteral("Delete"));
    QTest::keyClick(menu, Qt::Key_Return);
    f.settle();
  } else {
    press(Qt::Key_Delete);
  }
  EXPECT_EQ(rowTitles().size(), 2U) << "the row went";
  EXPECT_EQ(currentTitle(), c.current);
  EXPECT_TRUE(list->view()->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DayListAfterDelete,
    testing::Values(AfterDelete{"TheMiddleRow", 1, false, false, "c"},
                    AfterDelete{"TheLastRow", 2, false, false, "b"},
                    AfterDelete{"TheFirstRow", 0, false, false, "b"},
                    AfterDelete{"FromTheRowsMenu", 1, true, false, "c"},
                    AfterDelete{"PurgedFromTheTrash", 1, false, true, "c"},
                    AfterDelete{"TheLastRowPurgedFromTheTrash", 2, false, true, "b"}),
    [](const testing::TestParamInfo<AfterDelete>& param) { return std::string(param.param.name); });

TEST_F(DayTaskListTest, ATrashedTaskIsRestoredOrDeletedForEverFromItsMenu) {
  f.container.notifier(engine::filterProvider).set(model::SearchModel{.includeDeleted = true});
  const model::UuidBytes gone = f.addTask({.content = "gone", .seq = 1024, .deleted = true});
  makeList();
  const int row = list->model()->rowOfItem(gone);
  ASSERT_GE(row, 0);
  EXPECT_TRUE(list->model()->rowAt(row).state.struckThrough);
  list->showContextMenu(row, QPoint(10, 10));
  ASSERT_NE(list->contextMenu(), nullptr);
  ASSERT_EQ(list->contextMenu()->actions().size(), 2);
  EXPECT_EQ(list->contextMenu()->actions().at(0)->text(), QStringLiteral("Del Forever"));
  // The second entry restores the task: its deleted flag is cleared. No dialog answer is queued,
  // as restoring is expected to ask nothing.
  list->contextMenu()->actions().at(1)->trigger();
  f.settle();
  EXPECT_FALSE(f.storedTask(gone)->deleted);
}

// One key press is an easy accident: Delete on a task in the trash asks before it purges.
TEST_F(DayTaskListTest, DeleteOnATaskInTheTrashAsksBeforePurgingIt) {
  struct PurgeAnswer {
    const char* name;
    pages::ScriptedDialogPresenter::Scripted answer;
    bool purged;
  };
  const PurgeAnswer cases[] = {
      {"Escape keeps it", pages::ScriptedDialogPresenter::Scripted::dismiss(), false},
      {"Cancel keeps it", pages::ScriptedDialogPresenter::Scripted::button("false"), false},
      {"Del Forever purges it", pages::ScriptedDialogPresenter::Scripted::button("true"), true},
  };
  f.container.notifier(engine::filterProvider).set(model::SearchModel{.includeDeleted = true});
  // The list is made once while it is still empty. Each case then adds its task to the running
  // list, and settle() lets the row arrive before it is looked up.
  makeList();
  std::int64_t seq = 1024;
  for (const PurgeAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    const model::UuidBytes gone =
        f.addTask({.content = "gone", .seq = seq += 1024, .deleted = true});
    f.settle();
    // The tasks kept by the first two cases stay in the list and all carry the same title, so the
    // row has to be found by uuid.
    const int row = list->model()->rowOfItem(gone);
    ASSERT_GE(row, 0);
    makeCurrent(row);
    const std::size_t questionsBefore = f.dialogs.records().size();
    f.dialogs.queue(c.answer);
    press(Qt::Key_Delete);
    f.settle();
    // The count must rise by exactly one: the key press asks once, and it does ask even when the
    // answer is to keep the task.
    ASSERT_EQ(f.dialogs.records().size(), questionsBefore + 1);
    const auto& question = f.dialogs.records().back();
    EXPECT_EQ(question.title, "Del Forever");
    EXPECT_EQ(question.message, "gone");
    ASSERT_EQ(question.buttons.size(), 2U);
    EXPECT_EQ(question.buttons[0].label, "Cancel");
    EXPECT_EQ(question.buttons[1].label, "Del Forever");
    // A purge removes the stored row altogether, unlike the first delete, which merely flags it.
    // The optional is empty only in that case.
    EXPECT_EQ(f.storedTask(gone).has_value(), !c.purged);
  }
}

TEST_F(DayTaskListTest, DraggingARowDownStoresTheNewOrder) {
  f.addTask({.content = "a", .seq = 1024});
  f.addTask({.content = "b", .seq = 2048});
  f.addTask({.content = "c", .seq = 3072});
  makeList();
  // Dropped on the lower half of c: after it.
  drag(list->model()->rowOfItem(list->model()->layout().listItems[0].uuid()), rowPoint(2, 0.75));
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_FALSE(list->view()->isDragging());
}

TEST_F(DayTaskListTest, EscapeCancelsADragInProgressAndNothingIsStored) {
  f.addTask({.content = "a", .seq = 1024});
  f.addTask({.content = "b", .seq = 2048});
  f.addTask({.content = "c", .seq = 3072});
  makeList();
  // Start and target are worked out once. They stay valid for the second drag because a cancelled
  // drag leaves the rows where they were.
  const QPoint start =
      rowPoint(list->model()->rowOfItem(list->model()->layout().listItems[0].uuid()), 0.3);
  const QPoint target = rowPoint(2, 0.75);
  sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
  sendMouse(QEvent::MouseMove, target, Qt::LeftButton);
  ASSERT_TRUE(list->view()->isDragging());
  // Escape reaches the view only if it has the keyboard, and nothing here sets the focus by hand:
  // the mouse press has to have brought it.
  ASSERT_EQ(QApplication::focusWidget(), list->view());
  QTest::keyClick(list->view(), Qt::Key_Escape);
  // Moves after the Escape and the release go nowhere.
  sendMouse(QEvent::MouseMove, target + QPoint(0, 10), Qt::LeftButton);
  sendMouse(QEvent::MouseButtonRelease, target, Qt::NoButton);
  f.settle();
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(list->view()->isDragging());
  // The next drag drops as ever.
  drag(list->model()->rowOfItem(list->model()->layout().listItems[0].uuid()), target);
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(DayTaskListTest, ARowHeldNearAnEdgeAboveTheReservedBottomScrollsOnATimer) {
  for (int i = 0; i < 40; ++i) {
    f.addTask({.content = "task " + std::to_string(i), .seq = (i + 1) * 1024});
  }
  // Marks the first view as done already, so no opening jump moves the list and the scroll bar
  // starts from 0.
  f.container.notifier(engine::isFirstViewMyDayProvider).set(false);
  makeList();
  // As the add-task bar's room on My Day: the edge lies above it.
  list->view()->reserveBottom(100);
  f.settle();
  QScrollBar* bar = list->view()->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  const int height = list->view()->viewport()->height();
  const QPoint start = rowPoint(1, 0.3);
  sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
  EXPECT_EQ(bar->value(), 0) << "away from the edges nothing scrolls";
  // Four pixels above the viewport's bottom is well inside the 100 reserved ones, so a pointer
  // beyond the edge must scroll as well, not just one close to it.
  sendMouse(QEvent::MouseMove, QPoint(start.x(), height - 4), Qt::LeftButton);
  // The pointer is held still from here on: the scrolling goes on by itself.
  f.scheduler.advance(16);
  const int firstTick = bar->value();
  EXPECT_GT(firstTick, 0);
  f.scheduler.advance(50 * 16);
  // 20 * firstTick / 2 is ten times the first step. After fifty more ticks of 16 ms the bar has to
  // be past that, which a single scroll could not reach.
  EXPECT_GT(bar->value(), 20 * firstTick / 2) << "a tick after another";
  EXPECT_GE(bar->value(), 1000);
  // Back in the middle it stops; at the top edge it scrolls back.
  sendMouse(QEvent::MouseMove, QPoint(start.x(), height / 2), Qt::LeftButton);
  const int held = bar->value();
  f.scheduler.advance(10 * 16);
  EXPECT_EQ(bar->value(), held);
  sendMouse(QEvent::MouseMove, QPoint(start.x(), 2), Qt::LeftButton);
  f.scheduler.advance(10 * 16);
  EXPECT_LT(bar->value(), held);
  // Dropped where it is let go, among the rows scrolled into sight.
  const QPoint drop(start.x(), height / 2);
  sendMouse(QEvent::MouseMove, drop, Qt::LeftButton);
  // Read before the release, because the drop changes the rows. dropRowAt names the row the
  // dragged one will be put in front of, and its title is then looked up in the stored order.
  const std::string next = list->model()->rowAt(list->view()->dropRowAt(drop)).title.toStdString();
  sendMouse(QEvent::MouseButtonRelease, drop, Qt::NoButton);
  f.settle();
  EXPECT_EQ(f.scheduler.advance(10 * 16), 0) << "the release stops the scrolling";
  const std::vector<std::string> order = storedOrder();
  ASSERT_EQ(order.size(), 40U);
  const auto at = std::find(order.begin(), order.end(), next);
  // The dragged task must stand before this one, so it cannot be the first; the check also keeps
  // the at - 1 below inside the vector.
  ASSERT_NE(at, order.begin());
  EXPECT_EQ(*(at - 1), "task 1") << "right before " << next;
  // "task 1" began at index 1. Finding something else there shows that the row really left its old
  // place.
  EXPECT_NE(order[1], "task 1");
}

// The keys that reach a widget from its children, the modifier keys' own presses aside.
struct KeyCatcher : QObject {
  // Installed on the host, this sees the keys that the view ignored and Qt passed up to its
  // parent. Ctrl's own press is left out because keyClick sends it ahead of the combined key.
  // Returning the base result lets the event go on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control) {
      keys.push_back(static_cast<QKeyEvent*>(event)->key());
    }
    return QObject::eventFilter(watched, event);
  }
  std::vector<int> keys;
};

TEST_F(DayTaskListTest, PageKeysOfAListAsHighAsItsRowsGoToThePageAroundIt) {
  for (int i = 0; i < 5; ++i) {
    f.addTask({.content = "found " + std::to_string(i), .seq = (i + 1) * 1024});
  }
  list = new DayTaskList(f.pageContext(), f.container, {}, &f.host);
  // Switches the list to items handed in from outside, so start() is not called and no query of
  // its own is needed. This comes before setGivenItems, which supplies the rows.
  list->listGivenItems();
  list->setGivenItems(data::GlobalOrdersDao(*f.database).loadTasksOfDate(monday(), {}));
  f.host.show();
  list->show();
  f.settle();
  KeyCatcher catcher;
  f.host.installEventFilter(&catcher);
  // With five rows the view has nothing to page through. Both keys must come out at the host,
  // where a surrounding page could scroll by them.
  list->view()->setFocus();
  QTest::keyClick(list->view(), Qt::Key_PageDown);
  QTest::keyClick(list->view(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(catcher.keys, (std::vector<int>{Qt::Key_PageDown, Qt::Key_PageUp}));
}

TEST_F(DayTaskListTest, CtrlUpAndDownMoveTheCurrentTaskOnePlace) {
  f.addTask({.content = "a", .seq = 1024});
  const model::UuidBytes b = f.addTask({.content = "b", .seq = 2048});
  f.addTask({.content = "c", .seq = 3072});
  makeList();
  makeCurrent(list->model()->rowOfItem(b));
  press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"a", "c", "b"}));
  makeCurrent(list->model()->rowOfItem(b));
  press(Qt::Key_Up, Qt::ControlModifier);
  // The second press has no makeCurrent before it: the current row has to follow the moved task.
  // From a, c, b the first Up gives a, b, c and the second b, a, c.
  press(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"b", "a", "c"}));
  // The first task goes no higher.
  makeCurrent(list->model()->rowOfItem(b));
  press(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(DayTaskListTest, WhileAFilterIsActiveTheFilterBannerShowsAndRowsDoNotMove) {
  f.addTask({.content = "report one", .seq = 1024});
  f.addTask({.content = "report two", .seq = 2048});
  f.container.notifier(engine::filterProvider).set(model::SearchModel{.keyword = "report"});
  makeList();
  EXPECT_NE(list->filterBanner(), nullptr);
  EXPECT_FALSE(list->model()->layout().reorderable);
  // With the filter banner at row 0 and the two tasks at rows 1 and 2, row 3 is the footer. In a
  // list that could be reordered, this drop would send the first task to the end. The Ctrl+Down
  // after it tries the same by key.
  drag(list->model()->rowOfItem(list->model()->layout().listItems[0].uuid()), rowPoint(3, 0.75));
  makeCurrent(list->model()->rowOfItem(list->model()->layout().listItems[0].uuid()));
  press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(storedOrder(), (std::vector<std::string>{"report one", "report two"}));
}

TEST_F(DayTaskListTest, TheArrowKeysSkipTheRowsThatAreNoTasks) {
  f.addTask({.content = "task a", .seq = 1024});
  f.addTask({.content = "task b", .seq = 2048});
  // The filter banner is the first row.
  f.container.notifier(engine::filterProvider).set(model::SearchModel{.keyword = "task"});
  makeList();
  list->view()->setFocus();
  // Clears the current row so that Down has to pick a first one. Row 0 is the filter banner, and
  // landing there would leave the keyboard on a row without a task.
  list->view()->setCurrentIndex(QModelIndex());
  press(Qt::Key_Down);
  const QModelIndex current = list->view()->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_EQ(list->model()->rowAt(current.row()).kind, engine::DayListRowKind::task);
  press(Qt::Key_End);
  EXPECT_EQ(list->model()->rowAt(list->view()->currentIndex().row()).title,
            QStringLiteral("task b"))
      << "not the footer";
}

TEST_F(DayTaskListTest, TheFirstLoadOfTodayJumpsPastItsLeadingDoneTasksOnce) {
  // Fourteen tasks, the first five done: all but the last eight are examined, so the fifth
  // (index 4) is the last done one found.
  for (int i = 0; i < 14; ++i) {
    f.addTask({.content = "task " + std::to_string(i), .done = i < 5, .seq = (i + 1) * 1024});
  }
  makeList();
  f.settle();
  // Rows are 88 high, so the four above index 4 take 352. Stopping 44 short of that, at 308,
  // leaves half a row of the earlier tasks in sight as a hint that there is more above.
  EXPECT_EQ(list->view()->verticalScrollBar()->value(), 4 * 88 - 44);
  // The jump uses up the flag, which is why the later stream update does not scroll again.
  EXPECT_FALSE(f.container.read(engine::isFirstViewMyDayProvider));

  // Stream updates leave a hand-made scroll alone.
  list->view()->verticalScrollBar()->setValue(0);
  // A seq of 20000 lies beyond the last task's 14 * 1024 = 14336, so the new row goes to the end
  // and cannot shift the rows at the top.
  f.addTask({.content = "late", .seq = 20000});
  f.settle();
  EXPECT_EQ(list->view()->verticalScrollBar()->value(), 0);

  // Choosing the same day again jumps again.
  engine::chooseDay(f.container, monday());
  f.settle();
  EXPECT_EQ(list->view()->verticalScrollBar()->value(), 4 * 88 - 44);
}

TEST_F(DayTaskListTest, APastDayOpensAtItsEndAndAFutureDayKeepsTheFlag) {
  const model::DateTime past = monday().plusDays(-3);
  for (int i = 0; i < 12; ++i) {
    f.addTask({.content = "old " + std::to_string(i), .date = past, .seq = (i + 1) * 1024});
  }
  engine::chooseDay(f.container, past);
  makeList();
  f.settle();
  QScrollBar* bar = list->view()->verticalScrollBar();
  // Twelve rows must overflow the viewport, or a bar at 0 would also be at its maximum and the
  // next check would prove nothing.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(f.container.read(engine::isFirstViewMyDayProvider));

  engine::chooseDay(f.container, monday().plusDays(5));
  f.settle();
  // A future day has no opening jump, so the flag raised by chooseDay is still set after the load
  // and is left for the next day viewed.
  EXPECT_TRUE(f.container.read(engine::isFirstViewMyDayProvider));
}

TEST_F(DayTaskListTest, TheFooterOffersTodaysGenerationAndTheNextDay) {
  // Before the day start the load generates nothing; the link forces the day's run.
  f.store->setString("settings_day_start_time", "23:00");
  // The plan is needed for the offer: without any plan the footer would explain how to add one
  // instead of showing the link.
  f.addDailyPlan("resting", std::nullopt, 1000, true);
  makeList();
  ListHeader* footer = list->footer();
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->titleLabel()->text(), QStringLiteral("No tasks for today"));
  EXPECT_EQ(footer->generationLine(), engine::GenerationLine::generateToday);
  EXPECT_EQ(footer->generationLink()->text(), QStringLiteral("Generate today's tasks from plans"));
  EXPECT_FALSE(footer->hintLabel()->isHidden());
  EXPECT_EQ(footer->hintLabel()->text(),
            QStringLiteral("Today's tasks come from your plans after 23:00, the day start time"));
  // The run creates no task here, yet the offer goes away: a run that has happened is not offered
  // a second time.
  footer->runGeneration();
  f.settle();
  EXPECT_EQ(list->footer()->generationLine(), engine::GenerationLine::none);
  EXPECT_EQ(list->footer()->hintLabel()->text(),
            QStringLiteral("Press Ctrl+N or the add-task bar below to add a task"))
      << "the day is still empty: the advice takes the day start's place";
  footer->askNextDay();
  // The day shown is 2026-12-14, so the question is about the 15th. The footer asks through the
  // callback and does not change the day itself.
  EXPECT_EQ(asked, (std::vector<std::string>{"2026-12-15"}));
}

TEST_F(DayTaskListTest, TheFootersRowGrowsWithTheGenerationLineItShowsLate) {
  makeList();
  ListHeader* footer = list->footer();
  ASSERT_NE(footer, nullptr);
  ASSERT_NE(footer->generationLine(), engine::GenerationLine::none);
  const QModelIndex row =
      list->model()->index(list->model()->rowOfKind(engine::DayListRowKind::footer));
  // The line was not known when the row was first laid out; nothing of the column is cut off.
  EXPECT_GE(list->view()->visualRect(row).height(), footer->sizeHint().height());
  const auto* plate = footer->findChild<QWidget*>(QStringLiteral("listHeaderPlate"));
  ASSERT_NE(plate, nullptr);
  // The button's rectangle is relative to its own parent, so it is mapped to the plate before
  // asking whether the plate contains it.
  const QRect next(footer->nextDayButton()->mapTo(plate, QPoint(0, 0)),
                   footer->nextDayButton()->size());
  EXPECT_TRUE(plate->rect().contains(next));
  // Over a background image the footer's texts and buttons lie on its plate.
  EXPECT_EQ(test::textsOnTheImage(*footer), std::vector<std::string>());
}

TEST_F(DayTaskListTest, TheFooterRowFollowsTheLinesThatComeLater) {
  // A task, so that no advice fills the line already.
  f.addTask({.content = "walk"});
  makeList();
  ListHeader* footer = list->footer();
  ASSERT_NE(footer, nullptr);
  const QModelIndex row =
      list->model()->index(list->model()->rowOfKind(engine::DayListRowKind::footer));
  // The height is taken before the new hint. The footer must first want more than this, which
  // shows that the hint really needed room, and then the row must have grown with it.
  const int before = list->view()->visualRect(row).height();
  footer->setHint("A line that was not there when the row was made");
  f.settle();
  EXPECT_GT(footer->sizeHint().height(), before);
  EXPECT_GE(list->view()->visualRect(row).height(), footer->sizeHint().height());
}

TEST_F(DayTaskListTest, WithoutPlansTheFooterSaysHowToAddOneInsteadOfOfferingGeneration) {
  for (const int days : {0, 10}) {
    SCOPED_TRACE(days);
    // Clears the member before the old list is destroyed, so it never points at a dead widget
    // while the next day is being chosen.
    delete std::exchange(list, nullptr);
    engine::chooseDay(f.container, monday().plusDays(days));
    makeList();
    ListHeader* footer = list->footer();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->generationLine(), engine::GenerationLine::noPlans);
    EXPECT_TRUE(footer->generationLink()->isHidden());
    EXPECT_FALSE(footer->generationText()->isHidden());
    EXPECT_EQ(footer->generationText()->text(),
              QStringLiteral("No plans yet: add one in My Plans with the + button or Ctrl+N"));
    EXPECT_EQ(footer->hintLabel()->text(),
              QStringLiteral("Press Ctrl+N or the add-task bar below to add a task"))
        << "the key adds a task here";
  }
  // A plan stored meanwhile brings the offer back.
  f.addDailyPlan("resting", std::nullopt, 1000, true);
  f.settle();
  // The last pass left the list ten days ahead, so the plan brings back the offer of a future day
  // and not the one for generating today's tasks.
  EXPECT_EQ(list->footer()->generationLine(), engine::GenerationLine::viewPlanned);
}

TEST_F(DayTaskListTest, AFutureDayWithoutPreviewsOffersThemUntilARunMadeNone) {
  f.addDailyPlan("resting", std::nullopt, 1000, true);
  engine::chooseDay(f.container, monday().plusDays(10));
  makeList();
  ListHeader* footer = list->footer();
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->generationLine(), engine::GenerationLine::viewPlanned);
  EXPECT_EQ(footer->generationLink()->text(), QStringLiteral("View planned tasks for this day"));
  footer->runGeneration();
  f.settle();
  // No plan fires: the line says so instead of offering the link again.
  EXPECT_EQ(list->footer()->generationLine(), engine::GenerationLine::noTasksGenerated);
  EXPECT_EQ(list->footer()->generationText()->text(), QStringLiteral("No tasks generated"));
}

TEST_F(DayTaskListTest, TheWheelPulledAtTheTopAsksAboutThePreviousCalendarDay) {
  f.addTask({.content = "a", .seq = 1024});
  makeList();
  // A delta of 120 is one notch of an ordinary wheel, turned away from the user. The list is
  // already at its top, so it cannot scroll and the turn counts as a pull.
  QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  for (int i = 0; i < 3; ++i) {
    QApplication::sendEvent(list->view()->viewport(), &wheel);
  }
  // Three notches in a row give one question, not three, and it is about the day before
  // 2026-12-14.
  EXPECT_EQ(asked, (std::vector<std::string>{"2026-12-13"}));
}

// Runs eight writes one after another on the same list, each starting from what the last one left.
// After each, the rows updated step by step are compared with a new model filled from the
// database, so a row that missed a change is caught at the write that caused it.
TEST_F(DayTaskListTest, AfterEveryWriteTheRowsAreWhatAFreshLoadOfTheDayShows) {
  const model::UuidBytes parent = f.addTask({.content = "parent", .seq = 1024});
  f.addTask({.content = "child", .seq = 1100, .parent = parent});
  const model::UuidBytes timed =
      f.addTask({.content = "timed", .seq = 2048, .start = clockTime(9, 30)});
  const model::UuidBytes plain = f.addTask({.content = "plain", .seq = 3072});
  f.addTask({.content = "last", .seq = 4096});
  makeList();
  // Looks the row up when the write runs. A row number taken at the start would be wrong after the
  // first move or delete.
  const auto rowOf = [this](const model::UuidBytes& uuid) {
    return list->model()->rowOfItem(uuid);
  };
  // Changes the stored task behind the list's back, so the new title can reach the rows only
  // through the database's updates.
  const auto retitle = [this](const model::UuidBytes& uuid, const std::string& content) {
    model::Task task = *f.storedTask(uuid);
    task.content = content;
    data::IndependentTasksDao(*f.database).updateTaskRow(task);
  };
  struct Write {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Write> writes = {
      {"tick", [&] { list->toggle(rowOf(plain)); }},
      {"tick a parent and its sub-task", [&] { list->toggle(rowOf(parent)); }},
      {"new title", [&] { retitle(timed, "timed, renamed"); }},
      {"moved down", [&] { list->moveBy(rowOf(timed), 1); }},
      {"deleted", [&] { list->runAction(rowOf(plain), engine::RowAction::remove); }},
      {"added", [&] { f.addTask({.content = "added", .seq = 1500}); }},
      {"tick back", [&] { list->toggle(rowOf(parent)); }},
      {"moved up", [&] { list->moveBy(rowOf(timed), -1); }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    write.run();
    f.settle();
    DayListModel fresh(f.texts, false);
    // The stored tasks pass through shapeDayList with an empty search before they go in, so the
    // new model gets a list shaped for a day without a filter.
    fresh.setItems(engine::shapeDayList(
                       data::GlobalOrdersDao(*f.database).loadTasksOfDate(monday(), std::nullopt),
                       model::SearchModel{}),
                   false);
    const DayListModel& shown = *list->model();
    ASSERT_EQ(shown.rowCount(), fresh.rowCount());
    for (int row = 0; row < fresh.rowCount(); ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(shown.rowAt(row).key, fresh.rowAt(row).key);
      EXPECT_EQ(shown.rowAt(row).title, fresh.rowAt(row).title);
      if (fresh.rowAt(row).item) {
        ASSERT_NE(shown.rowAt(row).item, nullptr);
        // Compares the values behind the pointers, since each model points into its own items and
        // the addresses always differ.
        EXPECT_EQ(*shown.rowAt(row).item, *fresh.rowAt(row).item);
      }
      // The roles come from different enums, and the casts give the braced list one element type,
      // which the loop needs.
      for (const int role : {int(Qt::DisplayRole), int(DayListModel::DoneRole),
                             int(DayListModel::DeletedRole), int(DayListModel::SubtitleRole)}) {
        EXPECT_EQ(shown.index(row).data(role), fresh.index(row).data(role)) << role;
      }
    }
  }
}

TEST_F(DayTaskListTest, ATickRedrawsTheTickedRowAlone) {
  f.addTask({.content = "first", .seq = 1024});
  const model::UuidBytes ticked = f.addTask({.content = "ticked", .seq = 2048});
  f.addTask({.content = "third", .seq = 3072});
  makeList();
  const int row = list->model()->rowOfItem(ticked);
  QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(list->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(list->model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
  list->toggle(row);
  f.settle();
  // One sum covers all three: any of these signals would mean that the list rebuilt rows where a
  // repaint was enough.
  EXPECT_EQ(resets.count() + inserts.count() + removes.count(), 0);
  ASSERT_EQ(changes.count(), 1);
  // The first two arguments of dataChanged are the corners of the changed range. Both at the
  // ticked row means that no neighbour is redrawn, and the footer's count has not changed either.
  EXPECT_EQ(changes.front().at(0).toModelIndex().row(), row);
  EXPECT_EQ(changes.front().at(1).toModelIndex().row(), row);
  EXPECT_TRUE(list->model()->rowAt(row).item->isDone());
}

// Today's list asks the server of the settings about a plan, and the server does not answer.
struct DayTaskListFailure : DayTaskListTest {
  // The address and the plan are in place before a test makes its list, because the first load is
  // what sends the request.
  DayTaskListFailure() {
    f.store->setString("settings_server_url", "http://127.0.0.1:9");
    f.addDailyPlan("a plan");
  }
};

TEST_F(DayTaskListFailure, AnUnreachableServerShowsTheNetworkText) {
  makeList();
  // Four steps of 2500 ms move the scheduler on by ten seconds, with a settle after each, so a
  // retry waiting on a timer would have run. The single request counted at the end shows that
  // there was none.
  for (int i = 0; i < 4; ++i) {
    f.scheduler.advance(2500);
    f.settle();
  }
  EXPECT_TRUE(list->isShowingError());
  EXPECT_EQ(list->errorLabel()->text(),
            QStringLiteral("Network error. Please check your connection."));
  // The inference client's failure is not asked again by the list.
  EXPECT_EQ(f.network->requests, 1);
}

TEST_F(DayTaskListFailure, AFailedPreviewIsShownAndOfferedAgain) {
  engine::chooseDay(f.container, monday().plusDays(10));
  makeList();
  ASSERT_EQ(list->footer()->generationLine(), engine::GenerationLine::viewPlanned);
  // Here the failure comes from a run asked for by hand, so it is told in a snackbar while the
  // list keeps its footer. The offer returns to viewPlanned, not to noTasksGenerated, because the
  // run failed rather than found nothing.
  list->footer()->runGeneration();
  f.settle();
  EXPECT_EQ(f.snackbars.shown,
            (std::vector<std::string>{"Network error. Please check your connection."}));
  EXPECT_EQ(list->footer()->generationLine(), engine::GenerationLine::viewPlanned);
}

TEST_F(DayTaskListFailure, ATimeOutShowsTheTimeOutText) {
  // Set before makeList, since the request goes out during the first load and would otherwise fail
  // with the fixture's usual network error.
  f.network->failure = engine::HttpTransportError::Kind::timeout;
  makeList();
  for (int i = 0; i < 4; ++i) {
    f.scheduler.advance(2500);
    f.settle();
  }
  EXPECT_EQ(list->errorLabel()->text(), QStringLiteral("Connection timeout. Please try again."));
}

}  // namespace
}  // namespace qm::pages
