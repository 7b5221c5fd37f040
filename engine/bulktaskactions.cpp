#include "engine/bulktaskactions.h"

#include <set>
#include <span>
#include <stdexcept>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/listroom.h"
#include "engine/orderkeys.h"
#include "engine/progresslogwriter.h"

namespace qm::engine {
namespace {

using model::Task;
using model::UuidBytes;

// The selection in its order, each uuid once: a repeated one must not log its deletion twice.
std::vector<UuidBytes> uniqueOf(const std::vector<UuidBytes>& uuids) {
  std::vector<UuidBytes> out;
  std::set<UuidBytes> seen;
  for (const UuidBytes& uuid : uuids) {
    if (seen.insert(uuid).second) {
      out.push_back(uuid);
    }
  }
  return out;
}

std::int64_t shownKey(const model::TaskWrapper& item) {
  return item.seq();
}

}  // namespace

void BulkTaskActions::moveTasksToDate(const std::vector<UuidBytes>& uuids,
                                      const std::optional<model::DateTime>& date,
                                      const std::optional<std::string>& zone) {
  const std::vector<UuidBytes> selection = uniqueOf(uuids);
  if (selection.empty()) {
    return;
  }
  data::IndependentTasksDao tasks(m_database);
  std::vector<Task> reminded;
  m_database.transaction([&] {
    const ListRoom room(m_database, zone, selection);
    for (const UuidBytes& uuid : selection) {
      const std::optional<Task> task = tasks.getTask(uuid);
      if (task && task->needsReminder()) {
        reminded.push_back(*task);
      }
    }
    Task dateSource;
    dateSource.date = date;
    tasks.setTasksDate(selection, dateSource, zone);
    room.check();
  });
  for (const Task& task : reminded) {
    m_operations.cancelTaskReminder(task);
  }
  for (const UuidBytes& uuid : selection) {
    if (const std::optional<Task> moved = tasks.getTask(uuid)) {
      m_operations.rescheduleTaskReminder(*moved);
    }
  }
}

std::size_t BulkTaskActions::countDatedTasks(const std::vector<UuidBytes>& uuids) const {
  data::IndependentTasksDao tasks(m_database);
  std::size_t count = 0;
  for (const UuidBytes& uuid : uniqueOf(uuids)) {
    const std::optional<Task> task = tasks.getTask(uuid);
    if (task && task->date) {
      ++count;
    }
  }
  return count;
}

void BulkTaskActions::deleteSelectedTasks(const std::vector<UuidBytes>& uuids) {
  const std::vector<UuidBytes> selection = uniqueOf(uuids);
  if (selection.empty()) {
    return;
  }
  data::IndependentTasksDao tasks(m_database);
  std::vector<Task> trashed;
  m_database.transaction([&] {
    for (const UuidBytes& uuid : selection) {
      const std::optional<Task> task = tasks.getTask(uuid);
      if (!task) {
        continue;
      }
      if (!task->deleted) {
        addTaskProgressLog(m_database, *task, -1, model::ProgressLogReason::taskDeleted);
      }
      trashed.push_back(*task);
    }
    tasks.softDeleteTasks(selection);
    data::PotentialTasksDao(m_database).softDeletePotentialTasks(selection);
  });
  for (const Task& task : trashed) {
    m_operations.cancelTaskReminder(task);
  }
}

void BulkTaskActions::deleteSelectedPlans(const std::vector<UuidBytes>& uuids) {
  data::PlanInfosDao(m_database).softDeletePlans(uniqueOf(uuids));
}

void BulkTaskActions::moveTaskItem(const std::vector<model::TaskWrapper>& items,
                                   std::size_t oldIndex, std::size_t newIndex,
                                   const std::optional<std::string>& zone) {
  if (oldIndex >= items.size() || newIndex > items.size()) {
    throw std::out_of_range("moveTaskItem: index outside the list");
  }
  const model::TaskWrapper& item = items[oldIndex];
  const std::span<const model::TaskWrapper> shown(items);
  const OrderKey key = orderKeyAtIndex(shown, newIndex, shownKey);
  if (!key.gapUsedUp) {
    upsertOrderRow(item.entityType(), item.uuid(), key.key);
    return;
  }
  // A key equal to a neighbour's would leave the renumbering to place the two in either order;
  // renumbering first gives room for a key strictly between them.
  m_database.transaction([&] {
    data::GlobalOrdersDao(m_database).respaceOrdersOfDate(item.date(), zone);
    const auto renumbered = [&](std::size_t index) -> std::optional<std::int64_t> {
      if (index >= items.size()) {
        return std::nullopt;
      }
      const model::TaskWrapper& neighbour = items[index];
      return storedOrderKey(neighbour.entityType(), neighbour.uuid()).value_or(neighbour.seq());
    };
    const std::optional<std::int64_t> prev =
        newIndex >= 1 ? renumbered(newIndex - 1) : std::nullopt;
    const std::optional<std::int64_t> next = renumbered(newIndex);
    upsertOrderRow(item.entityType(), item.uuid(), generateOrderKeyBetween(prev, next).key);
  });
}

void BulkTaskActions::upsertOrderRow(model::TaskType entityType, const UuidBytes& uuid,
                                     std::int64_t seq) {
  m_database.transaction([&] {
    // By rowid: an order row whose own uuid cannot be read still takes the new key.
    const std::optional<std::int64_t> existing = m_database.queryScalar<std::int64_t>(
        "SELECT rowid FROM global_orders WHERE entity_type = ? AND entity_uuid = ?", entityType,
        uuid);
    if (existing) {
      // A drag changes the order only: updated_at and last_modified_by stay as stored.
      m_database.update(
          m_database.globalOrders(),
          data::GlobalOrdersCompanion{.syncStatus = model::SyncStatus::pending, .seq = seq},
          "rowid = ?", *existing);
    } else {
      data::GlobalOrdersDao(m_database).insertOrder(entityType, uuid, seq);
    }
    if (entityType == model::TaskType::pTask) {
      data::PotentialTasksCompanion changed;
      changed.changed = true;
      m_database.update(m_database.potentialTasks(), changed, "uuid = ?", uuid);
    }
  });
}

std::optional<std::int64_t> BulkTaskActions::storedOrderKey(model::TaskType entityType,
                                                            const UuidBytes& uuid) {
  return m_database.queryScalar<std::int64_t>(
      "SELECT seq FROM global_orders WHERE entity_type = ? AND entity_uuid = ?", entityType, uuid);
}

}  // namespace qm::engine
