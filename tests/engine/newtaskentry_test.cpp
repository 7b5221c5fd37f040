/*
 * Follows typed text on its way to a stored task: the form's wording, the submitted entry, its
 * date and start time, then creation against a test database. The NewTaskForm tests work on plain
 * values. The NewTaskCreationTest ones call createTaskFromNewItem with a ready entry, or
 * addTaskFromDraft, which also resets the draft held by the container once a task is stored.
 * Results are read back from the tables, the log entries and the reminders double, so a
 * half-finished write would show.
 */
#include "engine/newtaskentry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "engine/daytaskrows.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"
#include "tests/support/engine/taskfixtures.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::TempItemState;
using std::chrono::minutes;

const std::optional<std::string> kNewTaskZone = "Asia/Shanghai";

// Starts from the default draft so that the content is the one difference. The default's date
// marker matters too: newTaskDate reads it as "no date chosen".
TempItemState newTaskDraftWith(std::string content) {
  TempItemState entry = TempItemNotifier::newTaskDraft();
  entry.content = std::move(content);
  return entry;
}

TEST(NewTaskForm, TheBarShowsTheTypedDraftAndTheFormItsTextsInBothLanguages) {
  const services::AppLocalizations& en = services::lookupAppLocalizations("en");
  const services::AppLocalizations& zh = services::lookupAppLocalizations("zh");
  EXPECT_EQ(addTaskBarLine(TempItemNotifier::newTaskDraft(), en),
            (AddTaskBarLine{"Add a Task", false}));
  EXPECT_EQ(addTaskBarLine(TempItemNotifier::newTaskDraft(), zh),
            (AddTaskBarLine{"添加任务", false}));
  // The flag tells typed text from the localized prompt, which stands in while the draft has no
  // content.
  EXPECT_EQ(addTaskBarLine(newTaskDraftWith("half typed"), zh),
            (AddTaskBarLine{"half typed", true}));
  EXPECT_EQ(newTaskFormTexts(en),
            (NewTaskFormTexts{"New Task", "Cancel", "Add", "What needs to be done?"}));
  EXPECT_EQ(newTaskFormTexts(zh), (NewTaskFormTexts{"新任务", "取消", "添加", "需要做什么？"}));
  // The form takes several lines for the list without a date and a single line for a day.
  EXPECT_TRUE(newTaskFormIsMultiLine(std::nullopt));
  EXPECT_FALSE(newTaskFormIsMultiLine(DateTime::local(2026, 12, 14)));
}

TEST(NewTaskForm, TheSubmittedEntryTrimsTheTextAndKeepsTheOptions) {
  TempItemState entry = newTaskDraftWith("typed before");
  entry.timeTaken = minutes(20);
  entry.reminder = true;
  entry.progressId = model::UuidBytes::random();
  entry.timezone = "Europe/Berlin";
  entry.enableSync = false;

  // Trimming must cover the ideographic space U+3000 as well as the ASCII blanks, at both ends.
  // The text passed here replaces the draft's own "typed before".
  const TempItemState submitted = submittedEntry(" \t 买牛奶\u3000\n", entry);
  EXPECT_EQ(submitted.content, "买牛奶");
  EXPECT_EQ(submitted.timeTaken, minutes(20));
  EXPECT_EQ(submitted.reminder, true);
  EXPECT_EQ(submitted.progressId, entry.progressId);
  EXPECT_EQ(submitted.selectedDate, model::emptyDate());
  // Not every option survives: the Berlin zone is dropped and sync, switched off above, comes back
  // on.
  EXPECT_EQ(submitted.timezone, std::nullopt);
  EXPECT_EQ(submitted.enableSync, true);
  EXPECT_EQ(submittedEntry("  \u3000 ", entry).content, "") << "blank text is not rejected";
}

// The draft's date has three states. The emptyDate marker falls back on the bar's day, a real date
// wins over the bar, and nullopt means the user cleared it, so the bar must not fill it in again.
TEST(NewTaskForm, ThePickedDateWinsAndThePickedTimeMovesOntoTheDate) {
  const DateTime bar = DateTime::local(2026, 12, 14, 15);
  TempItemState entry = newTaskDraftWith("x");
  EXPECT_EQ(newTaskDate(entry, bar), bar) << "no date chosen: the bar's day";
  EXPECT_EQ(newTaskDate(entry, std::nullopt), std::nullopt);
  entry.selectedDate = DateTime::local(2026, 12, 20);
  EXPECT_EQ(newTaskDate(entry, bar), DateTime::local(2026, 12, 20));
  entry.selectedDate = std::nullopt;
  EXPECT_EQ(newTaskDate(entry, bar), std::nullopt) << "a cleared date is no date";

  // The day comes from the bar and the time of day from the picker, so the bar's own 15:00 is lost
  // and 9:30 remains.
  EXPECT_EQ(newTaskStart(DateTime::local(0, 1, 1, 9, 30), bar),
            DateTime::local(2026, 12, 14, 9, 30));
  // The result keeps the picked time's UTC kind although the bar is local, and nothing is rounded:
  // 5 s, 7 ms and 9 µs carry over.
  EXPECT_EQ(newTaskStart(DateTime::utc(0, 1, 1, 9, 30, 5, 7, 9), bar),
            DateTime::utc(2026, 12, 14, 9, 30, 5, 7, 9));
  // With no day to move onto, the picked time stays on its placeholder date in year 0.
  EXPECT_EQ(newTaskStart(DateTime::local(0, 1, 1, 9, 30), std::nullopt),
            DateTime::local(0, 1, 1, 9, 30));
  EXPECT_EQ(newTaskStart(std::nullopt, bar), std::nullopt);
}

class NewTaskCreationTest : public test::TaskFixture {
 protected:
  // Keeps the order in which the DAO returns the rows, so a comparison checks the position as well
  // as the presence of a task.
  std::vector<std::string> contentsOfDay(const std::optional<DateTime>& date) {
    std::vector<std::string> out;
    for (const model::TaskWrapper& item :
         data::GlobalOrdersDao(db).loadTasksOfDate(date, kNewTaskZone)) {
      out.push_back(item.content());
    }
    return out;
  }
  // The add-task form's draft as the page holds it.
  TempItemNotifier& taskDraft() { return container.notifier(tempTaskProvider); }
  // A query without a value gives -1, which cannot be mistaken for an empty table.
  std::int64_t taskCount() {
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM independent_tasks").value_or(-1);
  }

  // Holds the draft notifier that taskDraft() returns by reference, so such a reference is good
  // for the length of one test.
  state::ProviderContainer container{base.scheduler, {}};
};

TEST_F(NewTaskCreationTest, ATaskAddedOnADayLandsBeforeItsFirstOpenTaskWithItsAccountEntry) {
  model::Task done = plain("done", 1000);
  done.done = true;
  add(done);
  add(plain("open", 2000));
  const model::UuidBytes account = addAccount("reading");
  TempItemState entry = newTaskDraftWith("new");
  entry.selectedTime = DateTime::local(0, 1, 1, 9, 30);
  entry.timeTaken = minutes(30);
  entry.progressId = account;

  // The picked 9:30 is joined to day(), 20 March 2025. The 30 minutes become one account entry of
  // 1,800,000 ms, and the reminder was left off, so nothing is scheduled.
  const NewTaskOutcome outcome = createTaskFromNewItem(db, reminders, entry, day(), kNewTaskZone);

  ASSERT_TRUE(outcome.stored()) << state::exceptionText(outcome.error);
  const model::Task task = stored(*outcome.uuid);
  EXPECT_EQ(task.content, "new");
  EXPECT_EQ(model::dateKey(*task.date), "2025-03-20");
  EXPECT_EQ(task.startTime, DateTime::local(2025, 3, 20, 9, 30));
  EXPECT_EQ(task.timezone, std::nullopt) << "a floating task";
  EXPECT_EQ(task.link.progressId, account);
  EXPECT_EQ(contentsOfDay(day()), (std::vector<std::string>{"done", "new", "open"}));
  EXPECT_EQ(allLogs(), (std::vector<test::LogEntry>{{account, "taskLink", 30 * 60'000, 1}}));
  EXPECT_TRUE(reminders.scheduled.empty());
}

TEST_F(NewTaskCreationTest, AFailedInsertStoresNothingAndKeepsTheTypedEntry) {
  TempItemNotifier& draft = taskDraft();
  // An account id that matches no row makes the creation fail, which is the way this test provokes
  // the error.
  draft.setContent("write the report");
  draft.setProgressId(model::UuidBytes::random());  // an account that is not stored
  // A copy taken before the call, to show afterwards that a failure leaves the draft as typed and
  // ready for another try.
  const TempItemState typed = draft.state();

  const NewTaskOutcome outcome =
      addTaskFromDraft(draft, "write the report", db, reminders, day(), kNewTaskZone);

  EXPECT_FALSE(outcome.stored());
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(dayListErrorText(outcome.error, services::lookupAppLocalizations("en")),
            "Error: No element");
  EXPECT_EQ(draft.state(), typed);
  EXPECT_EQ(taskCount(), 0);
  // The order row must be absent too, or the list would refer to a task that does not exist.
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM global_orders"), 0);
  EXPECT_TRUE(allLogs().empty());
}

// A reminder failure is reported apart from the storing: the outcome has both a uuid and a
// reminderError. The draft is reset because the task exists, and keeping it would invite a second
// copy.
TEST_F(NewTaskCreationTest, AStoredTaskResetsTheDraftEvenWhenItsReminderFails) {
  TempItemNotifier& draft = taskDraft();
  draft.setContent("call");
  draft.setReminder(true);
  draft.setSelectedTime(DateTime::local(0, 1, 1, 9, 30));
  reminders.fail = true;

  const NewTaskOutcome outcome =
      addTaskFromDraft(draft, "  call ", db, reminders, day(), kNewTaskZone);

  ASSERT_TRUE(outcome.stored()) << state::exceptionText(outcome.error);
  EXPECT_TRUE(outcome.reminderError);
  EXPECT_EQ(stored(*outcome.uuid).content, "call");
  EXPECT_EQ(stored(*outcome.uuid).notificationId, std::nullopt);
  EXPECT_EQ(draft.state(), TempItemNotifier::newTaskDraft());

  reminders.fail = false;
  // The reset cleared the reminder and the time, so both are set again before the same draft is
  // reused.
  draft.setReminder(true);
  draft.setSelectedTime(DateTime::local(0, 1, 1, 10));
  const NewTaskOutcome reminded =
      addTaskFromDraft(draft, "remind me", db, reminders, day(), kNewTaskZone);
  ASSERT_TRUE(reminded.stored());
  EXPECT_FALSE(reminded.reminderError);
  EXPECT_EQ(stored(*reminded.uuid).notificationId, 1001);
}

TEST_F(NewTaskCreationTest, AddingToTheTasksWithoutADateStoresNoDateAndBlankTextStaysEmpty) {
  TempItemNotifier& draft = taskDraft();
  // The text comes in as an argument, the draft being untouched. Blanks trim to an empty content,
  // which is stored rather than refused.
  const NewTaskOutcome outcome =
      addTaskFromDraft(draft, " \n ", db, reminders, std::nullopt, kNewTaskZone);

  ASSERT_TRUE(outcome.stored()) << state::exceptionText(outcome.error);
  const model::Task task = stored(*outcome.uuid);
  EXPECT_EQ(task.date, std::nullopt);
  EXPECT_EQ(task.content, "");
  EXPECT_EQ(contentsOfDay(std::nullopt), (std::vector<std::string>{""}));
  EXPECT_TRUE(allLogs().empty()) << "no account, no entry";
}

}  // namespace
}  // namespace qm::engine
