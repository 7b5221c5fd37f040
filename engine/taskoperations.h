#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/remindersink.h"
#include "engine/taskitemdraft.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/task.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The operations that change one existing task item (a real task or a potential task): done
// and open, delete, restore, purge, copy, save an edit, turn a potential task into a real one,
// with the progress-log entries and the reminder upkeep they share. Each writes through the
// data-access objects; the watched day lists pick the changes up, so nothing here refreshes a
// list.
//
// The rows an operation changes, with its log entries, are written in one transaction: a
// failure (a progress account that is gone, say) leaves every row as it was. Reminders are
// scheduled and cancelled after that commit, since they cannot be rolled back; a failure there
// leaves the rows written. A task that is done or in the trash never gets a reminder.
//
// Restore, copy, save and convert put tasks on a list (a day, read in `zone`, the settings'
// zone, or the tasks without a date): a write that would take a list past
// model::kMaxTasksPerDay tasks that are not deleted throws ListFullError and stores nothing.
class TaskOperations {
 public:
  TaskOperations(data::AppDatabase& database, ReminderScheduler& reminders,
                 std::optional<std::string> zone)
      : m_database(database), m_reminders(reminders), m_zone(std::move(zone)) {}

  // The done tick of a list row: flips a real task (setTaskDone); a potential task stays as it
  // is.
  void toggleTaskDone(const model::TaskWrapper& item);

  // Sets the task done (completed now, local time) or open (no completion time), and its direct
  // sub-tasks whose flag differs the same way; a sub-task already there keeps its own
  // completion time. Done cancels the task's reminder, open schedules it again. Nothing for an
  // unknown uuid.
  void setTaskDone(const model::UuidBytes& uuid, bool done);

  // Delete, restore and purge name the item by its kind (a real or a potential task) and uuid.
  //
  // Moves the item and its direct sub-items to the trash. A real task that was live takes its
  // share off its account (taskDeleted) and loses its reminder; one already in the trash
  // changes no total.
  void deleteTask(model::TaskType type, const model::UuidBytes& uuid);
  // Brings the item back with all its direct sub-items, also those trashed on their own. A real
  // task that was in the trash adds its share to its account again (taskRestored) and gets its
  // reminder back unless it is done.
  void restoreTask(model::TaskType type, const model::UuidBytes& uuid);
  // Removes the item's row and its order row, and nothing else: no log, no reminder cancel, its
  // sub-items keep their parent link.
  void purgeTask(model::TaskType type, const model::UuidBytes& uuid);

  // A stored copy of the real task: "Clone - " before the content, open, the source's order key
  // + 3, without the source's reminder id; a copy of a trashed task is in the trash too. A live
  // copy adds its share to its account (taskCopied) and gets its own reminder. Returns the new
  // uuid. Throws std::runtime_error "Task not found" for a uuid without real task.
  model::UuidBytes copyTask(const model::UuidBytes& uuid);
  // Stores the editor's value as a new task (the copy editor already holds the clone, so its key
  // + 2 is again the source's + 3), like copyTask. Throws model::UnsupportedOperation "PTask
  // draft not supported" for a potential-task draft, writing nothing.
  model::UuidBytes copyTaskDraft(const TaskItemDraft& draft);

  // Stores an edited item when it changed and does not name itself as its parent. A real task:
  // the progress entries of the edit, the row, and, when date, done or deleted changed, those
  // three on every direct sub-task (their completion time stays), then the reminder upkeep. A
  // potential task: its row, marked changed. Throws std::invalid_argument for a value without
  // uuid, writing nothing.
  void saveTaskDraft(const TaskItemDraft& draft);

  // Replaces the potential task by a real task built from it and its plan: the potential task
  // and its sub-items go to the trash and the task is inserted, together; then the new task's
  // reminder when it needs one. No progress entry. Returns the new task's uuid.
  model::UuidBytes convertPTaskToTask(const model::PTask& pTask, const model::Plan& plan);

  // The stored task with its order key (its own seq when it has no order row), deleted or not.
  std::optional<model::Task> getTaskByUuid(const model::UuidBytes& uuid);

  // Reminder upkeep. rescheduleTaskReminder schedules the stored task's reminder (replacing a
  // pending one) and stores its id, only when the task needs one and is neither done nor
  // deleted. cancelTaskReminder cancels the task's stored reminder id and clears it.
  void rescheduleTaskReminder(const model::Task& task);
  void cancelTaskReminder(const model::Task& task);
  // After an edit: completing cancels, reopening schedules; otherwise turning the reminder off
  // cancels, on schedules, and a change of date or start time with the reminder on moves it.
  void updateReminderAfterEdit(const model::Task& loaded, const model::Task& edited);

 private:
  model::UuidBytes insertCopy(model::Task copy);
  void saveTask(const TaskDraft& draft);

  data::AppDatabase& m_database;
  ReminderScheduler& m_reminders;
  std::optional<std::string> m_zone;
};

}  // namespace qm::engine
