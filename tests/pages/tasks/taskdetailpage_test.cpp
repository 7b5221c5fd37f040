/*
 * Stores tasks and potential tasks in a test database, opens their detail pages and works them
 * with key presses, clicks and scripted dialog answers, then compares screen, database and route
 * stack. An item goes from a store helper through a read of its row to the opening call, which
 * pushes a route; the page is built from the newest route entry and kept by the fixture. Database,
 * router, dialogs and a clock at noon on Monday, 14 December 2026 are shared through the day
 * fixture. An item must be stored before it is opened, and a potential task before sub-items are
 * added to it.
 */
#include "pages/tasks/taskdetailpage.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/bulktaskactions.h"
#include "engine/ptaskeditcontroller.h"
#include "engine/taskdetails.h"
#include "engine/taskeditcontroller.h"
#include "model/datefunctions.h"
#include "model/stylemodel.h"
#include "model/taskwrapper.h"
#include "pages/common/contentfield.h"
#include "pages/common/datefield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/entityeditor.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/pageservices.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/routepaths.h"
#include "pages/common/starttimefield.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "pages/tasks/convertnotice.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/ptaskdetailpage.h"
#include "pages/tasks/subtasklist.h"
#include "pages/tasks/taskdetailspanel.h"
#include "pages/tasks/taskitemdetail.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;
using test::day::clockTime;
using test::day::DayPageFixture;
using test::day::monday;

// Searches all levels below the parent by object name and type. The result is nullptr when either
// does not match, so callers that dereference it directly rely on the widget being there.
template <class T>
T* child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QString::fromLatin1(name));
}

// Home puts the wheel on row 0 first, so the row is absolute wherever the wheel stood. On the
// clock's wheels the row equals the value: row 7 is 07 hours, row 45 is 45 minutes. A failed null
// check leaves this helper but not the calling test.
void turnWheelTo(WheelPicker* wheel, int row) {
  ASSERT_NE(wheel, nullptr);
  QTest::keyClick(wheel, Qt::Key_Home);
  for (int i = 0; i < row; ++i) {
    QTest::keyClick(wheel, Qt::Key_Down);
  }
}

// Base of the tests here: it stores items, opens their pages and reads what they show. A test that
// opens a page should check the pointer before use, as the open helpers return nullptr when no
// page of the expected type came up.
class TaskDetailTest : public ::testing::Test {
 protected:
  explicit TaskDetailTest(std::string_view locale = "en") : f(locale) {}

  // Takes the task by value, so the caller's copy keeps its own creation time. The time set here
  // differs from the fixture's clock, which makes it visible which of the two a page shows.
  model::UuidBytes storeTask(model::Task task) {
    task.createdAt = model::DateTime::local(2026, 12, 1, 8, 0, 0, 5);
    return data::IndependentTasksDao(*f.database).insertTask(task);
  }
  // Builds an unsaved task with its reminder switched on. Date and start time are independent:
  // nullopt leaves one out, which is how the diagnosis tests get a reminder that cannot ring.
  static model::Task reminding(std::string content, std::optional<model::DateTime> date,
                               std::optional<model::DateTime> start) {
    model::Task task;
    task.content = std::move(content);
    task.date = std::move(date);
    task.startTime = std::move(start);
    model::StyleModel style;
    style.reminder = true;
    task.style = style;
    return task;
  }

  // Opens the item's page as a row of My Day does, and makes it as the window would.
  QWidget* open(const model::TaskWrapper& item) {
    // The number of entries is the sign of success: opening an item may push no route, and then
    // the last entry belongs to something else and must not be built.
    const std::size_t before = f.router.entries().size();
    showTaskItemDetail(f.context, item);
    if (f.router.entries().size() == before) {
      return nullptr;
    }
    // The vector owns the page for the rest of the test, even after its route is popped. Pointers
    // handed out earlier therefore stay valid when a save or delete closes the page.
    pages.emplace_back(f.router.entries().back().page(f.context, pages::RouteMatch{}));
    QWidget* page = pages.back().get();
    page->setParent(&f.host);
    page->resize(f.host.size());
    page->show();
    f.settle();
    return page;
  }
  TaskDetailPage* openTask(const model::UuidBytes& uuid) {
    // Reads the row back instead of using the caller's task, so the page gets the stored order key
    // and times. The uuid must belong to a stored row, since the result is dereferenced unchecked;
    // a softly deleted row still counts.
    const std::optional<model::Task> task = f.storedTask(uuid);
    return qobject_cast<TaskDetailPage*>(open(model::TaskWrapper::task(task->seq, *task)));
  }
  // The wrapper needs the owning plan as well as the item, so both must be stored before the call.
  // Both lookups are dereferenced unchecked.
  PTaskDetailPage* openPTask(const model::UuidBytes& uuid) {
    const std::optional<model::PTask> pTask =
        data::PotentialTasksDao(*f.database).getPotentialTaskWithOrder(uuid);
    const std::optional<model::Plan> owner =
        data::PlanInfosDao(*f.database).getPlanByUuid(pTask->planPk);
    return qobject_cast<PTaskDetailPage*>(
        open(model::TaskWrapper::pTask(pTask->seq, *pTask, *owner)));
  }

  // A plan's potential task on Tuesday at 10:00, with the sub-items given.
  model::UuidBytes storePTask(const std::string& content,
                              const std::vector<std::string>& subs = {}) {
    // Each call makes a new plan and replaces the one remembered, so sub-items added later join
    // the latest plan.
    plan = f.addDailyPlan(content);
    model::PTask pTask;
    pTask.planPk = *plan;
    pTask.content = content;
    pTask.whichDay = monday().plusDays(1);
    pTask.startTime = clockTime(10);
    pTask.seq = 100;
    data::PotentialTasksDao potential(*f.database);
    const model::UuidBytes parent = potential.insertPotentialTasks({pTask}).front();
    for (const std::string& sub : subs) {
      // The size is read before the new uuid is appended: the first sub-item gets 100 + 0 + 1 =
      // 101, the second 102. They sort after their parent at 100 and leave lower keys free for a
      // test to insert before them.
      addSubPTask(parent, sub, 100 + static_cast<std::int64_t>(subUuids.size()) + 1);
    }
    return parent;
  }
  // Needs a plan from storePTask, because it dereferences the remembered one. It writes through
  // the DAO and tells no page, so a list that is already open has to notice the new row by itself.
  model::UuidBytes addSubPTask(const model::UuidBytes& parent, const std::string& content,
                               std::int64_t seq) {
    model::PTask sub;
    sub.planPk = *plan;
    sub.content = content;
    sub.whichDay = monday().plusDays(1);
    // The link is optional and starts empty, so it has to be created before the parent can be set
    // in it.
    sub.link = model::LinkModel{};
    sub.link->parentId = parent;
    sub.seq = seq;
    subUuids.push_back(data::PotentialTasksDao(*f.database).insertPotentialTasks({sub}).front());
    return subUuids.back();
  }

  std::string title(QWidget* page) {
    return child<QLabel>(page, "editorTitle")->text().toStdString();
  }
  // Clicks a button as a user could, so a missing or hidden button fails instead of being clicked
  // anyway. The failure ends this helper while the test goes on. Answers to a question that the
  // click raises must be queued beforehand.
  void press(QWidget* page, const char* button) {
    auto* widget = child<QPushButton>(page, button);
    ASSERT_NE(widget, nullptr) << button;
    // Visibility is asked relative to the page, so the answer holds even when the host window
    // itself is not shown.
    ASSERT_TRUE(widget->isVisibleTo(page)) << button;
    widget->click();
    f.settle();
  }
  std::string errorText(QWidget* page) {
    auto* label = child<QLabel>(page, "editorErrorText");
    // A hidden label counts as no error, whatever text it still holds.
    return label->isVisibleTo(page) ? label->text().toStdString() : std::string();
  }
  // One base entry stays at the bottom of the stack, so a single open page makes two entries.
  bool isOpen() const { return f.router.entries().size() > 1; }

  // Declared before the pages so that it is destroyed after them. The pages are children of its
  // host; were the host to go first, it would delete them and the vector would delete them again.
  DayPageFixture f;
  std::vector<std::unique_ptr<QWidget>> pages;
  std::optional<model::UuidBytes> plan;
  // Sub-items in the order they were added, across all calls, so front() is the first one ever
  // stored.
  std::vector<model::UuidBytes> subUuids;
};

// Changes the content, completion and date on one page, checks that the row is untouched, then
// saves once and reads all of them back.
TEST_F(TaskDetailTest, EditedFieldsAreStoredOnSaveOnly) {
  const model::UuidBytes uuid = storeTask(reminding("Call the bank", monday(), clockTime(9, 30)));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(title(page), "Edit Task");

  QPlainTextEdit* text = page->contentField()->editor();
  // Typing goes in at the cursor, so it is moved to the end to append the words.
  text->moveCursor(QTextCursor::End);
  QTest::keyClicks(text, QStringLiteral(" today"));
  EXPECT_EQ(title(page), "Edit Task *");

  // Done: the completion time shows at once, as the clock reads now.
  EXPECT_FALSE(page->completedAtRow()->isVisibleTo(page));
  QTest::keyClick(page->completedRow(), Qt::Key_Space);
  ASSERT_TRUE(page->completedAtRow()->isVisibleTo(page));
  EXPECT_EQ(page->completedAtRow()->subtitle(), QStringLiteral("2026-12-14 12:00"));

  // The completion clock: its hour and minute change, its day stays.
  page->completedAtRow()->activate();
  ASSERT_EQ(f.dialogs.last().objectName, "clockPickerDialog");
  turnWheelTo(child<WheelPicker>(f.dialogs.last().content, "clockPickerHours"), 7);
  turnWheelTo(child<WheelPicker>(f.dialogs.last().content, "clockPickerMinutes"), 45);
  // Answers the dialog that is already open, after its wheels were turned. Questions raised inside
  // a click get their answer through queue() before the click instead.
  f.dialogs.answerOpen(Scripted::button("confirm"));
  EXPECT_EQ(page->completedAtRow()->subtitle(), QStringLiteral("2026-12-14 07:45"));

  // A new date carries the start time along.
  page->dateField()->pick();
  auto* calendar = qobject_cast<QCalendarWidget*>(f.dialogs.last().content.data());
  ASSERT_NE(calendar, nullptr);
  calendar->setSelectedDate(QDate(2026, 12, 18));
  f.dialogs.answerOpen(Scripted::button("confirm"));
  EXPECT_EQ(f.storedTask(uuid)->content, "Call the bank") << "nothing stored before Save";

  press(page, "editorSaveButton");
  const std::optional<model::Task> stored = f.storedTask(uuid);
  EXPECT_EQ(stored->content, "Call the bank today");
  EXPECT_TRUE(stored->done);
  ASSERT_TRUE(stored->completedAt);
  // The completion stays on the 14th although the task's own date moves to the 18th: the two are
  // edited independently.
  EXPECT_EQ(model::dateKey(*stored->completedAt), "2026-12-14");
  EXPECT_EQ(stored->completedAt->hour(), 7);
  EXPECT_EQ(stored->completedAt->minute(), 45);
  EXPECT_EQ(model::dateKey(*stored->date), "2026-12-18");
  EXPECT_EQ(stored->startTime->hour(), 9);
  EXPECT_EQ(stored->startTime->minute(), 30);
  EXPECT_FALSE(isOpen()) << "Save closes the page";
}

TEST_F(TaskDetailTest, AContentOfSeveralLinesOpensWithItsFirstLineInView) {
  model::Task task;
  task.content = "Plan the trip 计划旅行\nBook the train 订火车票\nPack 收拾行李";
  task.date = monday();
  // The host is shown before the page is opened, because the checks below depend on real layout
  // and scrolling.
  f.host.show();
  TaskDetailPage* page = openTask(storeTask(task));
  ASSERT_NE(page, nullptr);
  QPlainTextEdit* text = page->contentField()->editor();
  // The point just inside the top left corner lies on the topmost line drawn; block 0 there means
  // the text is not scrolled.
  EXPECT_EQ(text->cursorForPosition(QPoint(1, 1)).blockNumber(), 0) << "the title is hidden";
  EXPECT_EQ(text->verticalScrollBar()->value(), 0);
  // The document counts one closing paragraph separator as a character, so the last cursor
  // position is one less than the count.
  EXPECT_EQ(text->textCursor().position(), text->document()->characterCount() - 1)
      << "typing still goes on where the text ends";
}

TEST_F(TaskDetailTest, TheContentFieldIsAsHighAsItsTextWhateverChangesIt) {
  model::Task task;
  // Two lines, the first one long enough to wrap: three as shown.
  task.content =
      "Buy milk and jam at the shop on the corner, then bread, eggs, butter and cheese from the "
      "market by the station before it closes 买牛奶和果酱\nand a cake";
  task.date = monday();
  f.host.show();
  TaskDetailPage* page = openTask(storeTask(task));
  ASSERT_NE(page, nullptr);
  QPlainTextEdit* text = page->contentField()->editor();
  // The last line, as the field draws it, ends inside the field and without room for another.
  const auto fits = [&](const char* when) {
    SCOPED_TRACE(when);
    f.settle();
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    const QRect last = text->cursorRect(end);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0) << "the first line scrolled away";
    // A rectangle's bottom is its last pixel row, so in a viewport 60 high the lowest visible row
    // is 59: a line ending at 59 fits, one ending at 60 is cut.
    EXPECT_LE(last.bottom(), text->viewport()->height() - 1) << "the last line is cut";
    EXPECT_LT(text->viewport()->height() - last.bottom(), last.height())
        << "room for a line that is not there";
  };
  fits("reopened");
  text->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(text, QStringLiteral(" and jam"));
  fits("typing on the second line");
  // Measured after the typing above, so it is the height of exactly the text that the later steps
  // return to. It means two paragraphs, of which the first takes more than one line on screen.
  const int twoLines = text->height();
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, QStringLiteral("gjpqy"));
  fits("typing a third line");
  EXPECT_GT(text->height(), twoLines);
  // Six steps back: the five letters and the line break before them.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(text, Qt::Key_Backspace);
  }
  fits("back to two lines");
  EXPECT_EQ(text->height(), twoLines);
  // A narrower page wraps the lines into more; a wider one takes them back.
  const int wide = page->width();
  page->resize(ui::kWindowMinWidth, page->height());
  fits("narrow");
  EXPECT_GT(text->height(), twoLines);
  page->resize(wide, page->height());
  fits("wide again");
  EXPECT_EQ(text->height(), twoLines);
}

TEST_F(TaskDetailTest, AFailingSaveKeepsThePageAndTheStoredTask) {
  const model::UuidBytes uuid = storeTask(reminding("Pay rent", monday(), clockTime(9)));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  // An account that is not stored: the edit's progress entry cannot be written.
  model::LinkModel link;
  link.progressId = model::UuidBytes::random();
  page->controller().setLink(link);
  model::Task renamed = page->controller().value();
  renamed.content = "Pay the rent";
  page->controller().setValue(renamed);

  press(page, "editorSaveButton");
  EXPECT_TRUE(isOpen());
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(errorText(page).rfind("Error: ", 0), 0U) << errorText(page);
  // The failing progress entry takes the new content down with it: a save is stored whole or not
  // at all.
  EXPECT_EQ(f.storedTask(uuid)->content, "Pay rent");
  EXPECT_EQ(title(page), "Edit Task *");
}

// A full disk (the file may not take another page) reads as such, with what to do.
TEST_F(TaskDetailTest, ASaveOnAFullDiskSaysSoAndWhatToDo) {
  const model::UuidBytes uuid = storeTask(reminding("Pay rent", monday(), clockTime(9)));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  model::Task renamed = page->controller().value();
  // Too long for the room left in the pages the row is on.
  renamed.content = "Pay the rent " + std::string(6000, 'n');
  page->controller().setValue(renamed);
  // Compacts the file first, so that no free pages remain inside it which the longer text could
  // fill. The page count must be read after this, as compacting can lower it.
  f.database->execute("VACUUM");
  const std::int64_t stored =
      f.database->queryScalar<std::int64_t>("PRAGMA page_count").value_or(0);
  // SQLite answers with the limit now in force and does not set it below the current size. Getting
  // the same number back proves that the file cannot grow by a single page.
  ASSERT_EQ(
      f.database->queryScalar<std::int64_t>("PRAGMA max_page_count = " + std::to_string(stored)),
      stored);

  press(page, "editorSaveButton");
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(errorText(page),
            "Error: The disk that holds the data file is full: nothing was saved. Free some space "
            "on the disk, then try again.");
  EXPECT_EQ(f.storedTask(uuid)->content, "Pay rent");
}

// Walks one task through the reasons that block a reminder. The edits go straight to the
// controller, and the text must follow each of them without a save.
TEST_F(TaskDetailTest, TheDiagnosisFollowsTheEditedTask) {
  const model::UuidBytes uuid = storeTask(reminding("Stretch", std::nullopt, std::nullopt));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  ReminderDiagnostics* diagnostics = page->diagnostics();
  ASSERT_TRUE(diagnostics->isVisibleTo(page));
  EXPECT_EQ(diagnostics->label()->text().toStdString(),
            "This task will not remind you because:\n• No date set\n• No start time set");

  engine::TaskEditController& controller = page->controller();
  controller.setValue(engine::withDate(controller.value(), monday()));
  // The clock stands at 12:00, so 11:59 has just passed while 12:30 below still lies ahead.
  controller.setValue(engine::withStartClock(controller.value(), clockTime(11, 59)));
  EXPECT_EQ(diagnostics->label()->text().toStdString(),
            "This task will not remind you because:\n• Start time has passed");
  controller.setValue(engine::withStartClock(controller.value(), clockTime(12, 30)));
  EXPECT_FALSE(diagnostics->isVisibleTo(page)) << "it will remind";

  // The start time still lies ahead here, so being done is the one reason left to show.
  controller.setValue(engine::withDone(controller.value(), true));
  EXPECT_EQ(diagnostics->label()->text().toStdString(),
            "This task will not remind you because:\n• Task is already completed");
  QTest::keyClick(page->reminderSwitch()->toggle(), Qt::Key_Space);
  EXPECT_FALSE(diagnostics->isVisibleTo(page)) << "no reminder, nothing to explain";
}

TEST_F(TaskDetailTest, WithoutDesktopNotificationsTheDiagnosisSaysSo) {
  // Set before the page is opened, so that its first diagnosis already counts it.
  f.reminders->available = false;
  const model::UuidBytes uuid = storeTask(reminding("Stretch", monday(), clockTime(18)));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  ReminderDiagnostics* diagnostics = page->diagnostics();
  ASSERT_TRUE(diagnostics->isVisibleTo(page)) << "the time lies ahead, but nothing can ring";
  EXPECT_EQ(diagnostics->label()->text().toStdString(),
            "This task will not remind you because:\n• Desktop notifications are unavailable");
}

TEST_F(TaskDetailTest, ASubTaskFollowsItsParent) {
  const model::UuidBytes parent = storeTask(reminding("Move house", monday(), clockTime(8)));
  model::Task sub = reminding("Pack books", monday(), std::nullopt);
  sub.link.parentId = parent;
  TaskDetailPage* page = openTask(storeTask(sub));
  ASSERT_NE(page, nullptr);
  // Fields that a sub-task does not have are not built at all, so their getters return nullptr,
  // and code that uses them must check. The date is built but cannot be changed.
  EXPECT_EQ(page->reminderSwitch(), nullptr);
  EXPECT_EQ(page->diagnostics(), nullptr);
  EXPECT_EQ(page->startTimeField(), nullptr);
  EXPECT_FALSE(page->dateField()->hasAction()) << "the date is read-only";
  EXPECT_FALSE(page->dateField()->clearButton()->isVisibleTo(page));
}

// Takes a task through all three questions. The scripted answers "true" and "false" stand for
// confirming and cancelling, and each must be queued before the press that asks.
TEST_F(TaskDetailTest, DeleteRestoreAndPurgeGoThroughTheirQuestions) {
  const model::UuidBytes uuid = storeTask(reminding("Water plants", monday(), std::nullopt));
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  f.dialogs.queue(Scripted::button("false"));
  press(page, "editorDeleteButton");
  EXPECT_EQ(f.dialogs.last().title, "Delete Task");
  EXPECT_EQ(f.dialogs.last().message, "Water plants");
  EXPECT_FALSE(f.storedTask(uuid)->deleted) << "cancelled";
  EXPECT_TRUE(isOpen());

  f.dialogs.queue(Scripted::button("true"));
  press(page, "editorDeleteButton");
  // The row is still there after Delete, only marked, which is why the page can be opened on it
  // again below.
  EXPECT_TRUE(f.storedTask(uuid)->deleted);
  EXPECT_FALSE(isOpen());

  page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(child<QPushButton>(page, "editorDeleteButton")->isVisibleTo(page));
  f.dialogs.queue(Scripted::button("true"));
  press(page, "editorRestoreButton");
  EXPECT_FALSE(f.storedTask(uuid)->deleted);

  f.router.pop();
  // Deleting through the DAO raises no question, so the answer queued next is left for the purge.
  data::IndependentTasksDao(*f.database).softDeleteTask(uuid);
  page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  f.dialogs.queue(Scripted::button("true"));
  press(page, "editorDeleteForeverButton");
  // Unlike a delete, a purge removes the row, so the lookup comes back empty.
  EXPECT_FALSE(f.storedTask(uuid));
}

TEST_F(TaskDetailTest, ARelatedLinkAsksAboutUnsavedChangesFirst) {
  const model::UuidBytes planUuid = f.addDailyPlan("Read");
  model::Task task = reminding("Read a chapter", monday(), std::nullopt);
  task.planPk = planUuid;
  const model::UuidBytes uuid = storeTask(task);
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  ListRow* planRow = page->detailsPanel()->planRow();

  // Unchanged: the plan opens over the task.
  planRow->activate();
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(planUuid));
  f.router.pop();

  model::Task edited = page->controller().value();
  edited.content = "Read two chapters";
  page->controller().setValue(edited);
  // Dismissing the question is a third outcome beside saving and discarding: the edit is kept and
  // the link is not followed.
  f.dialogs.queue(Scripted::dismiss());
  planRow->activate();
  f.settle();
  EXPECT_EQ(f.dialogs.last().title, "Save Changes");
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(f.router.entries().size(), 2U) << "staying keeps the page and opens nothing";

  f.dialogs.queue(Scripted::button("true"));
  planRow->activate();
  f.settle();
  EXPECT_EQ(f.storedTask(uuid)->content, "Read two chapters") << "saved before leaving";
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(planUuid));
  // Three entries are the base, the task and the plan.
  EXPECT_EQ(f.router.entries().size(), 3U) << "the saved task stays below the plan";
}

TEST_F(TaskDetailTest, APlanIsMadeFromATaskWithoutOne) {
  model::Task task = reminding("Stretch", monday(), clockTime(7, 5));
  task.tag = {"health"};
  const model::UuidBytes uuid = storeTask(task);
  TaskDetailPage* page = openTask(uuid);
  ASSERT_NE(page, nullptr);
  // Stored rows carry the times the store gave them.
  EXPECT_EQ(page->detailsPanel()->updatedRow()->subtitle(),
            QStringLiteral("2026-12-14 12:00:00.000"));
  EXPECT_EQ(page->detailsPanel()->createdRow()->subtitle(),
            QStringLiteral("2026-12-14 12:00:00.000"));
  {
    model::Task unsaved = task;
    unsaved.uuid = model::UuidBytes::random();
    unsaved.createdAt = model::DateTime::local(2026, 12, 1, 8, 0, 0, 5);
    // Built directly from a task that is in no table, so it shows the task's own creation time
    // down to the millisecond and "null" for the missing update time. The block ends its life
    // before the stored page is worked on.
    TaskDetailPage fresh(f.context, unsaved);
    EXPECT_EQ(fresh.detailsPanel()->updatedRow()->subtitle(), QStringLiteral("null"));
    EXPECT_EQ(fresh.detailsPanel()->createdRow()->subtitle(),
              QStringLiteral("2026-12-01 08:00:00.005"));
  }

  // A discarded edit is not what the plan is made from.
  model::Task edited = page->controller().value();
  edited.content = "Stretch twice";
  page->controller().setValue(edited);
  // "false" discards the edit and still follows the link. The plan is then made from the stored
  // content, "Stretch".
  f.dialogs.queue(Scripted::button("false"));
  page->detailsPanel()->planRow()->activate();
  f.settle();
  const std::vector<model::Plan> plans = data::PlanInfosDao(*f.database).getPlans();
  ASSERT_EQ(plans.size(), 1U);
  EXPECT_EQ(plans.front().behavior(), "Stretch");
  // The plan takes its time from the task's start, with zeros filled in: 7 hours and 5 minutes
  // become "07:05".
  EXPECT_EQ(plans.front().model.at, "07:05");
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(plans.front().uuid));
  // Base and plan: after a discard the plan takes the editor's place, whereas a saved task would
  // remain below it as a third entry.
  EXPECT_EQ(f.router.entries().size(), 2U) << "the discarded editor is gone";
  EXPECT_FALSE(f.storedTask(uuid)->planPk) << "the task is not linked to the plan";
}

// Fills the store with 100 plans, then asks for one more. The refusal must leave both the plans
// and the route stack as they were and reach the user as a snackbar.
TEST_F(TaskDetailTest, NoPlanIsMadeAtTheLimit) {
  for (int i = 0; i < 100; ++i) {
    f.addDailyPlan("plan " + std::to_string(i));
  }
  TaskDetailPage* page = openTask(storeTask(reminding("One more", monday(), std::nullopt)));
  ASSERT_NE(page, nullptr);
  page->detailsPanel()->planRow()->activate();
  f.settle();
  EXPECT_EQ(data::PlanInfosDao(*f.database).getPlans().size(), 100U);
  EXPECT_EQ(f.router.entries().size(), 2U) << "no route pushed";
  // Stops the test here when nothing was shown, since back() on an empty container is undefined.
  ASSERT_FALSE(f.snackbars.shown.empty());
  EXPECT_EQ(f.snackbars.shown.back().rfind("Error: ", 0), 0U);
}

TEST_F(TaskDetailTest, APotentialTaskBecomesARealOneAndClosesItsPage) {
  const model::UuidBytes uuid = storePTask("Clean the flat", {"Kitchen"});
  PTaskDetailPage* page = openPTask(uuid);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(title(page), "Task Details");
  // The copy button may be either absent or hidden; both satisfy this check.
  EXPECT_FALSE(child<QPushButton>(page, "editorCopyButton") &&
               child<QPushButton>(page, "editorCopyButton")->isVisibleTo(page));
  EXPECT_FALSE(page->durationField()->hasAction());
  EXPECT_FALSE(page->dateField()->hasAction());

  // An unsaved start time goes into the real task.
  page->startTimeField()->pick();
  turnWheelTo(child<WheelPicker>(f.dialogs.last().content, "clockPickerHours"), 16);
  turnWheelTo(child<WheelPicker>(f.dialogs.last().content, "clockPickerMinutes"), 15);
  f.dialogs.answerOpen(Scripted::button("confirm"));
  ASSERT_NE(page->convertNotice(), nullptr);
  // Nothing was saved before this click, so the 16:15 expected below can come only from the page's
  // edited value.
  page->convertNotice()->convertLink()->click();
  f.settle();

  EXPECT_FALSE(isOpen());
  const auto tasks =
      data::IndependentTasksDao(*f.database).getTasksOfDate(monday().plusDays(1), std::nullopt);
  ASSERT_EQ(tasks.size(), 1U);
  EXPECT_EQ(tasks.front().content, "Clean the flat");
  EXPECT_EQ(tasks.front().startTime->hour(), 16);
  EXPECT_EQ(tasks.front().planPk, plan);
  const auto stored = data::PotentialTasksDao(*f.database).getPotentialTaskWithOrder(uuid);
  // The potential task is marked deleted instead of removed, so it can still be read by its uuid.
  EXPECT_TRUE(stored->deleted);
}

TEST_F(TaskDetailTest, EnterPressesTheFocusedConvertLinkAndTheHeadersCancel) {
  f.host.show();
  f.host.activateWindow();
  // Keyboard focus needs an active window, so the test waits for it before moving the focus to the
  // link.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
  PTaskDetailPage* preview = openPTask(storePTask("Clean the flat"));
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->convertNotice(), nullptr);
  QPushButton* link = preview->convertNotice()->convertLink();
  link->setFocus(Qt::TabFocusReason);
  // Whether a QPushButton outside a dialog answers Return depends on its settings and the
  // platform. Space would not show that Enter works here.
  QTest::keyClick(link, Qt::Key_Return);
  f.settle();
  EXPECT_FALSE(isOpen()) << "the link converted the preview and closed its page";
  EXPECT_EQ(data::IndependentTasksDao(*f.database)
                .getTasksOfDate(monday().plusDays(1), std::nullopt)
                .size(),
            1U);

  TaskDetailPage* page = openTask(storeTask(reminding("Call the bank", monday(), std::nullopt)));
  ASSERT_NE(page, nullptr);
  auto* cancel = child<QPushButton>(page, "editorCancelButton");
  ASSERT_NE(cancel, nullptr);
  cancel->setFocus(Qt::TabFocusReason);
  QTest::keyClick(cancel, Qt::Key_Return);
  f.settle();
  EXPECT_FALSE(isOpen()) << "Cancel left the unchanged task";
}

TEST_F(TaskDetailTest, AFailedConversionStaysOnThePage) {
  const model::UuidBytes uuid = storePTask("Clean the flat");
  PTaskDetailPage* page = openPTask(uuid);
  ASSERT_NE(page, nullptr);
  // The trigger makes the insert of the real task fail inside the database, and its message must
  // reach the page's error text. The potential task must then stay unmarked, or the item would be
  // lost from both tables.
  f.database->executeUncached(
      "CREATE TRIGGER refuse BEFORE INSERT ON independent_tasks "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  page->convertNotice()->convertLink()->click();
  f.settle();
  EXPECT_TRUE(isOpen());
  EXPECT_NE(errorText(page).find("disk is full"), std::string::npos) << errorText(page);
  EXPECT_FALSE(data::PotentialTasksDao(*f.database).getPotentialTaskWithOrder(uuid)->deleted)
      << "nothing converted";
}

TEST_F(TaskDetailTest, APotentialSubTaskIsNotConverted) {
  const model::UuidBytes parent = storePTask("Clean the flat", {"Kitchen"});
  PTaskDetailPage* page = openPTask(subUuids.front());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->convertNotice(), nullptr);
  // Calls the conversion directly because a sub-task has no link to click. The method has to
  // refuse by itself: no real task appears, and the parent stays undeleted too.
  page->convert();
  f.settle();
  EXPECT_TRUE(isOpen());
  EXPECT_TRUE(data::IndependentTasksDao(*f.database)
                  .getTasksOfDate(monday().plusDays(1), std::nullopt)
                  .empty());
  EXPECT_FALSE(data::PotentialTasksDao(*f.database).getPotentialTaskWithOrder(parent)->deleted);
}

TEST_F(TaskDetailTest, ThePotentialTaskSavesItsStartOnItsDay) {
  const model::UuidBytes uuid = storePTask("Practise piano");
  PTaskDetailPage* page = openPTask(uuid);
  ASSERT_NE(page, nullptr);
  page->startTimeField()->pick();
  // Only the hour is turned. The start is expected on the item's own day, Tuesday the 15th, and
  // not on the clock's today, the 14th.
  turnWheelTo(child<WheelPicker>(f.dialogs.last().content, "clockPickerHours"), 18);
  f.dialogs.answerOpen(Scripted::button("confirm"));
  EXPECT_EQ(title(page), "Task Details *");
  press(page, "editorSaveButton");
  const auto stored = data::PotentialTasksDao(*f.database).getPotentialTaskWithOrder(uuid);
  EXPECT_EQ(model::dateKey(*stored->startTime), "2026-12-15");
  EXPECT_EQ(stored->startTime->hour(), 18);
  EXPECT_TRUE(stored->changed);
}

TEST_F(TaskDetailTest, TheSubTaskListFollowsItsRowsAndOpensThem) {
  const model::UuidBytes parent = storePTask("Clean the flat", {"Kitchen", "Windows"});
  PTaskDetailPage* page = openPTask(parent);
  ASSERT_NE(page, nullptr);
  SubTaskList* list = page->subTasks();
  ASSERT_TRUE(list->isVisibleTo(page));
  EXPECT_EQ(list->heading()->text(), QStringLiteral("Sub Tasks"));
  // Reads the rows from the model in shown order at each call, so the same lambda serves before
  // and after every change.
  const auto contents = [list] {
    std::vector<std::string> out;
    DayListModel* model = list->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      out.push_back(model->rowAt(row).item->content());
    }
    return out;
  };
  EXPECT_EQ(contents(), (std::vector<std::string>{"Kitchen", "Windows"}));
  EXPECT_FALSE(list->list()->model()->rowAt(0).state.indented) << "compact rows";

  addSubPTask(parent, "Balcony", 50);
  f.settle();
  // Order key 50 sorts before 101 and 102, so the row added last comes first.
  EXPECT_EQ(contents(), (std::vector<std::string>{"Balcony", "Kitchen", "Windows"}));

  // A new order key moves the row.
  PageServices(f.container).bulkActions().upsertOrderRow(model::TaskType::pTask, subUuids[0], 500);
  f.settle();
  // Kitchen moves from 101 to 500 and so falls behind Windows at 102.
  EXPECT_EQ(contents(), (std::vector<std::string>{"Balcony", "Windows", "Kitchen"}));

  list->list()->open(0);
  f.settle();
  ASSERT_EQ(f.router.entries().size(), 3U);
  // This page gets no host and is not shown, as only its controller is read. The vector still has
  // to own it.
  auto* sub = qobject_cast<PTaskDetailPage*>(
      pages.emplace_back(f.router.entries().back().page(f.context, pages::RouteMatch{})).get());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->controller().content(), "Balcony");
}

TEST_F(TaskDetailTest, TheSubTaskBoxIsAsHighAsItsRows) {
  PTaskDetailPage* page = openPTask(storePTask("Clean the flat", {"Kitchen"}));
  ASSERT_NE(page, nullptr);
  f.host.show();
  f.settle();
  ASSERT_TRUE(page->isVisible());
  SubTaskList* box = page->subTasks();
  QListView* view = box->list()->view();
  // Makes sure that there is a single row, so the hint of row 0 below accounts for the whole list.
  ASSERT_EQ(box->list()->model()->layout().listItems.size(), 1U);
  // The frame is drawn at the top and the bottom, hence twice its width on top of the row.
  EXPECT_EQ(view->height(), view->sizeHintForRow(0) + 2 * view->frameWidth()) << "one row";
  // The heading, the row and the box's margins and gap: nothing blank below the row.
  const QMargins margins = box->contentsMargins() + box->layout()->contentsMargins();
  EXPECT_LE(box->height(), margins.top() + box->heading()->sizeHint().height() +
                               box->layout()->spacing() + view->height() + margins.bottom());
}

TEST_F(TaskDetailTest, TheSubTaskListLeavesTheWheelToThePage) {
  PTaskDetailPage* page = openPTask(storePTask("Clean the flat", {"Kitchen", "Windows"}));
  ASSERT_NE(page, nullptr);
  QWidget* rows = page->subTasks()->list()->view()->viewport();
  const QPointF at(rows->width() / 2.0, rows->height() / 2.0);
  // One notch in each direction, as 120 is the usual step of a wheel. An event starts out
  // accepted, so finding it unaccepted means that the list's handling ignored it.
  for (const int delta : {120, -120}) {
    QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(rows, &wheel);
    // Ignored, the toolkit hands a wheel turned by the user on to the scrolling form.
    EXPECT_FALSE(wheel.isAccepted()) << delta;
  }
}

TEST_F(TaskDetailTest, AnItemNoLongerStoredOpensNothing) {
  const model::UuidBytes uuid = storeTask(reminding("Gone", monday(), std::nullopt));
  // Keeps a copy from before the purge, as a list on screen might. Opening must look at the
  // database and not rely on this copy; no route is pushed, so the helper returns nullptr.
  const model::Task task = *f.storedTask(uuid);
  PageServices(f.container).operations().purgeTask(model::TaskType::task, uuid);
  EXPECT_EQ(open(model::TaskWrapper::task(task.seq, task)), nullptr);
}

// Runs the same helpers with the Chinese locale, which has to be handed to the fixture when it is
// constructed.
class TaskDetailChineseTest : public TaskDetailTest {
 protected:
  TaskDetailChineseTest() : TaskDetailTest("zh") {}
};

TEST_F(TaskDetailChineseTest, ThePagesSpeakChinese) {
  TaskDetailPage* page = openTask(storeTask(reminding("拉伸", std::nullopt, std::nullopt)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(title(page), "编辑任务");
  EXPECT_EQ(page->diagnostics()->label()->text().toStdString(),
            "当前任务不会到点提醒，因为：\n• 没有设定日期\n• 没有设定开始时间");
  EXPECT_EQ(page->detailsPanel()->section()->header()->titleLabel()->text(),
            QStringLiteral("更多"));
  // Takes the task's route off the stack, so that the potential task opens from the base entry as
  // the first page did.
  f.router.pop();
  EXPECT_EQ(title(openPTask(storePTask("打扫"))), "任务详情");
}

}  // namespace
}  // namespace qm::pages
