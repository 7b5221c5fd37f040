#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/daypredicate.h"
#include "model/datetime.h"
#include "model/searchmodel.h"
#include "model/stream.h"
#include "model/task.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// The real tasks (independent_tasks): inserts together with their order rows, single-column
// updates, soft delete and restore with the direct sub-tasks, date moves and the one-shot
// queries. The ordered day lists are GlobalOrdersDao's.
class IndependentTasksDao {
 public:
  // The rows of one search page.
  static constexpr std::size_t searchPageSize = 20;

  // Where the next search page starts: the sort keys of the last item of the page before. The
  // uuid is the last key, so tasks that share a start instant and a seq are neither lost nor
  // repeated at a page boundary.
  struct SearchCursor {
    // The task's scheduledTs, its start_at_utc (0 without a date).
    std::int64_t scheduledTs = 0;
    // The row's own seq, as the search items carry it.
    std::int64_t seq = 0;
    model::UuidBytes uuid{};

    // The cursor after an item of a search page. Throws model::StateError for a potential-task
    // item or a task without uuid, which no search returns.
    static SearchCursor after(const model::TaskWrapper& last);

    friend bool operator==(const SearchCursor&, const SearchCursor&) = default;
  };

  explicit IndependentTasksDao(AppDatabase& database) : m_database(database) {}

  // The day's tasks over independent_tasks (see DayPredicate), for the statements of other
  // code (the count of a day's unfinished tasks).
  static DayPredicate dayPredicate(const model::DateTime& date,
                                   const std::optional<std::string>& zone);
  // local_date "" AND start_at_utc 0 over independent_tasks.
  static std::string noDatePredicate();

  // The tasks of a day that are not deleted, or those without a date for none; in no set order,
  // each under its row's own seq.
  std::vector<model::Task> getTasksOfDate(const std::optional<model::DateTime>& date,
                                          const std::optional<std::string>& zone);

  // One page of real tasks of any date that match the search model, newest start first: ordered
  // by start_at_utc descending, then seq, then uuid ascending, at most searchPageSize items,
  // each a TaskWrapper::task under the row's own seq (order rows are not read), without
  // sub-items. Without a cursor the first page; with one, the page right after the cursor's
  // item. A page shorter than searchPageSize is the last. Potential tasks are never found.
  // Every criterion the model sets must hold:
  //   - planPk: the task was made from that plan; pgrId: it is linked to that account;
  //   - includeChildren false: top-level tasks only; includeDeleted false: no deleted tasks;
  //   - keyword, when not the empty text: the keyword without white space at its ends occurs in
  //     the content, literally (% _ and \ are plain characters), ASCII letters in either case;
  //     a keyword of white space only matches every task;
  //   - tags, when not empty: the task carries each of them as a whole tag ("ab" does not find
  //     "cab"), ASCII letters in either case.
  std::vector<model::TaskWrapper> searchTasks(const std::optional<SearchCursor>& cursor,
                                              const model::SearchModel& model);

  // The top-level tasks that are not deleted, carry a notification id and start at or after
  // `fromMs` (their start_at_utc), latest start first, then seq, then uuid ascending, each under
  // its row's own seq: the ones whose reminders a start may arm again.
  std::vector<model::Task> notifiedTasksFrom(std::int64_t fromMs);

  // The sub-tasks of the parent that are not deleted and have an order row, whatever their
  // date, by their order row's key (then seq, then uuid), each under that key and without
  // sub-items. Emits when first listened to and after every write to the tasks or order rows.
  model::Stream<std::vector<model::TaskWrapper>> watchSubTasks(const model::UuidBytes& parent);

  // Inserts the task under a new uuid together with its order row (key = the task's seq), in
  // one transaction: a failure of either leaves nothing. Returns the new uuid.
  model::UuidBytes insertTask(const model::Task& task);
  // The same for each task in list order, all in one transaction.
  std::vector<model::UuidBytes> insertTasks(const std::vector<model::Task>& tasks);
  // The day generation's insert; the same as insertTasks.
  std::vector<model::UuidBytes> insertGeneratedTasks(const std::vector<model::Task>& tasks);

  // Writes the task's columns to its row (taskToUpdateCompanion). Throws std::invalid_argument
  // "Task id cannot be null when updating" for a task without uuid, writing nothing.
  void updateTaskRow(const model::Task& task);
  // notification_id and updated_at only; sync_status stays as stored.
  void setNotificationId(const model::UuidBytes& uuid, std::optional<std::int64_t> notificationId);
  // parent_id (none or the zero uuid: no parent), updated_at, sync_status "pending".
  void setParent(const model::UuidBytes& uuid, const std::optional<model::UuidBytes>& parent);

  // The task of that uuid, deleted or not, under its row's own seq.
  std::optional<model::Task> getTask(const model::UuidBytes& uuid);
  // The task of that uuid, deleted or not, under its order row's key when it has one, else
  // under its own seq.
  std::optional<model::Task> getTaskByUuid(const model::UuidBytes& uuid);
  // The tasks whose parent is that uuid, deleted and done ones included, in no set order.
  std::vector<model::Task> getSubTasks(const model::UuidBytes& parent);

  // Marks the task and its direct sub-tasks deleted (not deeper levels).
  void softDeleteTask(const model::UuidBytes& uuid);
  // Restores the task, then its direct sub-tasks, in one transaction.
  void restoreTaskRows(const model::UuidBytes& uuid);
  // Marks the tasks, then their direct sub-tasks, deleted in one transaction; nothing for an
  // empty list.
  void softDeleteTasks(const std::vector<model::UuidBytes>& uuids);

  // Moves the tasks (deleted ones too) to the date of `dateSource` (only its date is read),
  // or takes their date away when it has none, in one transaction. A floating task gets the new
  // local_date and start_at_utc (its start time in local time on the new date, midnight
  // without one). An absolute task keeps its clock time as read in its own zone (the zone
  // argument for a row without one) and gets the instant of that time on the new date; one
  // without a start time stays without an instant and is found by its new local_date. Removing
  // the date stores local_date "" and start_at_utc 0; local_time and timezone stay.
  void setTasksDate(const std::vector<model::UuidBytes>& uuids, const model::Task& dateSource,
                    const std::optional<std::string>& zone);

  // Where a stored task is: the columns that put it on a list, and whether the day queries take
  // it for one that is not deleted (deleted = 0).
  struct TaskPlace {
    model::UuidBytes uuid{};
    StoredPlace place;
    bool live = false;
  };
  // The places of the tasks of these uuids that are stored, in the order given; a uuid given
  // twice is read twice.
  std::vector<TaskPlace> placesOf(const std::vector<model::UuidBytes>& uuids);

  // Removes for good the deleted tasks whose updated_at (the time of their deletion) is before
  // the bound (epoch milliseconds), together with their order rows, in one transaction; writes
  // nothing when there are none. Returns how many tasks went.
  std::int64_t purgeDeletedBefore(std::int64_t bound);

 private:
  std::vector<model::UuidBytes> insertAll(const std::vector<model::Task>& tasks);

  AppDatabase& m_database;
};

}  // namespace qm::data
