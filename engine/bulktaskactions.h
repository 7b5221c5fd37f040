#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/remindersink.h"
#include "engine/taskoperations.h"
#include "model/datetime.h"
#include "model/enums.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The actions of the selection pages on every selected item at once, and the new place of an
// item dragged within a day list. A selection may hold real and potential tasks; a uuid given
// twice counts once.
class BulkTaskActions {
 public:
  // The operations serve for the reminder upkeep alone, which reads no list.
  BulkTaskActions(data::AppDatabase& database, ReminderScheduler& reminders)
      : m_database(database), m_operations(database, reminders, std::nullopt) {}

  // Moves the selected real tasks to the date (keeping each one's clock time), or takes their
  // date away for none; potential tasks and unknown uuids are skipped. The rows move in one
  // transaction; then the reminders that were set are cancelled and every moved task that
  // needs one, is open and is not in the trash, is scheduled on its new day. No progress entry.
  // A move that would take a list (read in `zone`) past model::kMaxTasksPerDay tasks that are
  // not deleted throws ListFullError and moves nothing.
  void moveTasksToDate(const std::vector<model::UuidBytes>& uuids,
                       const std::optional<model::DateTime>& date,
                       const std::optional<std::string>& zone);
  // How many of the selection moveTasksToDate with none changes: the stored real tasks that
  // have a date, each once. Potential tasks stay where they are and do not count.
  std::size_t countDatedTasks(const std::vector<model::UuidBytes>& uuids) const;

  // Moves the selected tasks and their direct sub-tasks to the trash, real and potential ones,
  // in one transaction with a taskDeleted entry for every selected real task that was live; a
  // missing progress account rolls all of it back. The cancelled reminders are cancelled after
  // the commit. Nothing is written for an empty selection.
  void deleteSelectedTasks(const std::vector<model::UuidBytes>& uuids);

  // Moves the selected plans and their direct child plans to the trash together.
  void deleteSelectedPlans(const std::vector<model::UuidBytes>& uuids);

  // Gives items[oldIndex], dropped at newIndex of the list as shown (the moved item still in
  // it), the key between the items shown at newIndex - 1 and newIndex. When those two are too
  // close for a key between them, the item's day is renumbered first and the key is taken
  // between the renumbered neighbours, so the item lands exactly where it was dropped. Throws
  // std::out_of_range for an index outside the list.
  void moveTaskItem(const std::vector<model::TaskWrapper>& items, std::size_t oldIndex,
                    std::size_t newIndex, const std::optional<std::string>& zone);

  // Sets the item's order key (a new order row when it has none, else seq and sync status
  // "pending" on its row); a potential task is marked changed as well, so the next generation
  // of its day keeps the user's order. One transaction.
  void upsertOrderRow(model::TaskType entityType, const model::UuidBytes& uuid, std::int64_t seq);

 private:
  std::optional<std::int64_t> storedOrderKey(model::TaskType entityType,
                                             const model::UuidBytes& uuid);

  data::AppDatabase& m_database;
  TaskOperations m_operations;
};

}  // namespace qm::engine
