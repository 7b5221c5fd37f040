#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/daypredicate.h"
#include "model/datetime.h"
#include "model/ptask.h"
#include "model/stream.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// The potential tasks (potential_tasks): a preview of what the plans produce on future days.
// Every user-side write but the parent link marks the row changed, so the day's generation
// carries the edit over. The ordered day list is GlobalOrdersDao's.
class PotentialTasksDao {
 public:
  explicit PotentialTasksDao(AppDatabase& database) : m_database(database) {}

  // The day's potential tasks over potential_tasks (see DayPredicate).
  static DayPredicate dayPredicate(const model::DateTime& date,
                                   const std::optional<std::string>& zone);

  // The day's potential tasks, deleted ones included, by their order row's key, then their own
  // seq (then uuid); one without an order row comes first under its own seq.
  std::vector<model::PTask> getPotentialTasksOfDate(const model::DateTime& date,
                                                    const std::optional<std::string>& zone);
  // The potential task of that uuid, deleted or not, under its order row's key when it has one.
  std::optional<model::PTask> getPotentialTask(const model::UuidBytes& uuid);
  // The same lookup, under the name the task pages use.
  std::optional<model::PTask> getPotentialTaskWithOrder(const model::UuidBytes& uuid);

  // The sub-items of the parent that are not deleted, have an order row and whose plan row
  // exists, whatever their date, by their order row's key (then seq, then uuid), each a
  // TaskWrapper::pTask under that key with its plan, without sub-items. Emits when first listened
  // to and after every write to the potential tasks, the order rows or the plans.
  model::Stream<std::vector<model::TaskWrapper>> watchSubItems(const model::UuidBytes& parent);
  // Whether the day has no potential task at all, soft-deleted ones counting as present.
  // Emits when first listened to and after every write to the potential tasks. An unknown zone
  // is an error of the stream.
  model::Stream<bool> watchIsEmptyOfDate(model::DateTime date, std::optional<std::string> zone);

  // Inserts each potential task under a new uuid with its order row (key = its seq), in list
  // order, all in one transaction. Returns the new uuids.
  std::vector<model::UuidBytes> insertPotentialTasks(const std::vector<model::PTask>& pTasks);
  // Deletes the day's potential tasks (deleted ones too) and their order rows in one
  // transaction; writes nothing for a day without any.
  void deletePotentialTasksOfDate(const model::DateTime& date,
                                  const std::optional<std::string>& zone);
  // Deletes every potential task and their order rows in one transaction.
  void deleteAllPotentialTasks();

  // Writes the potential task's columns to its row (pTaskToUpdateCompanion), marking it
  // changed. Throws std::invalid_argument "PTask id cannot be null when updating" for one
  // without uuid, writing nothing.
  void updatePTaskRow(const model::PTask& pTask);
  // Marks it and its direct sub-items deleted and changed.
  void softDeletePotentialTask(const model::UuidBytes& uuid);
  // Restores it, then its direct sub-items (marked changed), in one transaction.
  void restorePotentialTaskRows(const model::UuidBytes& uuid);
  // Marks them, then their direct sub-items, deleted and changed in one transaction; nothing
  // for an empty list.
  void softDeletePotentialTasks(const std::vector<model::UuidBytes>& uuids);
  // parent_id and updated_at; changed stays as stored.
  void setParent(const model::UuidBytes& uuid, const std::optional<model::UuidBytes>& parent);

  // Removes for good the deleted potential tasks whose updated_at is before the bound (epoch
  // milliseconds), together with their order rows, in one transaction; writes nothing when
  // there are none. Returns how many went.
  std::int64_t purgeDeletedBefore(std::int64_t bound);

 private:
  AppDatabase& m_database;
};

}  // namespace qm::data
