/*
 * Changes single task items in the database and keeps their account log and reminders in step.
 * Operations such as done, delete and restore read the task inside a transaction, write the rows
 * there, and carry the task out in a local variable so that reminder work can start after the
 * commit. Which state is carried matters: cancelling needs the task with its stored reminder id,
 * while scheduling needs it with its new flags. Potential tasks take short branches that touch
 * neither the log nor reminders.
 */
#include "engine/taskoperations.h"

#include <limits>
#include <stdexcept>
#include <variant>
#include <vector>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "engine/listroom.h"
#include "engine/orderkeys.h"
#include "engine/planoperations.h"
#include "engine/progresslogwriter.h"
#include "engine/taskconversion.h"
#include "model/errors.h"

namespace qm::engine {
namespace {

using model::ProgressLogReason;
using model::Task;
using model::UuidBytes;

// The task and its direct sub-tasks, which move and come back with it.
std::vector<UuidBytes> withSubTasks(data::IndependentTasksDao& tasks, const UuidBytes& uuid) {
  // The uuid itself is listed even when no such task exists, and only one level of sub-tasks is
  // followed.
  std::vector<UuidBytes> uuids{uuid};
  for (const Task& sub : tasks.getSubTasks(uuid)) {
    if (sub.uuid) {
      uuids.push_back(*sub.uuid);
    }
  }
  return uuids;
}

bool reminderOn(const Task& task) {
  return task.style && task.style->reminder.value_or(false);
}

// An item whose parent link names the item itself; saving it would make a loop.
template <class Model>
bool namesItselfAsParent(const Model& item, const std::optional<UuidBytes>& parentId) {
  // Two missing ids do not count as equal, so a new item without a parent is not mistaken for its
  // own parent.
  return item.uuid && parentId && *item.uuid == *parentId;
}

}  // namespace

void TaskOperations::toggleTaskDone(const model::TaskWrapper& item) {
  if (item.isPTask()) {
    return;
  }
  setTaskDone(item.uuid(), !item.isDone());
}

void TaskOperations::setTaskDone(const UuidBytes& uuid, bool done) {
  data::IndependentTasksDao tasks(m_database);
  std::optional<Task> loaded;
  Task updated;
  m_database.transaction([&] {
    loaded = tasks.getTaskByUuid(uuid);
    if (!loaded) {
      return;
    }
    updated = *loaded;
    updated.done = done;
    updated.completedAt =
        done ? std::optional<model::DateTime>(model::DateTime::nowLocal()) : std::nullopt;
    tasks.updateTaskRow(updated);
    for (Task sub : tasks.getSubTasks(uuid)) {
      // Skipping keeps the sub-task's own completion time: one finished yesterday is not stamped
      // with today's when its parent is ticked.
      if (sub.done == done) {
        continue;
      }
      sub.done = done;
      sub.completedAt = updated.completedAt;
      tasks.updateTaskRow(sub);
    }
  });
  if (!loaded) {
    return;
  }
  if (done) {
    cancelTaskReminder(*loaded);
  } else {
    // The updated copy is passed because the loaded one may still say done, and rescheduling
    // ignores a done task.
    rescheduleTaskReminder(updated);
  }
}

void TaskOperations::deleteTask(model::TaskType type, const UuidBytes& uuid) {
  if (type == model::TaskType::pTask) {
    data::PotentialTasksDao(m_database).softDeletePotentialTask(uuid);
    return;
  }
  data::IndependentTasksDao tasks(m_database);
  std::optional<Task> task;
  m_database.transaction([&] {
    // Read before the soft delete, so the flag tells whether the task was live; a second delete
    // finds it set and logs nothing.
    task = tasks.getTask(uuid);
    // Only a task that leaves the live list leaves its account.
    if (task && !task->deleted) {
      addTaskProgressLog(m_database, *task, -1, ProgressLogReason::taskDeleted);
    }
    tasks.softDeleteTask(uuid);
  });
  if (task) {
    cancelTaskReminder(*task);
  }
}

void TaskOperations::restoreTask(model::TaskType type, const UuidBytes& uuid) {
  if (type == model::TaskType::pTask) {
    data::PotentialTasksDao(m_database).restorePotentialTaskRows(uuid);
    return;
  }
  data::IndependentTasksDao tasks(m_database);
  std::optional<Task> task;
  m_database.transaction([&] {
    // Created before the restore and checked after it, for the task and the sub-tasks that come
    // back with it; a full list throws inside the transaction, which undoes the rows and the log
    // entry.
    const ListRoom room(m_database, m_zone, withSubTasks(tasks, uuid));
    task = tasks.getTask(uuid);
    if (task && task->deleted) {
      addTaskProgressLog(m_database, *task, 1, ProgressLogReason::taskRestored);
    }
    tasks.restoreTaskRows(uuid);
    room.check();
  });
  if (task) {
    // The task was read while still in the trash, so the flag is cleared on a copy; otherwise
    // rescheduling would skip it.
    Task restored = *task;
    restored.deleted = false;
    rescheduleTaskReminder(restored);
  }
}

void TaskOperations::purgeTask(model::TaskType type, const UuidBytes& uuid) {
  m_database.transaction([&] {
    // The order row and the item go in one transaction, so neither is left without the other.
    data::GlobalOrdersDao(m_database).deleteOrder(type, uuid);
    if (type == model::TaskType::pTask) {
      m_database.execute("DELETE FROM potential_tasks WHERE uuid = ?", uuid);
    } else {
      m_database.execute("DELETE FROM independent_tasks WHERE uuid = ?", uuid);
    }
  });
}

model::UuidBytes TaskOperations::copyTask(const UuidBytes& uuid) {
  const std::optional<Task> source = getTaskByUuid(uuid);
  if (!source) {
    throw std::runtime_error("Task not found");
  }
  return insertCopy(taskForCopy(*source));
}

model::UuidBytes TaskOperations::copyTaskDraft(const TaskItemDraft& draft) {
  if (std::holds_alternative<PTaskDraft>(draft)) {
    throw model::UnsupportedOperation("PTask draft not supported");
  }
  return insertCopy(std::get<TaskDraft>(draft).edited);
}

model::UuidBytes TaskOperations::insertCopy(Task copy) {
  // The clone already stands one key past its source: a source at 10 gives a clone at 11, stored
  // at 13.
  copy.seq = seqPlus(copy.seq, 2);
  // The source's reminder id belongs to the source: cancelling the copy's must not cancel it.
  copy.notificationId = std::nullopt;
  // The new uuid reaches the copy only when the transaction has returned, and rescheduling needs
  // it to store the reminder id.
  copy.uuid = m_database.transaction([&] {
    const UuidBytes id = data::IndependentTasksDao(m_database).insertTask(copy);
    ListRoom(m_database, m_zone).check({id});
    // A copy made in the trash counts once it is restored, like any trashed task.
    if (!copy.deleted) {
      addTaskProgressLog(m_database, copy, 1, ProgressLogReason::taskCopied);
    }
    return id;
  });
  rescheduleTaskReminder(copy);
  return *copy.uuid;
}

void TaskOperations::saveTaskDraft(const TaskItemDraft& draft) {
  if (const auto* task = std::get_if<TaskDraft>(&draft)) {
    saveTask(*task);
    return;
  }
  const PTaskDraft& pTask = std::get<PTaskDraft>(draft);
  const std::optional<UuidBytes> parent =
      pTask.edited.link ? pTask.edited.link->parentId : std::nullopt;
  if (!pTask.hasChanges() || namesItselfAsParent(pTask.edited, parent)) {
    return;
  }
  data::PotentialTasksDao(m_database).updatePTaskRow(pTask.edited);
}

void TaskOperations::saveTask(const TaskDraft& draft) {
  const Task& loaded = draft.loaded;
  const Task& edited = draft.edited;
  if (!draft.hasChanges() || namesItselfAsParent(edited, edited.link.parentId)) {
    return;
  }
  data::IndependentTasksDao tasks(m_database);
  m_database.transaction([&] {
    // An edit of the date, the start, the zone or the trash flag may bring the task, and its
    // sub-tasks with it, onto a list.
    const ListRoom room(m_database, m_zone, withSubTasks(tasks, *edited.uuid));
    syncProgressLinkOnEdit(m_database, loaded, edited);
    tasks.updateTaskRow(edited);
    // All three fields are copied even if just one changed: moving an open parent to another day
    // also reopens a sub-task that was done.
    if (loaded.date != edited.date || loaded.done != edited.done ||
        loaded.deleted != edited.deleted) {
      for (Task sub : tasks.getSubTasks(*edited.uuid)) {
        sub.date = edited.date;
        sub.done = edited.done;
        sub.deleted = edited.deleted;
        tasks.updateTaskRow(sub);
      }
    }
    room.check();
  });
  updateReminderAfterEdit(loaded, edited);
}

model::UuidBytes TaskOperations::convertPTaskToTask(const model::PTask& pTask,
                                                    const model::Plan& plan) {
  if (!pTask.uuid) {
    throw std::invalid_argument("PTask id cannot be null when converting");
  }
  Task task = taskFromPTask(pTask, plan);
  task.uuid = m_database.transaction([&] {
    // Shares a transaction with the insert, so a full list leaves the potential task in place
    // instead of losing both.
    data::PotentialTasksDao(m_database).softDeletePotentialTask(*pTask.uuid);
    const UuidBytes id = data::IndependentTasksDao(m_database).insertTask(task);
    ListRoom(m_database, m_zone).check({id});
    return id;
  });
  rescheduleTaskReminder(task);
  return *task.uuid;
}

std::optional<model::Task> TaskOperations::getTaskByUuid(const UuidBytes& uuid) {
  return data::IndependentTasksDao(m_database).getTaskByUuid(uuid);
}

void TaskOperations::rescheduleTaskReminder(const Task& task) {
  // A reminder of a finished or trashed task would call the user to something already dealt
  // with.
  if (!task.uuid || !task.needsReminder() || task.done || task.deleted) {
    return;
  }
  // Whatever comes back is stored, so getting no id clears an older one in the row.
  const std::optional<std::int64_t> id = m_reminders.scheduleTaskReminder(task);
  data::IndependentTasksDao(m_database).setNotificationId(*task.uuid, id);
}

void TaskOperations::cancelTaskReminder(const Task& task) {
  if (!task.notificationId) {
    return;
  }
  m_reminders.cancelReminder(*task.notificationId);
  if (task.uuid) {
    data::IndependentTasksDao(m_database).setNotificationId(*task.uuid, std::nullopt);
  }
}

void TaskOperations::updateReminderAfterEdit(const Task& loaded, const Task& edited) {
  // A change of done decides alone, ahead of the reminder switch: a task completed and moved in
  // one edit is cancelled and not scheduled anew.
  if (!loaded.done && edited.done) {
    cancelTaskReminder(loaded);
    return;
  }
  if (loaded.done && !edited.done) {
    rescheduleTaskReminder(edited);
    return;
  }
  const bool before = reminderOn(loaded);
  const bool after = reminderOn(edited);
  if (!before && !after) {
    return;
  }
  if (before && !after) {
    cancelTaskReminder(loaded);
    return;
  }
  if (!before) {
    rescheduleTaskReminder(edited);
    return;
  }
  if (loaded.date != edited.date || loaded.startTime != edited.startTime) {
    // Cancelling has to come first: it clears the stored id, and run second it would wipe the one
    // that scheduling has just stored.
    cancelTaskReminder(loaded);
    rescheduleTaskReminder(edited);
  }
}

}  // namespace qm::engine
