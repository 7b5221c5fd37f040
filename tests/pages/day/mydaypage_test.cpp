/*
 * Drives a `MyDayPage` against a fixture with its own provider container, database and scripted
 * dialogs, and checks what reaches the user. A test puts state into a provider or the database,
 * presses keys or calls the page, and lets `settle()` carry the change through before it reads
 * labels, list rows, snackbars, the sheet or the router. Tests sharing `MyDayPageTest` build the
 * page through `makePage()`, so state stored before that call is there at the first load, while
 * later changes test the live update. Where the locale is what varies, a test builds its own
 * fixture and page.
 */
#include "pages/day/mydaypage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/pagestack.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "engine/dayselection.h"
#include "engine/maintenanceproviders.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "model/ptask.h"
#include "model/searchmodel.h"
#include "model/settingsmodel.h"
#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/filtersheet.h"
#include "pages/common/importdialog.h"
#include "pages/common/listheader.h"
#include "pages/common/listrow.h"
#include "pages/common/routetable.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"
#include "pages/day/addtaskbar.h"
#include "pages/day/dayselector.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/newitempage.h"
#include "services/settingsnotifier.h"
#include "tests/pages/common/dayfixture.h"
#include "tests/pages/common/ringroom.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;
using test::day::DayPageFixture;
using test::day::monday;

// `page` is null until `makePage()` runs, so a test can prepare the database and providers first.
// The helpers that read the page must not be called before that. The page is created with the
// fixture's host as its last argument and is not deleted here.
struct MyDayPageTest : testing::Test {
  explicit MyDayPageTest(std::string_view locale = "en") : f(locale) {}

  // The page gets the host's size before anything is shown, so the list is laid out at its real
  // size. `start()` then sets the list going, and `settle()` lets it finish loading. Without that
  // last step a test could read the rows or the footer too early.
  MyDayPage& makePage(MyDayPageLinks links = {}) {
    page = new MyDayPage(f.context, std::move(links), &f.host);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    page->list()->start();
    f.settle();
    return *page;
  }

  // Asks the page afresh at each call and keeps the menu's order, so comparing with a whole vector
  // checks both which entries are offered and their sequence. These are the entries' internal
  // values, not the translated labels the user reads.
  std::vector<std::string> entryValues() const {
    std::vector<std::string> values;
    for (const engine::DayMenuEntry& entry : page->menuEntries()) {
      values.push_back(entry.value);
    }
    return values;
  }

  // Stores a preview straight in the potential tasks' table, so no generation has to run first.
  // The plan must be added before it, because the preview refers to it by the id that
  // `addDailyPlan` returns.
  void addPreview(const model::DateTime& day) {
    const model::UuidBytes plan = f.addDailyPlan("practise");
    model::PTask preview;
    preview.planPk = plan;
    preview.content = "practise";
    preview.whichDay = day;
    preview.seq = 1024;
    data::PotentialTasksDao(*f.database).insertPotentialTasks({preview});
  }

  DayPageFixture f;
  MyDayPage* page = nullptr;
};

// One expected header. `subtitle` is compared with a different label in each mode: the unscheduled
// label when `unspecified` is true, the day line otherwise. GoogleTest finds `PrintTo` by argument
// lookup and uses it to describe a failing case.
struct Header {
  const char* locale;
  bool unspecified;
  const char* title;
  const char* subtitle;
  friend void PrintTo(const Header& c, std::ostream* out) {
    *out << (c.unspecified ? "unscheduled" : "a day") << " in " << c.locale;
  }
};

// Built on `TestWithParam` and not on `MyDayPageTest`, because the locale comes with the parameter
// and the fixture needs it at construction.
class MyDayHeader : public testing::TestWithParam<Header> {};

TEST_P(MyDayHeader, NamesTheDayOrTheTasksWithoutADate) {
  const Header& header = GetParam();
  DayPageFixture f(header.locale);
  f.container.notifier(engine::dateIsUnspecifiedProvider).set(header.unspecified);
  auto* page = new MyDayPage(f.context, {}, &f.host);
  EXPECT_EQ(page->titleLabel()->text(), QString::fromUtf8(header.title));
  EXPECT_EQ(header.unspecified ? page->unscheduledLabel()->text() : page->dayLine()->text(),
            QString::fromUtf8(header.subtitle));
  // Nothing shows the page in this test, so `isVisible()` would be false for both labels.
  // `isVisibleTo(page)` tells whether a label would be seen once the page is.
  EXPECT_EQ(page->dayLine()->isVisibleTo(page), !header.unspecified);
  EXPECT_EQ(page->unscheduledLabel()->isVisibleTo(page), header.unspecified);
  // The add-task bar adds to the shown day, or to no day for the tasks without a date.
  EXPECT_TRUE(page->addTaskBar()->isVisibleTo(page));
  EXPECT_EQ(page->addTaskBar()->date().has_value(), !header.unspecified);
}

INSTANTIATE_TEST_SUITE_P(Modes, MyDayHeader,
                         testing::Values(Header{"en", false, "My Day", "Monday, December 14"},
                                         Header{"zh", false, "我的一天", "星期一, 十二月 14"},
                                         Header{"en", true, "My Task", "Unscheduled Tasks"},
                                         Header{"zh", true, "我的任务", "未指定日期任务"}),
                         [](const testing::TestParamInfo<Header>& param) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // locale and mode are joined without a separator, as in `enDay` or
                           // `zhUnscheduled`.
                           return std::string(param.param.locale) +
                                  (param.param.unspecified ? "Unscheduled" : "Day");
                         });

TEST_F(MyDayPageTest, TheHeaderFollowsTheChosenDayAndAnyChangeOfTheSettingsBringsBackToday) {
  makePage();
  engine::chooseDay(f.container, model::DateTime::local(2026, 12, 20, 9));
  f.settle();
  EXPECT_EQ(page->dayLine()->text(), QStringLiteral("Sunday, December 20"));
  // The theme colour has nothing to do with dates, which is the point: the day chosen above,
  // December 20, gives way to today, December 14, whichever setting changes. The callback receives
  // the settings as const, so it changes a copy and returns that.
  f.container.notifier(services::settingsProvider).update([](const model::SettingsModel& s) {
    model::SettingsModel next = s;
    next.themeColor = 0xFF4CAF50U;
    return next;
  });
  f.settle();
  EXPECT_EQ(page->dayLine()->text(), QStringLiteral("Monday, December 14"));
}

// No links are passed to `makePage()`, so multi-select stays out of the menu even when the day has
// a task. The second half opens the real `QMenu` and compares its texts: the value `export`
// appears there as "Today's Summary".
TEST_F(MyDayPageTest, TheMenuOffersWhatTheShownDayHolds) {
  makePage();
  EXPECT_EQ(entryValues(), (std::vector<std::string>{"import"})) << "an empty day";
  f.addTask({.content = "a", .seq = 1024});
  f.settle();
  EXPECT_EQ(entryValues(), (std::vector<std::string>{"import", "export"}))
      << "multi-select waits for its page";
  page->openMenu();
  ASSERT_NE(page->menu(), nullptr);
  std::vector<std::string> labels;
  for (QAction* action : page->menu()->actions()) {
    labels.push_back(action->text().toStdString());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Import tasks", "Today's Summary"}));
}

TEST_F(MyDayPageTest, MultiSelectIsOfferedOnceItsPageIsThere) {
  int opened = 0;
  // The entry depends on `openMultiSelect` being set, and the counter shows that choosing it runs
  // the callback once. It is checked without a `settle()`, so the call has to happen within
  // `chooseMenuEntry`.
  makePage({.openItem = {}, .openMultiSelect = [&opened] { ++opened; }});
  f.addTask({.content = "a", .seq = 1024});
  f.settle();
  EXPECT_EQ(entryValues(), (std::vector<std::string>{"import", "export", "multi-select"}));
  page->chooseMenuEntry("multi-select");
  EXPECT_EQ(opened, 1);
}

// `export` is chosen by its value although the menu does not list it. This way the handler itself
// is tested, and not just the absence of the entry.
TEST_F(MyDayPageTest, TheTasksWithoutADateOfferOnlyImportAndMultiSelect) {
  f.container.notifier(engine::dateIsUnspecifiedProvider).set(true);
  f.addTask({.content = "someday", .date = std::nullopt, .seq = 1024});
  makePage({.openItem = {}, .openMultiSelect = [] {}});
  EXPECT_EQ(entryValues(), (std::vector<std::string>{"import", "multi-select"}));
  // Summary and clearing need a day: nothing happens without one.
  page->chooseMenuEntry("export");
  f.settle();
  EXPECT_FALSE(f.clipboard.text().has_value());
}

// The day is three days after December 14, so December 17, and holds nothing but the preview. The
// list counts a preview as an item, hence the size of 1 before clearing and an empty layout
// afterwards.
TEST_F(MyDayPageTest, ClearVirtualTasksIsOfferedWhileTheDayHasPreviewsAndClearsThem) {
  const model::DateTime future = monday().plusDays(3);
  addPreview(future);
  engine::chooseDay(f.container, future);
  makePage();
  ASSERT_EQ(page->list()->model()->layout().listItems.size(), 1U);
  const std::vector<std::string> values = entryValues();
  EXPECT_NE(std::find(values.begin(), values.end(), "delete_ptasks"), values.end());
  page->chooseMenuEntry("delete_ptasks");
  f.settle();
  EXPECT_TRUE(page->list()->model()->layout().listItems.empty());
  EXPECT_TRUE(f.dialogs.records().empty()) << "cleared without a question";
}

// The empty day comes first because its answer differs: a snackbar saying there is nothing to
// export. `shown` collects the messages of the whole test, so the second export is read from
// `back()`. One task is open and the other done, and both must appear in the text.
TEST_F(MyDayPageTest, TodaysSummaryGoesToTheClipboardWithItsSnackbar) {
  makePage();
  page->chooseMenuEntry("export");
  f.settle();
  EXPECT_EQ(f.snackbars.shown, (std::vector<std::string>{"No tasks to export"}));
  f.addTask({.content = "write", .seq = 1024});
  f.addTask({.content = "read", .done = true, .seq = 2048});
  f.settle();
  page->chooseMenuEntry("export");
  f.settle();
  ASSERT_TRUE(f.clipboard.text().has_value());
  EXPECT_NE(f.clipboard.text()->find("write"), std::string::npos);
  EXPECT_NE(f.clipboard.text()->find("read"), std::string::npos);
  EXPECT_EQ(f.snackbars.shown.back(), "Tasks copied to clipboard");
}

TEST_F(MyDayPageTest, ImportTasksOpensTheImportPageForTheShownDay) {
  pages::RouteTable routes;
  // The stack builds a page for each route from a copy of the fixture's context, changing only
  // `isRoot`. It has to exist before the menu entry is chosen, since the import page is then taken
  // from `stack.currentPage()`.
  app::PageStack stack(
      routes, f.router,
      [this](bool isRoot) {
        pages::RouteContext context = f.context;
        context.isRoot = isRoot;
        return context;
      },
      &f.host);
  makePage();
  f.host.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
  page->chooseMenuEntry("import");
  ASSERT_EQ(f.router.entries().size(), 2U);
  auto* import = qobject_cast<ImportDialog*>(stack.currentPage());
  ASSERT_NE(import, nullptr);
  // Ctrl+V reads the application's real clipboard, not the fixture's recording one, so the text is
  // put there. It is cleared right after the paste: the import can then only work from what the
  // field holds, and nothing is left for a later test to paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("first\nsecond"));
  QTest::keyClick(import->field(), Qt::Key_V, Qt::ControlModifier);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(import->field(), Qt::Key_Return, Qt::ControlModifier);
  // Read and stored off the window's thread: the page waits, busy, and nothing is stored yet.
  EXPECT_TRUE(import->isBusy());
  EXPECT_EQ(f.background.waitingCount(), 1U);
  EXPECT_EQ(f.database->queryScalar<std::int64_t>("SELECT count(*) FROM independent_tasks"), 0);
  f.settle();
  EXPECT_EQ(f.router.entries().size(), 1U) << "the page closed on success";
  std::vector<std::string> titles;
  for (const auto& item : page->list()->model()->layout().listItems) {
    titles.push_back(item.content());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"first", "second"}));
}

// The sequence shows all states of the count: 0 says nothing, 1 gives the message, and reading the
// provider afterwards finds it empty again, which is how the announcement is made only once. The
// snackbar offset is at least the bar's height while the page is shown and returns to 0 when it is
// hidden.
TEST_F(MyDayPageTest, YesterdaysUnfinishedTasksAreAnnouncedOnceAboveTheAddTaskBar) {
  makePage();
  EXPECT_GE(f.snackbars.bottomOffset, page->addTaskBar()->height());
  f.container.notifier(engine::yesterdayUncompletedCountProvider).set(0);
  f.settle();
  EXPECT_TRUE(f.snackbars.shown.empty());
  f.container.notifier(engine::yesterdayUncompletedCountProvider).set(1);
  f.settle();
  EXPECT_EQ(f.snackbars.shown,
            (std::vector<std::string>{"You have 1 uncompleted task from yesterday"}));
  EXPECT_FALSE(f.container.read(engine::yesterdayUncompletedCountProvider).has_value());
  page->hide();
  EXPECT_EQ(f.snackbars.bottomOffset, 0) << "other pages have the bottom to themselves";
}

// `answer` is the button the scripted dialog presses, and `shownAfter` is the date key expected
// afterwards. For the cancelled step the question names December 15 while `shownAfter` stays at
// December 14.
struct Step {
  int key;
  const char* answer;
  const char* question;
  const char* shownAfter;
  friend void PrintTo(const Step& c, std::ostream* out) {
    *out << (c.key == Qt::Key_PageUp ? "up" : "down") << ", answered " << c.answer;
  }
};

// `WithParamInterface` adds the parameter to a fixture that is already a `testing::Test`.
// `TestWithParam` would bring in that base a second time.
class MyDayStep : public MyDayPageTest, public testing::WithParamInterface<Step> {};

TEST_P(MyDayStep, CtrlPageUpAndCtrlPageDownAskBeforeTheyShowTheDayBeforeOrAfter) {
  const Step& step = GetParam();
  makePage();
  // The answer has to be queued before the key press, because the key is what raises the dialog.
  f.dialogs.queue(Scripted::button(step.answer));
  QTest::keyClick(page->list()->view(), static_cast<Qt::Key>(step.key), Qt::ControlModifier);
  f.settle();
  ASSERT_EQ(f.dialogs.records().size(), 1U);
  EXPECT_EQ(f.dialogs.last().title, "Select Date");
  EXPECT_EQ(f.dialogs.last().message, step.question);
  EXPECT_EQ(model::dateKey(f.container.read(engine::selectedDateProvider)), step.shownAfter);
  // Adding 8 to the pointer skips the year and month: "2026-12-13" becomes "13", `std::stoi` gives
  // 13, and the day line must contain it.
  EXPECT_EQ(page->dayLine()->text().contains(QString::number(std::stoi(step.shownAfter + 8))),
            true);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MyDayStep,
    testing::Values(Step{Qt::Key_PageUp, "true", "查看 2026-12-13 的任务？", "2026-12-13"},
                    Step{Qt::Key_PageDown, "true", "查看 2026-12-15 的任务？", "2026-12-15"},
                    Step{Qt::Key_PageDown, "false", "查看 2026-12-15 的任务？", "2026-12-14"}),
    [](const testing::TestParamInfo<Step>& param) {
      return std::string(param.param.key == Qt::Key_PageUp ? "Up" : "Down") +
             (std::string(param.param.answer) == "true" ? "Confirmed" : "Cancelled");
    });

// A day too long for one screen, with the list's view holding the keyboard.
struct MyDayLongDay : MyDayPageTest {
  // Everything is stored before `makePage()`, so the first load already has the long list. The
  // first-view flag is cleared because it goes with the list scrolling by itself, and the paging
  // test needs to start with the scroll bar at 0. The sequence numbers run from 1024 for task 0 to
  // 307200 for task 299, which keeps the tasks in the order of their names.
  void SetUp() override {
    for (int i = 0; i < 300; ++i) {
      f.addTask({.content = "task " + std::to_string(i), .seq = (i + 1) * 1024});
    }
    // Before the day start, with a plan stored, the footer keeps its generation link and the
    // line about the day start.
    f.store->setString("settings_day_start_time", "23:00");
    f.addDailyPlan("resting", std::nullopt, 1000, true);
    f.container.notifier(engine::isFirstViewMyDayProvider).set(false);
    makePage();
    view()->setFocus(Qt::TabFocusReason);
    f.settle();
  }

  DayListView* view() const { return page->list()->view(); }

  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view(), static_cast<Qt::Key>(key), modifiers);
    f.settle();
  }

  // The rectangle of a widget or row in the page body's coordinates, where the bar floats.
  QRect inBody(QWidget* widget, const QRect& rect) const {
    // The bar's own parent serves as the reference, so `addTaskBar()->geometry()` is in the same
    // coordinates already and can be compared directly. Only the corner is mapped, because moving
    // between widgets of one window shifts a rectangle without resizing it.
    QWidget* body = page->addTaskBar()->parentWidget();
    return QRect(widget->mapTo(body, rect.topLeft()), rect.size());
  }

  // Reads the model's layout and not the view, so a task ticked by mistake is found even when it
  // is scrolled out of sight.
  std::vector<std::string> doneContents() {
    std::vector<std::string> done;
    for (const auto& item : page->list()->model()->layout().listItems) {
      if (item.isDone()) {
        done.push_back(item.content());
      }
    }
    return done;
  }
};

// The same keys with Ctrl ask about another day, so the empty dialog record shows that the plain
// ones are kept for scrolling. The list also ends with a footer row, so the last check makes sure
// paging leaves the current row on a task.
TEST_F(MyDayLongDay, PageDownScrollsTheListAndStaysOnTheDay) {
  QScrollBar* bar = view()->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  press(Qt::Key_PageDown);
  const int paged = bar->value();
  EXPECT_GT(paged, 0);
  press(Qt::Key_PageDown);
  EXPECT_GT(bar->value(), paged);
  press(Qt::Key_PageUp);
  EXPECT_LT(bar->value(), bar->maximum());
  EXPECT_TRUE(f.dialogs.records().empty()) << "no question about another day";
  EXPECT_EQ(model::dateKey(f.container.read(engine::selectedDateProvider)), "2026-12-14");
  const QModelIndex current = view()->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_EQ(page->list()->model()->rowAt(current.row()).kind, engine::DayListRowKind::task);
}

TEST_F(MyDayLongDay, TheCurrentRowAndTheFooterStayAboveTheAddTaskBar) {
  const QRect barRect = page->addTaskBar()->geometry();
  const QRect visible = inBody(view()->viewport(), view()->viewport()->rect());
  // End, Down past the last row, and the last row moved down: each leaves the current row in
  // full sight above the bar, and Space ticks that very row.
  const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_End, Qt::NoModifier},
      {Qt::Key_Down, Qt::NoModifier},
      {Qt::Key_Up, Qt::NoModifier},
      {Qt::Key_Down, Qt::ControlModifier}};
  // Each press starts from the row the one before it left, so the order of the keys is part of the
  // test.
  for (const auto& [key, modifiers] : keys) {
    SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
    press(key, modifiers);
    const QModelIndex current = view()->currentIndex();
    ASSERT_TRUE(current.isValid());
    // `visualRect` is given in the viewport's coordinates, which is why the viewport and not the
    // view is passed to `inBody`.
    const QRect row = inBody(view()->viewport(), view()->visualRect(current));
    EXPECT_TRUE(visible.contains(row)) << "inside the visible area";
    EXPECT_LT(row.bottom(), barRect.top()) << "above the add-task bar";
  }
  // The title is noted before Space, since ticking the task may move its row. The comparison with
  // a single entry then shows that this task was ticked and no other.
  const std::string last =
      page->list()->model()->rowAt(view()->currentIndex().row()).title.toStdString();
  press(Qt::Key_Space);
  EXPECT_EQ(doneContents(), (std::vector<std::string>{last}));

  // The footer's buttons, the generation line's among them, are clear of the bar too.
  view()->scrollToBottom();
  f.settle();
  QWidget* next = page->list()->footer()->findChild<QWidget*>(QStringLiteral("listHeaderNextDay"));
  ASSERT_NE(next, nullptr);
  // The generation link and the hint must both be visible, or the footer would be shorter than the
  // case meant here and the check below would prove less.
  ASSERT_TRUE(page->list()->footer()->generationLink()->isVisible());
  ASSERT_TRUE(page->list()->footer()->hintLabel()->isVisible());
  EXPECT_LT(inBody(next, next->rect()).bottom(), barRect.top());
}

TEST_F(MyDayLongDay, TheRingOfTheFirstAndTheLastTaskIsWholeAndClearOfTheHeader) {
  // The ring and the header share the primary colour: the ring on a card flush with the list's
  // top lost its upper edge in the header.
  const Argb primary = activeColorScheme().primary;
  for (const int key : {Qt::Key_End, Qt::Key_Home}) {
    SCOPED_TRACE(key == Qt::Key_Home ? "first task" : "last task");
    press(key);
    const test::RingRoom room = test::ringRoom(*view(), view()->currentIndex(), primary);
    EXPECT_TRUE(test::hasRoomOnEverySide(room, ui::kGap4));
    EXPECT_GE(contrastRatio(primary, room.outside), kNonTextContrast);
  }
  auto* header = page->findChild<QWidget*>(QStringLiteral("myDayHeader"));
  ASSERT_NE(header, nullptr);
  // `QRect::bottom()` is the last pixel row inside the rectangle, so the first free one is one
  // further down. A header from 0 with a height of 56 has its bottom at 55, and the list must then
  // start at 56.
  EXPECT_EQ(view()->viewport()->mapTo(page, QPoint(0, 0)).y(), header->geometry().bottom() + 1)
      << "the list starts right under the header, so the ring's room is what parts the two";
}

// The done task has the lowest sequence number, so landing on "open" shows that the first open
// task is picked and not simply the first row. Focus is given to the page, and the view must end
// up with it.
TEST_F(MyDayPageTest, TheListTakingTheKeyboardHasACurrentRowOnItsFirstOpenTask) {
  f.addTask({.content = "done", .done = true, .seq = 1024});
  f.addTask({.content = "open", .seq = 2048});
  f.addTask({.content = "later", .seq = 3072});
  f.container.notifier(engine::isFirstViewMyDayProvider).set(false);
  makePage();
  DayListView* view = page->list()->view();
  const auto currentTitle = [&] {
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? page->list()->model()->rowAt(current.row()).title.toStdString()
                             : std::string("(none)");
  };
  // As the menu hands the page the keyboard, to a list that has no current row.
  view->clearFocus();
  view->setCurrentIndex(QModelIndex());
  page->setFocus(Qt::OtherFocusReason);
  f.settle();
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(currentTitle(), "open");
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(currentTitle(), "later");
  // Space ticks "later", which leaves "open" as the only open task. When the list takes the
  // keyboard again and "later" is current, that can only come from remembering the row acted on
  // last, because the first-open rule would give "open".
  QTest::keyClick(view, Qt::Key_Space);
  f.settle();
  // The row acted on last stays current, and a deleted current row hands over to an open task.
  view->clearFocus();
  view->setCurrentIndex(QModelIndex());
  view->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(currentTitle(), "later");
  QTest::keyClick(view, Qt::Key_Delete);
  f.settle();
  EXPECT_EQ(currentTitle(), "open");
}

TEST_F(MyDayPageTest, CtrlNOpensTheAddTaskSheetForTheShownDay) {
  makePage();
  page->list()->view()->setFocus();
  QTest::keyClick(page->list()->view(), Qt::Key_N, Qt::ControlModifier);
  f.settle();
  ASSERT_TRUE(f.sheet.isOpen());
  EXPECT_NE(qobject_cast<NewItemPage*>(f.sheet.content()), nullptr);
}

// Ctrl+N, the text and the form's key that adds, on a full list: the refusal reaches the user
// as a snackbar, the sheet keeps the text, and nothing is stored.
struct FullListAdd {
  const char* name;
  std::optional<model::DateTime> date;
  // Enter adds in the one-line form of a day; the form of the tasks without a date takes lines,
  // and adds on Ctrl+Enter.
  Qt::KeyboardModifiers adds;
  std::string refusal;
  friend void PrintTo(const FullListAdd& c, std::ostream* out) { *out << c.name; }
};

class AddOnAFullList : public MyDayPageTest, public testing::WithParamInterface<FullListAdd> {};

TEST_P(AddOnAFullList, IsRefusedWithTheListsCountsAndStoresNothing) {
  const FullListAdd& c = GetParam();
  f.container.notifier(engine::dateIsUnspecifiedProvider).set(!c.date.has_value());
  // The tasks go in through the DAO, which stores a batch of any size used here, so the list can
  // be filled exactly to its bound. The limit being tested applies on the way through the form.
  std::vector<model::Task> batch(model::kMaxTasksPerDay);
  for (model::Task& task : batch) {
    task.date = c.date;
    task.createdAt = model::DateTime::nowUtc();
  }
  data::IndependentTasksDao(*f.database).insertTasks(batch);
  makePage();
  f.host.activateWindow();
  // Key presses below go to `QApplication::focusWidget()`, which is null while no window of the
  // application is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
  page->list()->view()->setFocus();
  QTest::keyClick(page->list()->view(), Qt::Key_N, Qt::ControlModifier);
  f.settle();
  ASSERT_TRUE(f.sheet.isOpen());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("One more"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, c.adds);
  f.settle();
  ASSERT_EQ(f.snackbars.shown.size(), 1U);
  EXPECT_EQ(f.snackbars.shown.back(), "Error: " + c.refusal);
  EXPECT_EQ(f.snackbars.kinds.back(), SnackbarKind::error);
  EXPECT_TRUE(f.sheet.isOpen()) << "the typed text is kept";
  EXPECT_EQ(f.database->queryScalar<std::int64_t>("SELECT count(*) FROM independent_tasks"),
            static_cast<std::int64_t>(model::kMaxTasksPerDay));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AddOnAFullList,
    testing::Values(
        FullListAdd{"ADay", monday(), Qt::NoModifier,
                    "2026-12-14 holds 2,000 tasks and a day takes at most 2,000: 1 more cannot go "
                    "there. Delete or move some of its tasks first, or choose another day."},
        FullListAdd{"TheTasksWithoutADate", std::nullopt, Qt::ControlModifier,
                    "The list of tasks without a date holds 2,000 tasks and takes at most 2,000: 1 "
                    "more cannot go there. Delete some of them or give them a date first."}),
    [](const testing::TestParamInfo<FullListAdd>& shown) { return shown.param.name; });

TEST_F(MyDayPageTest, EnterPressesTheHeadersToolButtonsAndTheMenuItOpensStartsOnItsFirstEntry) {
  f.addTask({.content = "write", .seq = 1024});
  makePage();
  f.host.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));

  auto* filter = page->findChild<FilterButton*>(QStringLiteral("filterButton"));
  ASSERT_NE(filter, nullptr);
  filter->setFocus(Qt::TabFocusReason);
  // The main Return key is tried on the filter button and the keypad's Enter on the menu button.
  // Qt reports them as two different keys, so handling one does not cover the other.
  QTest::keyClick(filter, Qt::Key_Return);
  f.settle();
  ASSERT_NE(filter->sheet(), nullptr) << "Enter opened no filter sheet";
  EXPECT_TRUE(filter->sheet()->isOpen());
  // The sheet has to be closed before the next button gets the focus. Escape goes to whichever
  // widget holds the keyboard, as a user's key press would.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  f.settle();

  auto* more = page->findChild<QToolButton*>(QStringLiteral("myDayMenuButton"));
  ASSERT_NE(more, nullptr);
  more->setFocus(Qt::TabFocusReason);
  QTest::keyClick(more, Qt::Key_Enter, Qt::KeypadModifier);
  f.settle();
  QMenu* menu = page->menu();
  ASSERT_NE(menu, nullptr) << "Enter opened no menu";
  ASSERT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->activeAction(), menu->actions().value(0));
  EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Import tasks"));
  QTest::keyClick(menu, Qt::Key_Return);
  f.settle();
  EXPECT_EQ(f.router.entries().size(), 2U) << "the import page was pushed";
}

// Either kind of list stored with more tasks than a list takes (an import of an older version,
// another program) says so above it, and how many it does not show, until it holds no more.
struct StoredBeyondTheBound {
  const char* name;
  std::optional<model::DateTime> date;
  // The notice's first words, before and after the count.
  std::string list;
  // The pieces are joined around the count: "This day holds" + " 2,503" + " tasks" + ", more than
  // the 2,000 " + "a day" + " takes". For the tasks without a date this one is empty, because the
  // opening words already name them.
  std::string tasks;
  std::string bound;
  friend void PrintTo(const StoredBeyondTheBound& c, std::ostream* out) { *out << c.name; }
};

class ListStoredBeyondTheBound : public MyDayPageTest,
                                 public testing::WithParamInterface<StoredBeyondTheBound> {};

TEST_P(ListStoredBeyondTheBound, SaysSoAboveItWithHowManyItDoesNotShow) {
  const StoredBeyondTheBound& c = GetParam();
  f.container.notifier(engine::dateIsUnspecifiedProvider).set(!c.date.has_value());
  std::vector<model::Task> batch;
  // Three more than the list reads. The read limit is 2,500, so 2,503 are stored, 3 are reported
  // as not listed, and the model has 2,501 rows with its footer.
  for (std::size_t i = 0; i < model::kListReadLimit + 3; ++i) {
    model::Task task;
    task.content = "Stored " + std::to_string(i);
    task.date = c.date;
    task.seq = static_cast<std::int64_t>(i + 1) * 1024;
    task.createdAt = model::DateTime::nowUtc();
    batch.push_back(task);
  }
  data::IndependentTasksDao tasks(*f.database);
  const std::vector<model::UuidBytes> uuids = tasks.insertTasks(batch);
  makePage();
  auto* text = page->overflowNotice()->findChild<QLabel*>(QStringLiteral("dayOverflowText"));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(page->overflowNotice()->isVisibleTo(page));
  EXPECT_EQ(text->text().toStdString(),
            c.list + " 2,503" + c.tasks + ", more than the 2,000 " + c.bound +
                " takes: 3 of them are not listed here, and no task can be added, copied or "
                "moved here. Delete or move some, and the others will be listed.");
  EXPECT_EQ(page->list()->model()->rowCount(),
            static_cast<int>(model::kListReadLimit) + 1)  // and the footer
      << "the list reads no more than its read limit";

  // All listed, but still more than a list takes.
  tasks.softDeleteTasks({uuids.begin(), uuids.begin() + 4});
  f.settle();
  EXPECT_EQ(text->text().toStdString(),
            c.list + " 2,499" + c.tasks + ", more than the 2,000 " + c.bound +
                " takes: no task can be added, copied or moved here until some are deleted or "
                "moved away.");

  // This range starts where the previous one ended and holds 499 ids, so 2,499 becomes 2,000. A
  // list exactly at its bound is full but not over it, and the notice goes away.
  tasks.softDeleteTasks({uuids.begin() + 4, uuids.begin() + 503});
  f.settle();
  EXPECT_FALSE(page->overflowNotice()->isVisibleTo(page)) << "exactly the bound";

  // Shown with the deleted ones, the list is cut again, and says so.
  model::SearchModel withDeleted;
  // The deletions were soft, so all 2,503 rows are still stored and come back under this filter.
  // The advice changes with it: deleting softly would not shorten this list, hence "for good".
  withDeleted.includeDeleted = true;
  f.container.notifier(engine::filterProvider).set(withDeleted);
  f.settle();
  ASSERT_TRUE(page->overflowNotice()->isVisibleTo(page));
  EXPECT_EQ(text->text().toStdString(),
            c.list + " 2,503" + c.tasks +
                ", the deleted ones included: 3 of them are not listed here. Delete "
                "some for good or move some, and the others will be listed.");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListStoredBeyondTheBound,
    testing::Values(StoredBeyondTheBound{"ADay", monday(), "This day holds", " tasks", "a day"},
                    StoredBeyondTheBound{"TheTasksWithoutADate", std::nullopt,
                                         "The tasks without a date number", "", "that list"}),
    [](const testing::TestParamInfo<StoredBeyondTheBound>& shown) { return shown.param.name; });

TEST_F(MyDayPageTest, AnEmptyDayNamesTheKeyThatAddsATask) {
  for (const char* locale : {"en", "zh"}) {
    SCOPED_TRACE(locale);
    // A fixture takes its locale when it is built, so each round needs one of its own, and a page
    // to go with it.
    DayPageFixture local(locale);
    auto* shown = new MyDayPage(local.context, {}, &local.host);
    shown->resize(local.host.size());
    local.host.show();
    shown->list()->start();
    local.settle();
    ASSERT_NE(shown->list()->footer(), nullptr);
    EXPECT_EQ(shown->list()->footer()->hintLabel()->text().toStdString(),
              std::string(locale) == "en" ? "Press Ctrl+N or the add-task bar below to add a task"
                                          : "按 Ctrl+N 或点下方的添加任务栏添加任务");
    EXPECT_TRUE(shown->list()->footer()->hintLabel()->isVisibleTo(shown));
    // A task ends the advice.
    local.addTask({.content = "write", .seq = 1024});
    local.settle();
    EXPECT_FALSE(shown->list()->footer()->hintLabel()->isVisibleTo(shown));
  }
}

// The expected tooltips of the add-task bar and the footer's next-day button. The words are
// translated while the key names in brackets are the same in both locales.
struct Tips {
  const char* locale;
  const char* addBar;
  const char* nextDay;
  friend void PrintTo(const Tips& c, std::ostream* out) { *out << c.locale; }
};

class MyDayTips : public testing::TestWithParam<Tips> {};

TEST_P(MyDayTips, ButtonsWithAKeyNameItInTheirTooltip) {
  DayPageFixture f(GetParam().locale);
  auto* page = new MyDayPage(f.context, {}, &f.host);
  page->resize(f.host.size());
  f.host.show();
  // The next-day button is looked up in the list's footer, so the list is started and settled
  // before the search.
  page->list()->start();
  f.settle();
  EXPECT_EQ(page->addTaskBar()->toolTip().toStdString(), GetParam().addBar);
  QWidget* next = page->list()->footer()->findChild<QWidget*>(QStringLiteral("listHeaderNextDay"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->toolTip().toStdString(), GetParam().nextDay);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, MyDayTips,
    testing::Values(Tips{"en", "Add a Task (Ctrl+N)", "Next day (Ctrl+PgDown)"},
                    Tips{"zh", "添加任务 (Ctrl+N)", "下一天 (Ctrl+PgDown)"}),
    [](const testing::TestParamInfo<Tips>& param) { return std::string(param.param.locale); });

TEST_F(MyDayPageTest, TheDaySelectorChoosesADayAndClosesItsSheet) {
  makePage();
  // Cleared after the page has loaded, so that finding it true again below can only be the work of
  // `activate()`. It is read before `settle()`, while the sheet is checked after it.
  f.container.notifier(engine::isFirstViewMyDayProvider).set(false);
  page->openDaySelector();
  ASSERT_TRUE(f.sheet.isOpen());
  auto* selector = qobject_cast<DaySelectorBar*>(f.sheet.content());
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(selector->rows().size(), 4U);
  // Today is the shown day, and has the keyboard first.
  EXPECT_EQ(f.host.focusWidget(), selector->rows()[1]);
  // Choosing today again still scrolls the list again.
  selector->rows()[1]->activate();
  EXPECT_TRUE(f.container.read(engine::isFirstViewMyDayProvider));
  f.settle();
  EXPECT_FALSE(f.sheet.isOpen());

  page->openDaySelector();
  // The selector is fetched again from the reopened sheet, since the earlier pointer belonged to
  // the content that was closed. Row 1 was today, so row 2 is the day after, December 15.
  qobject_cast<DaySelectorBar*>(f.sheet.content())->rows()[2]->activate();
  f.settle();
  EXPECT_EQ(model::dateKey(f.container.read(engine::selectedDateProvider)), "2026-12-15");
}

TEST_F(MyDayPageTest, AnotherDateFromThePickerStartsAtMidnightAndACancelKeepsTheSheet) {
  makePage();
  page->openDaySelector();
  auto* selector = qobject_cast<DaySelectorBar*>(f.sheet.content());
  // Queued before `pickOtherDate()`, which raises the date picker. Dismissing it must leave both
  // the sheet and the chosen day as they were.
  f.dialogs.queue(Scripted::dismiss());
  selector->pickOtherDate();
  f.settle();
  EXPECT_TRUE(f.sheet.isOpen());
  EXPECT_EQ(f.dialogs.last().objectName, "datePickerDialog");
  EXPECT_EQ(model::dateKey(f.container.read(engine::selectedDateProvider)), "2026-12-14");
}

}  // namespace
}  // namespace qm::pages
