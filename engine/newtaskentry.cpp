/*
 * Turns the add-task bar's draft into a stored task. addTaskFromDraft copies the draft through
 * submittedEntry, hands the copy to createTaskFromNewItem and resets the draft only if a task was
 * stored. On the way newTaskDate settles the day, which both newTaskStart and the order key depend
 * on. The database work is one transaction and the reminder follows after it, so the two can fail
 * separately and the outcome keeps an error for each.
 */
#include "engine/newtaskentry.h"

#include <utility>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/listroom.h"
#include "engine/nexttaskseq.h"
#include "engine/progresslogwriter.h"
#include "engine/taskdrafts.h"
#include "engine/taskoperations.h"
#include "model/datefunctions.h"
#include "model/textmatch.h"

namespace qm::engine {

AddTaskBarLine addTaskBarLine(const model::TempItemState& draft,
                              const services::AppLocalizations& l10n) {
  if (draft.content.empty()) {
    return {.text = l10n.pick("添加任务", "Add a Task"), .typed = false};
  }
  return {.text = draft.content, .typed = true};
}

NewTaskFormTexts newTaskFormTexts(const services::AppLocalizations& l10n) {
  return {.title = l10n.pick("新任务", "New Task"),
          .cancel = l10n.pick("取消", "Cancel"),
          .add = l10n.pick("添加", "Add"),
          .hint = l10n.pick("需要做什么？", "What needs to be done?")};
}

model::TempItemState submittedEntry(std::string_view typedText, const model::TempItemState& entry) {
  model::TempItemState submitted = entry;
  submitted.content = std::string(model::trimWhiteSpace(typedText));
  submitted.timezone = std::nullopt;
  submitted.enableSync = true;
  return submitted;
}

std::optional<model::DateTime> newTaskDate(const model::TempItemState& entry,
                                           const std::optional<model::DateTime>& barDate) {
  // Two kinds of missing date meet here: the emptyDate marker means nothing was chosen and yields
  // to the bar's day, while nullopt is passed on as it is, so the task stays undated even when the
  // bar has a day.
  if (entry.selectedDate && model::isEmptyDate(*entry.selectedDate)) {
    return barDate;
  }
  return entry.selectedDate;
}

std::optional<model::DateTime> newTaskStart(const std::optional<model::DateTime>& time,
                                            const std::optional<model::DateTime>& date) {
  if (!time || !date) {
    return time;
  }
  // The factory follows the time's own kind, not the date's: 14:30 UTC with a local 5 March gives
  // 5 March 14:30 UTC. The fields are copied, not converted between zones.
  const auto make = time->isUtc() ? &model::DateTime::utc : &model::DateTime::local;
  return make(date->year(), date->month(), date->day(), time->hour(), time->minute(),
              time->second(), time->millisecond(), time->microsecond());
}

NewTaskOutcome createTaskFromNewItem(data::AppDatabase& database, ReminderScheduler& reminders,
                                     const model::TempItemState& entry,
                                     const std::optional<model::DateTime>& barDate,
                                     const std::optional<std::string>& zone) {
  NewTaskOutcome outcome;
  model::Task task;
  try {
    const std::optional<model::DateTime> date = newTaskDate(entry, barDate);
    const std::optional<model::DateTime> start = newTaskStart(entry.selectedTime, date);
    // The key, the row and the account's entry land together: a missing account leaves neither
    // a task nor a renumbered day behind.
    task = database.transaction([&] {
      model::Task created = createTask(
          date,
          NewTaskValues{
              .progressId = entry.progressId,
              .content = entry.content,
              .startTime = start,
              .style = model::StyleModel{.timeTaken = entry.timeTaken, .reminder = entry.reminder},
              .seq = nextTaskSeqForDate(database, date, zone),
          });
      created.uuid = data::IndependentTasksDao(database).insertTask(created);
      // Needs the uuid that the insert gives, so it runs after it; an exception thrown here still
      // rolls the new row back.
      ListRoom(database, zone).check({*created.uuid});
      addTaskProgressLog(database, created, 1, model::ProgressLogReason::taskLink);
      return created;
    });
  } catch (...) {
    outcome.error = std::current_exception();
    return outcome;
  }
  // Set before the reminder is tried, so stored() holds even when scheduling fails.
  outcome.uuid = task.uuid;
  // A reminder cannot be rolled back with the row; the task stays stored without it.
  try {
    TaskOperations(database, reminders, zone).rescheduleTaskReminder(task);
  } catch (...) {
    outcome.reminderError = std::current_exception();
  }
  return outcome;
}

NewTaskOutcome addTaskFromDraft(TempItemNotifier& draft, std::string_view typedText,
                                data::AppDatabase& database, ReminderScheduler& reminders,
                                const std::optional<model::DateTime>& barDate,
                                const std::optional<std::string>& zone) {
  const model::TempItemState submitted = submittedEntry(typedText, draft.state());
  NewTaskOutcome outcome = createTaskFromNewItem(database, reminders, submitted, barDate, zone);
  // A task whose reminder failed still counts as stored, so the draft is cleared and pressing Add
  // again does not store it twice.
  if (outcome.stored()) {
    draft.reset();
  }
  return outcome;
}

}  // namespace qm::engine
