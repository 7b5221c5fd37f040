/*
 * Takes the multi-select page through the path of a user: the My Day menu pushes it, rows are
 * toggled, and its buttons move, undate or delete the selected tasks. The fixture joins a route
 * table, a router and a page stack, and openSelection() has to run before the helpers that use the
 * page or its list. Dialogs wait for a scripted answer, so a test clicks a button, answers the
 * dialog, settles and then looks at the result. Results are read from the selection provider, the
 * stored tasks, the list models and the number of router entries, so that the page, the data and
 * the navigation are checked against each other.
 */
#include "pages/common/multiselectbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/pagestack.h"
#include "data/independenttasksdao.h"
#include "engine/dayselection.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "pages/common/icons.h"
#include "pages/common/routetable.h"
#include "pages/day/mydaypage.h"
#include "pages/day/taskselectkind.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/taskrowdelegate.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;
using model::UuidBytes;
using test::day::DayPageFixture;
using test::day::monday;

// The window's page stack over My Day, whose menu opens the multi-select page as the program
// does; the tasks are added before the pages are made.
struct MultiSelectTest : testing::Test {
  // The locale goes straight to the day fixture, since it must be known before anything that shows
  // text is built.
  explicit MultiSelectTest(std::string_view locale = "en") : f(locale) {
    routes.add("home", "/", [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
      MyDayPageLinks links;
      // Captures the context by reference, so the context handed to this builder has to live as
      // long as the page can call the link.
      links.openMultiSelect = [&context] { openTaskMultiSelect(context); };
      return new MyDayPage(context, std::move(links));
    });
  }

  void showMyDay() {
    stack = std::make_unique<app::PageStack>(
        routes, f.router,
        [this](bool isRoot) {
          // Works on a copy, so setting isRoot for one page leaves the fixture's own context as it
          // was.
          pages::RouteContext context = f.context;
          context.isRoot = isRoot;
          return context;
        },
        &f.host);
    stack->resize(f.host.size());
    f.host.show();
    stack->show();
    // Ctrl+A is a shortcut of the active window.
    f.host.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.host));
    myDay()->list()->start();
    f.settle();
  }

  // My Day is the bottom widget of the stack, so this finds it even while the multi-select page
  // covers it. The stack must exist, which means showMyDay() has run.
  MyDayPage* myDay() const { return qobject_cast<MyDayPage*>(stack->widget(0)); }

  // Builds My Day on the first call only, so a test can open the page again after closing it and
  // keep the same stack. The page is taken from the top of the stack after settling, when the push
  // has been carried out.
  MultiSelectBar& openSelection() {
    if (!stack) {
      showMyDay();
    }
    myDay()->chooseMenuEntry("multi-select");
    f.settle();
    page = qobject_cast<MultiSelectBar*>(stack->currentPage());
    if (page == nullptr) {
      // Throws because a fatal GoogleTest assertion can't be used in a function that returns a
      // value, and going on with a null page would crash in list().
      throw std::logic_error("the multi-select page is not shown");
    }
    list()->start();
    f.settle();
    return *page;
  }

  // The list of the multi-select page, not the one of My Day underneath; that one is reached
  // through myDay()->list().
  DayTaskList* list() const { return qobject_cast<DayTaskList*>(page->list()); }

  // Reads the layout's items instead of the model's rows, so rows that carry no task don't turn up
  // among the titles.
  std::vector<std::string> titlesOf(const DayTaskList& shown) const {
    std::vector<std::string> titles;
    for (const model::TaskWrapper& item : shown.model()->layout().listItems) {
      titles.push_back(item.content());
    }
    return titles;
  }

  // Gives the model row, which can differ from the position in titlesOf() because some rows may
  // have no item. With equal titles the first row wins; an unknown title is recorded as a failure
  // and gives -1.
  int rowOf(const std::string& content) const {
    const DayListModel& model = *list()->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      if (model.rowAt(row).item && model.rowAt(row).item->content() == content) {
        return row;
      }
    }
    ADD_FAILURE() << content << " is not listed";
    return -1;
  }

  // Asks the list directly, without mouse or keyboard. Tests about the input itself use clickRow()
  // or send keys.
  void toggle(const std::string& content) {
    list()->toggle(rowOf(content));
    f.settle();
  }

  // A left click in the row of the item, on its selection toggle or elsewhere on its card.
  void clickRow(const std::string& content, TaskRowHit::Kind where) {
    const int row = rowOf(content);
    const QRect rect = list()->view()->visualRect(list()->model()->index(row));
    std::optional<QPoint> at;
    // Walks along the middle of the row one pixel at a time and keeps the first point that the
    // delegate's own hit test reports as the wanted kind. The test therefore holds no pixel
    // positions that a change of the row's geometry would break.
    for (int x = rect.left(); x < rect.right() && !at; ++x) {
      const QPoint point(x, rect.center().y());
      if (TaskRowDelegate::hitTest(rect, list()->model()->rowAt(row), false, point).kind == where) {
        at = point;
      }
    }
    ASSERT_TRUE(at.has_value());
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the view around it.
    QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, Qt::NoModifier, *at);
    f.settle();
  }

  void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // QAbstractButton::click() also works on a hidden button, so without this check a test could
    // press something the user can't see. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    ASSERT_TRUE(button->isVisibleTo(page)) << button->objectName().toStdString();
    button->click();
    f.settle();
  }

  // Reads the container and not the page, so it can still be called after the page has closed.
  std::set<UuidBytes> selected() { return f.container.read(engine::selectedTasksProvider); }

  // Visibility is asked relative to the page, so the answer depends on the bar and what lies
  // between it and the page, not on whether the window itself is showing.
  bool bottomBarShown() const { return page->bottomBar()->isVisibleTo(page); }

  // Adds the day's three tasks: a, b and c.
  void addThree() {
    // The rising seq values give the order a, b, c that the tests expect from the list.
    a = f.addTask({.content = "a", .seq = 1024});
    b = f.addTask({.content = "b", .seq = 2048});
    c = f.addTask({.content = "c", .seq = 3072});
  }

  DayPageFixture f;
  pages::RouteTable routes;
  // Declared after the fixture and the routes it is built on. Members are destroyed in reverse
  // order, so the stack goes before them.
  std::unique_ptr<app::PageStack> stack;
  // Set by openSelection() and not reset when the page closes, so it may be used only while that
  // page is open.
  MultiSelectBar* page = nullptr;
  UuidBytes a, b, c;
};

TEST_F(MultiSelectTest, TheMyDayMenuOpensItOverTheDaysTasksWithASelectionToggleOnEveryRow) {
  addThree();
  // Dated one day later, so it would show up in the titles below if the page listed more than the
  // shown day.
  f.addTask({.content = "another day", .date = monday().plusDays(1), .seq = 1});
  showMyDay();
  ASSERT_TRUE(std::ranges::any_of(myDay()->menuEntries(), [](const engine::DayMenuEntry& entry) {
    return entry.value == "multi-select";
  }));
  openSelection();
  EXPECT_EQ(f.router.entries().size(), 2U) << "pushed over My Day";
  EXPECT_EQ(f.router.location(), "/") << "no location of its own";
  EXPECT_TRUE(list()->model()->selectionMode());
  EXPECT_EQ(titlesOf(*list()), (std::vector<std::string>{"a", "b", "c"}));
  for (const char* content : {"a", "b", "c"}) {
    EXPECT_EQ(list()->model()->rowAt(rowOf(content)).state.leading,
              engine::RowLeading::selectionToggle);
  }
  EXPECT_FALSE(bottomBarShown()) << "nothing selected";
  EXPECT_FALSE(page->showsAllSelected());
  EXPECT_EQ(page->selectAllButton()->text(), iconGlyph(icons::kUnchecked));
  EXPECT_TRUE(page->backButton()->isVisibleTo(page));
  EXPECT_EQ(QApplication::focusWidget(), list()->view()) << "the rows have the focus";
}

TEST_F(MultiSelectTest, TogglingRowsSelectsThemAndTheBottomBarGoesWithTheLastOne) {
  addThree();
  openSelection();
  clickRow("a", TaskRowHit::Kind::card);
  EXPECT_TRUE(selected().empty()) << "only the toggle selects";
  clickRow("a", TaskRowHit::Kind::toggle);
  EXPECT_EQ(selected(), std::set<UuidBytes>{a});
  EXPECT_TRUE(list()->model()->index(rowOf("a")).data(DayListModel::ChosenRole).toBool());
  ASSERT_TRUE(bottomBarShown());
  EXPECT_TRUE(page->noDateButton()->isVisibleTo(page));
  EXPECT_TRUE(page->specifyDateButton()->isVisibleTo(page));
  EXPECT_TRUE(page->deleteButton()->isVisibleTo(page));
  // One pixel of difference is allowed because a width needn't divide evenly: 100 pixels for three
  // buttons would make 33, 33 and 34.
  EXPECT_NEAR(page->noDateButton()->width(), page->specifyDateButton()->width(), 1)
      << "the buttons share the bar";
  EXPECT_NEAR(page->deleteButton()->width(), page->specifyDateButton()->width(), 1);

  // Space on the current row, as from the keyboard.
  list()->view()->setFocus();
  list()->view()->setCurrentIndex(list()->model()->index(rowOf("b")));
  QTest::keyClick(list()->view(), Qt::Key_Space);
  f.settle();
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, b}));

  // Two rows are selected here. Taking a away leaves b, so the bar must stay; it may go only when
  // b is taken away too.
  toggle("a");
  EXPECT_TRUE(bottomBarShown());
  toggle("b");
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(bottomBarShown()) << "the last selected row was toggled off";
}

TEST_F(MultiSelectTest, SelectAllSelectsEverythingAndPressedAgainNothing) {
  addThree();
  openSelection();
  // Starts from a partial selection: with one of three rows selected, the button has to complete
  // the selection and not clear it.
  toggle("b");
  click(page->selectAllButton());
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, b, c}));
  EXPECT_TRUE(page->showsAllSelected());
  EXPECT_EQ(page->selectAllButton()->text(), iconGlyph(icons::kChecked));

  // Ctrl+A is the same toggle, from the list.
  list()->view()->setFocus();
  QTest::keyClick(list()->view(), Qt::Key_A, Qt::ControlModifier);
  f.settle();
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(page->showsAllSelected());
  EXPECT_FALSE(bottomBarShown());
}

TEST_F(MultiSelectTest, SelectAllFollowsTheListAsItIsNowNotACountTakenBefore) {
  addThree();
  openSelection();
  click(page->selectAllButton());
  ASSERT_TRUE(page->showsAllSelected());

  // A task comes: the check goes, and the toggle selects the new one too instead of clearing.
  const UuidBytes d = f.addTask({.content = "d", .seq = 4096});
  f.settle();
  EXPECT_FALSE(page->showsAllSelected());
  click(page->selectAllButton());
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, b, c, d}));
  EXPECT_TRUE(page->showsAllSelected());

  // As many uuids as rows, one of them of a task no longer listed: not all selected.
  f.container.notifier(engine::selectedTasksProvider).set({a, b, c, UuidBytes::random()});
  f.settle();
  EXPECT_FALSE(page->showsAllSelected());
  // There were four uuids for four rows, so comparing the sizes alone would have shown the check.
  // The press puts the listed rows in place of the old selection: the unknown uuid goes and d
  // comes in.
  click(page->selectAllButton());
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, b, c, d}));
}

TEST_F(MultiSelectTest, TabReachesTheToggleAndTheBottomButtons) {
  addThree();
  openSelection();
  // The bottom bar is hidden while nothing is selected, and Tab passes over hidden widgets, so a
  // row has to be selected first.
  toggle("a");
  page->backButton()->setFocus(Qt::TabFocusReason);
  std::vector<std::string> chain{QApplication::focusWidget()->objectName().toStdString()};
  // Five presses after the starting widget give the six names below. The list counts as a single
  // stop, however many rows it has, because Tab leaves the view instead of moving between rows.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(chain,
            (std::vector<std::string>{"multiSelectBackButton", "multiSelectAllButton",
                                      "dayTaskListView", "multiSelectNoDateButton",
                                      "multiSelectSpecifyDateButton", "multiSelectDeleteButton"}));
}

TEST_F(MultiSelectTest, SpecifyDateMovesTheSelectionToThePickedDayAndThePageStays) {
  addThree();
  openSelection();
  toggle("a");
  toggle("c");
  click(page->specifyDateButton());
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  EXPECT_EQ(f.dialogs.last().objectName, "datePickerDialog");
  auto* calendar = qobject_cast<QCalendarWidget*>(f.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14)) << "the shown day";
  EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2050, 1, 1));

  // Cancelled: nothing moves.
  f.dialogs.answerOpen(Scripted::button(""));
  f.settle();
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, c}));
  EXPECT_EQ(titlesOf(*list()), (std::vector<std::string>{"a", "b", "c"}));

  click(page->specifyDateButton());
  // The second click opened a new dialog, so its calendar has to be fetched again; the earlier
  // pointer belongs to the dialog already answered.
  calendar = qobject_cast<QCalendarWidget*>(f.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  // The pick has to come before the answer, since confirming applies the date the calendar has at
  // that moment.
  calendar->setSelectedDate(QDate(2026, 12, 20));
  f.dialogs.answerOpen(Scripted::button("confirm"));
  f.settle();
  for (const UuidBytes& moved : {a, c}) {
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(f.storedTask(moved)->date.has_value());
    EXPECT_EQ(model::dateKey(*f.storedTask(moved)->date), "2026-12-20");
  }
  // b was never selected, so it shows that the move touches the selection and not the whole day.
  EXPECT_EQ(model::dateKey(*f.storedTask(b)->date), "2026-12-14");
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(bottomBarShown());
  EXPECT_EQ(titlesOf(*list()), std::vector<std::string>{"b"}) << "the moved tasks left the day";
  EXPECT_EQ(f.router.entries().size(), 2U) << "the page stays";
  // My Day underneath has to drop the moved tasks too, although it is covered while they move.
  EXPECT_EQ(titlesOf(*myDay()->list()), std::vector<std::string>{"b"});
}

// The selection moved by the keyboard onto a day that has room for one of the two: refused with
// the day's counts, nothing moves and the selection stays for another day.
TEST_F(MultiSelectTest, AMoveOntoAFullDayIsRefusedWithItsCountsAndMovesNothing) {
  addThree();
  // One below the limit of 2,000, which is 1,999 tasks. Moving two more would make 2,001, so the
  // whole move is refused; the one free place is not filled with the first of the two.
  std::vector<model::Task> crowd(model::kMaxTasksPerDay - 1);
  for (model::Task& task : crowd) {
    task.date = model::DateTime::local(2026, 12, 20);
    task.createdAt = model::DateTime::nowUtc();
  }
  data::IndependentTasksDao(*f.database).insertTasks(crowd);
  openSelection();
  list()->view()->setFocus();
  list()->view()->setCurrentIndex(list()->model()->index(rowOf("a")));
  QTest::keyClick(list()->view(), Qt::Key_Space);
  list()->view()->setCurrentIndex(list()->model()->index(rowOf("b")));
  QTest::keyClick(list()->view(), Qt::Key_Space);
  f.settle();
  ASSERT_EQ(selected(), (std::set<UuidBytes>{a, b}));
  // The first Tab goes from the list to the No Date button and the second to Specify Date, which
  // Return then presses.
  QTest::keyClick(list()->view(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), page->specifyDateButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  f.settle();
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  auto* calendar = qobject_cast<QCalendarWidget*>(f.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  calendar->setSelectedDate(QDate(2026, 12, 20));
  f.dialogs.answerOpen(Scripted::button("confirm"));
  f.settle();
  ASSERT_EQ(f.snackbars.shown.size(), 1U);
  // The 2 in the text is the size of the selection, not the excess over the limit, which would be
  // 1.
  EXPECT_EQ(f.snackbars.shown.back(),
            "Error: 2026-12-20 holds 1,999 tasks and a day takes at most 2,000: 2 more cannot go "
            "there. Delete or move some of its tasks first, or choose another day.");
  EXPECT_EQ(f.snackbars.kinds.back(), SnackbarKind::error);
  for (const UuidBytes& kept : {a, b}) {
    EXPECT_EQ(model::dateKey(*f.storedTask(kept)->date), "2026-12-14");
  }
  EXPECT_EQ(selected(), (std::set<UuidBytes>{a, b})) << "the selection stays";
  EXPECT_EQ(f.router.entries().size(), 2U);
}

TEST_F(MultiSelectTest, NoDateAsksThenTakesTheDateAwayAndThePageStays) {
  addThree();
  openSelection();
  toggle("b");
  // Two ways of not agreeing: the button whose value is "false", and closing the dialog without a
  // button. Neither may change the task or the selection, so the second round and the confirmed
  // one below start from the same state.
  for (const Scripted& answer : {Scripted::button("false"), Scripted::dismiss()}) {
    click(page->noDateButton());
    ASSERT_EQ(f.dialogs.openCount(), 1U);
    EXPECT_EQ(f.dialogs.last().objectName, "confirmDialog");
    f.dialogs.answerOpen(answer);
    f.settle();
    EXPECT_TRUE(f.storedTask(b)->date.has_value()) << "only a confirmed question acts";
    EXPECT_EQ(selected(), std::set<UuidBytes>{b});
  }
  click(page->noDateButton());
  f.dialogs.answerOpen(Scripted::button("true"));
  f.settle();
  EXPECT_FALSE(f.storedTask(b)->date.has_value());
  EXPECT_TRUE(selected().empty());
  // b is still stored but has no date, so it drops out of a list that shows one day.
  EXPECT_EQ(titlesOf(*list()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(f.router.entries().size(), 2U);
}

TEST_F(MultiSelectTest, DeleteAsksThenDeletesTheSelectionAndClosesThePage) {
  addThree();
  // Gives b a child, so the selection to delete includes a task with a step of its own.
  f.addTask({.content = "b's step", .parent = b});
  openSelection();
  toggle("a");
  toggle("b");
  click(page->deleteButton());
  EXPECT_EQ(f.dialogs.last().title, "Delete Task");
  f.dialogs.answerOpen(Scripted::button("false"));
  f.settle();
  EXPECT_FALSE(f.storedTask(a)->deleted);
  EXPECT_EQ(f.router.entries().size(), 2U);

  // A QPointer turns null when its object is destroyed, which the plain page pointer can't show.
  const QPointer<MultiSelectBar> shown(page);
  // Refusing kept the selection, so the second question is about the same two tasks without
  // toggling them again.
  click(page->deleteButton());
  f.dialogs.answerOpen(Scripted::button("true"));
  f.settle();
  EXPECT_TRUE(f.storedTask(a)->deleted);
  EXPECT_TRUE(f.storedTask(b)->deleted);
  EXPECT_FALSE(f.storedTask(c)->deleted);
  EXPECT_EQ(f.router.entries().size(), 1U) << "back on My Day";
  // An object given to deleteLater() waits for a DeferredDelete event, which processing events
  // inside a test may hold back. Sending these events here lets the page be destroyed before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown.isNull());
  EXPECT_EQ(stack->currentPage(), myDay());
  EXPECT_EQ(titlesOf(*myDay()->list()), std::vector<std::string>{"c"});
  EXPECT_TRUE(f.container.read(engine::selectedTasksProvider).empty());
}

TEST_F(MultiSelectTest, AFailedDeleteSaysWhyAndKeepsThePageAndTheSelection) {
  model::Task linked;
  linked.content = "linked";
  linked.date = monday();
  linked.seq = 1024;
  // A random id for which the test stores nothing, so the delete can't find what the task is
  // linked to and fails.
  linked.link.progressId = UuidBytes::random();
  linked.createdAt = model::DateTime::nowUtc();
  const UuidBytes uuid = data::IndependentTasksDao(*f.database).insertTask(linked);
  openSelection();
  toggle("linked");
  click(page->deleteButton());
  f.dialogs.answerOpen(Scripted::button("true"));
  f.settle();
  EXPECT_FALSE(f.storedTask(uuid)->deleted) << "the account is missing: nothing is deleted";
  ASSERT_EQ(f.snackbars.shown.size(), 1U);
  EXPECT_EQ(f.snackbars.kinds.back(), SnackbarKind::error);
  // The selection is kept, so the bar is still up and the message has to clear its full height.
  EXPECT_EQ(f.snackbars.bottomOffset, page->bottomBar()->height()) << "above the bottom bar";
  EXPECT_EQ(f.router.entries().size(), 2U);
  EXPECT_EQ(selected(), std::set<UuidBytes>{uuid});
}

TEST_F(MultiSelectTest, TheBackArrowAndEscapeEmptyTheSelectionAndClose) {
  addThree();
  openSelection();
  toggle("a");
  click(page->backButton());
  EXPECT_EQ(f.router.entries().size(), 1U);
  EXPECT_TRUE(selected().empty());

  // The stack exists by now, so this pushes a new page over the same My Day and builds nothing
  // else.
  openSelection();
  EXPECT_TRUE(selected().empty()) << "a new page starts with nothing selected";
  toggle("c");
  // Sent to the list view and not to the page, because the rows have the focus when the page
  // opens; Escape has to work from there.
  QTest::keyClick(list()->view(), Qt::Key_Escape);
  f.settle();
  EXPECT_EQ(f.router.entries().size(), 1U);
  EXPECT_TRUE(selected().empty());
}

TEST_F(MultiSelectTest, OnTheTasksWithoutADateOnlySpecifyDateAndDeleteAreOfferedFromToday) {
  f.addTask({.content = "someday", .date = std::nullopt, .seq = 1024});
  f.addTask({.content = "on monday", .seq = 1024});
  // Set before the pages are built, so both lists show the tasks without a date from the start.
  // The task on Monday must then stay out of the titles.
  f.container.notifier(engine::dateIsUnspecifiedProvider).set(true);
  // The day chosen before stays chosen, but the picker starts on today.
  engine::chooseDay(f.container, monday().plusDays(3));
  openSelection();
  EXPECT_EQ(titlesOf(*list()), std::vector<std::string>{"someday"});
  toggle("someday");
  ASSERT_TRUE(bottomBarShown());
  // In this mode the button is not created at all, so the test looks for null and not for a hidden
  // widget.
  EXPECT_EQ(page->noDateButton(), nullptr);
  EXPECT_TRUE(page->specifyDateButton()->isVisibleTo(page));
  EXPECT_TRUE(page->deleteButton()->isVisibleTo(page));

  click(page->specifyDateButton());
  auto* calendar = qobject_cast<QCalendarWidget*>(f.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  // The chosen day is three days after Monday the 14th, the 17th, so a picker that started on the
  // chosen day would fail here.
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14)) << "today";
  // Confirmed without picking, so the task gets the date the calendar opened with. The list still
  // shows only tasks without a date and ends up empty.
  f.dialogs.answerOpen(Scripted::button("confirm"));
  f.settle();
  EXPECT_TRUE(list()->model()->layout().listItems.empty()) << "it has a date now";
  EXPECT_TRUE(selected().empty());
}

// The questions count the selection in the page's language.
struct CountCase {
  const char* locale;
  int count;
  const char* noDateTitle;
  const char* noDateMessage;
  const char* noDateConfirm;
  const char* deleteMessage;
  const char* deleteConfirm;
  // GoogleTest finds this through the argument type and prints, for example, "3 in zh" instead of
  // the bytes of the struct.
  friend void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.count << " in " << c.locale;
  }
};

// MultiSelectTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MultiSelectCounts : public MultiSelectTest, public testing::WithParamInterface<CountCase> {
 public:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used this
  // early.
  MultiSelectCounts() : MultiSelectTest(GetParam().locale) {}
};

TEST_P(MultiSelectCounts, TheNoDateAndDeleteQuestionsCountTheSelectedTasks) {
  const CountCase& asked = GetParam();
  addThree();
  openSelection();
  toggle("a");
  // Handles the counts 1 and 3 only. Another count would leave one row selected and fail the size
  // check at the end of the test.
  if (asked.count == 3) {
    toggle("b");
    toggle("c");
  }
  click(page->noDateButton());
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  EXPECT_EQ(f.dialogs.last().title, asked.noDateTitle);
  EXPECT_EQ(f.dialogs.last().message, asked.noDateMessage);
  // Guards the index below: the confirming button is the second of the two.
  ASSERT_EQ(f.dialogs.last().buttons.size(), 2U);
  EXPECT_EQ(f.dialogs.last().buttons[1].label, asked.noDateConfirm);
  // Dismissing keeps the selection, so the delete question that follows counts the same tasks.
  f.dialogs.answerOpen(Scripted::dismiss());
  f.settle();

  click(page->deleteButton());
  ASSERT_EQ(f.dialogs.openCount(), 1U);
  EXPECT_EQ(f.dialogs.last().message, asked.deleteMessage);
  EXPECT_EQ(f.dialogs.last().buttons[1].label, asked.deleteConfirm);
  f.dialogs.answerOpen(Scripted::dismiss());
  f.settle();
  EXPECT_EQ(selected().size(), static_cast<std::size_t>(asked.count));
}

// One and three tasks cover both English forms, "1 task" and "3 tasks"; in the Chinese texts only
// the number changes.
INSTANTIATE_TEST_SUITE_P(
    BothLanguages, MultiSelectCounts,
    testing::Values(CountCase{"en", 1, "No Date", "Are you sure you want to set 1 task to no date?",
                              "Confirm", "Are you sure you want to delete 1 task?", "Delete"},
                    CountCase{"en", 3, "No Date",
                              "Are you sure you want to set 3 tasks to no date?", "Confirm",
                              "Are you sure you want to delete 3 tasks?", "Delete"},
                    CountCase{"zh", 1, "无日期", "确定要将 1 个任务 设为无日期吗？", "确认",
                              "确定要删除 1 个任务 吗？", "删除"},
                    CountCase{"zh", 3, "无日期", "确定要将 3 个任务 设为无日期吗？", "确认",
                              "确定要删除 3 个任务 吗？", "删除"}),
    [](const testing::TestParamInfo<CountCase>& shown) {
      // Gives names such as en_1 and zh_3. GoogleTest accepts only letters, digits and underscores
      // here and needs each name to be unique, so a new case must differ in locale or count.
      return std::string(shown.param.locale) + "_" + std::to_string(shown.param.count);
    });

}  // namespace
}  // namespace qm::pages
