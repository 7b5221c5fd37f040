/*
 * Reads, watches and changes the potential tasks of future days together with their rows in
 * global_orders. Reads are joins: the select lists come from the table classes, a mapper turns
 * rows into PTask values, and potential-task rows that cannot be read are skipped. Day queries
 * share one predicate, whose SQL text and three bound values have to go together. The link to
 * global_orders is by uuid and entity type, so code that removes potential tasks deletes the order
 * rows first, in the same transaction. Soft deletes and restores go through userChange and only
 * flag rows; deletion by day, the purge and deleteAllPotentialTasks remove them.
 */
#include "data/potentialtasksdao.h"

#include <stdexcept>
#include <utility>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/recordreaders.h"
#include "data/sharedtables.h"
#include "data/taskcompanions.h"
#include "model/enums.h"

namespace qm::data {

namespace {

constexpr const char* kPTasksTableName = "potential_tasks";

// potential_tasks with its order row, when it has one.
const std::string& joinedSelect() {
  // The entity_type test sits in the ON clause: in a WHERE it would drop the tasks that have no
  // order row, since their joined columns are NULL.
  static const std::string sql =
      "SELECT " + pTasksTable().selectColumns() + ", " + ordersTable().selectColumns() +
      " FROM potential_tasks LEFT OUTER JOIN global_orders ON "
      "global_orders.entity_uuid = potential_tasks.uuid AND global_orders.entity_type = 'pTask'";
  return sql;
}

const std::string& ofDateSql() {
  // SQLite sorts NULL before other values in ascending order, so tasks without an order row lead
  // the list and are ordered among themselves by their own seq. The uuid makes ties come out the
  // same each time.
  static const std::string sql =
      joinedSelect() + " WHERE " + dayPredicateSql(kPTasksTableName) +
      " ORDER BY global_orders.seq ASC, potential_tasks.seq ASC, potential_tasks.uuid ASC";
  return sql;
}

const std::string& byUuidSql() {
  static const std::string sql = joinedSelect() + " WHERE potential_tasks.uuid = ?";
  return sql;
}

const std::string& subItemsSql() {
  // The inner joins leave out sub-items without an order row or a plan row. The plan's own deleted
  // flag is not tested, so a sub-item of a soft-deleted plan is still returned.
  static const std::string sql = [] {
    static const PlanInfos plans;
    return "SELECT " + pTasksTable().selectColumns() + ", " + ordersTable().selectColumns() + ", " +
           plans.selectColumns() +
           " FROM global_orders INNER JOIN potential_tasks ON "
           "potential_tasks.uuid = global_orders.entity_uuid AND "
           "global_orders.entity_type = 'pTask' INNER JOIN plan_infos ON "
           "plan_infos.uuid = potential_tasks.plan_pk WHERE potential_tasks.parent_id = ? AND "
           "potential_tasks.deleted = 0 ORDER BY global_orders.seq ASC, potential_tasks.seq ASC, "
           "potential_tasks.uuid ASC";
  }();
  return sql;
}

const std::string& anyOfDateSql() {
  static const std::string sql = "SELECT EXISTS (SELECT 1 FROM potential_tasks WHERE " +
                                 dayPredicateSql(kPTasksTableName) + ")";
  return sql;
}

// Every row of a joined query through pTaskFromJoinedRow; none for a potential-task row that
// cannot be read. An order row that cannot be read counts as none.
struct JoinedMapper {
  std::vector<int> pTaskPositions;
  std::vector<int> orderPositions;

  std::optional<model::PTask> operator()(const RowView& row) {
    // Positions hold for one query's column layout, so each query needs a JoinedMapper of its own;
    // they are resolved on its first row.
    if (pTaskPositions.empty()) {
      pTaskPositions = PotentialTasks::resolve(row, PotentialTasks::sqlName);
      orderPositions = GlobalOrders::resolve(row, GlobalOrders::sqlName);
    }
    const std::optional<PotentialTask> pTask = PotentialTasks::tryMapResolved(row, pTaskPositions);
    if (!pTask) {
      return std::nullopt;
    }
    std::optional<GlobalOrder> order;
    // uuid is NOT NULL: NULL there is a left join without a match.
    if (row.value(orderPositions.front()).type != SqlType::null) {
      order = GlobalOrders::tryMapResolved(row, orderPositions);
    }
    return pTaskFromJoinedRow(*pTask, order);
  }
};

template <class... Args>
std::vector<model::PTask> joinedPTasks(Database& database, const std::string& sql,
                                       const Args&... args) {
  std::vector<model::PTask> out;
  JoinedMapper map;
  database.forEach(
      sql,
      [&](const RowView& row) {
        if (auto pTask = map(row)) {
          out.push_back(std::move(*pTask));
        }
      },
      args...);
  return out;
}

// Sets three columns and leaves the others out, so an update with it keeps the task's content,
// parent and seq. The same values serve for deleting and restoring.
PotentialTasksCompanion userChange(bool deleted) {
  PotentialTasksCompanion values;
  values.deleted = deleted;
  values.changed = true;
  values.updatedAt = nowMillisBigInt();
  return values;
}

}  // namespace

DayPredicate PotentialTasksDao::dayPredicate(const model::DateTime& date,
                                             const std::optional<std::string>& zone) {
  return data::dayPredicate(kPTasksTableName, date, zone);
}

std::vector<model::PTask> PotentialTasksDao::getPotentialTasksOfDate(
    const model::DateTime& date, const std::optional<std::string>& zone) {
  const DayPredicate day = dayPredicate(date, zone);
  return joinedPTasks(m_database, ofDateSql(), day.key, day.startMs, day.endMs);
}

std::optional<model::PTask> PotentialTasksDao::getPotentialTask(const model::UuidBytes& uuid) {
  std::vector<model::PTask> found = joinedPTasks(m_database, byUuidSql(), uuid);
  if (found.empty()) {
    return std::nullopt;
  }
  return std::move(found.front());
}

std::optional<model::PTask> PotentialTasksDao::getPotentialTaskWithOrder(
    const model::UuidBytes& uuid) {
  return getPotentialTask(uuid);
}

model::Stream<std::vector<model::TaskWrapper>> PotentialTasksDao::watchSubItems(
    const model::UuidBytes& parent) {
  // The stream keeps the database pointer and not this DAO, so it may outlive the DAO but not the
  // database.
  AppDatabase* db = &m_database;
  return m_database.watchStream({"global_orders", "potential_tasks", "plan_infos"}, [db, parent] {
    std::vector<model::TaskWrapper> items;
    std::vector<int> pTaskPositions;
    std::vector<int> orderPositions;
    std::vector<int> planPositions;
    db->forEach(
        subItemsSql(),
        [&](const RowView& row) {
          if (pTaskPositions.empty()) {
            pTaskPositions = PotentialTasks::resolve(row, PotentialTasks::sqlName);
            orderPositions = GlobalOrders::resolve(row, GlobalOrders::sqlName);
            planPositions = PlanInfos::resolve(row, PlanInfos::sqlName);
          }
          const auto pTask = PotentialTasks::tryMapResolved(row, pTaskPositions);
          const auto plan = PlanInfos::tryMapResolved(row, planPositions);
          if (!pTask || !plan) {
            return;
          }
          const auto order = GlobalOrders::tryMapResolved(row, orderPositions);
          // The wrapper and the task inside it get the same key: with an order seq of 7 and a task
          // seq of 3, both carry 7. The list position still comes from the SQL ordering.
          const std::int64_t seq = order ? order->seq : pTask->seq;
          items.push_back(
              model::TaskWrapper::pTask(seq, pTaskFromRow(*pTask, seq), planFromPlanInfo(*plan)));
        },
        parent);
    return items;
  });
}

model::Stream<bool> PotentialTasksDao::watchIsEmptyOfDate(model::DateTime date,
                                                          std::optional<std::string> zone) {
  AppDatabase* db = &m_database;
  return m_database.watchStream({"potential_tasks"}, [db, date = std::move(date),
                                                      zone = std::move(zone)] {
    // Inside the run, so that an unknown zone reaches the listener as the stream's error.
    const DayPredicate day = PotentialTasksDao::dayPredicate(date, zone);
    // EXISTS says whether the day has rows, so the answer is negated; a query that returns no
    // value counts as an empty day.
    return !db->queryScalar<bool>(anyOfDateSql(), day.key, day.startMs, day.endMs).value_or(false);
  });
}

std::vector<model::UuidBytes> PotentialTasksDao::insertPotentialTasks(
    const std::vector<model::PTask>& pTasks) {
  return GlobalOrdersDao(m_database)
      .insertListed(pTasksTable(), model::TaskType::pTask, pTasks,
                    [](const model::PTask& pTask) { return potentialTaskToCompanion(pTask); });
}

void PotentialTasksDao::deletePotentialTasksOfDate(const model::DateTime& date,
                                                   const std::optional<std::string>& zone) {
  const DayPredicate day = dayPredicate(date, zone);
  // The rows go by the day predicate in SQL, never through their uuids as read, so a row whose
  // uuid cannot be read goes with the others.
  static const std::string ordersSql =
      "DELETE FROM global_orders WHERE entity_type = ? AND entity_uuid IN (SELECT uuid FROM "
      "potential_tasks WHERE " +
      dayPredicateSql(kPTasksTableName) + ")";
  static const std::string tasksSql =
      "DELETE FROM potential_tasks WHERE " + dayPredicateSql(kPTasksTableName);
  m_database.transaction([&] {
    if (!m_database.queryScalar<bool>(anyOfDateSql(), day.key, day.startMs, day.endMs)
             .value_or(false)) {
      return;
    }
    // The order rows are found through potential_tasks, so they have to go while those rows still
    // exist; in the other order the subquery would be empty and they would be left behind.
    m_database.execute(ordersSql, model::TaskType::pTask, day.key, day.startMs, day.endMs);
    m_database.execute(tasksSql, day.key, day.startMs, day.endMs);
  });
}

void PotentialTasksDao::deleteAllPotentialTasks() {
  m_database.transaction([&] {
    const auto any = m_database.queryScalar<std::int64_t>("SELECT count(*) FROM potential_tasks");
    if (any.value_or(0) > 0) {
      m_database.execute(
          "DELETE FROM global_orders WHERE entity_type = ? AND entity_uuid IN (SELECT uuid FROM "
          "potential_tasks)",
          model::TaskType::pTask);
    }
    m_database.execute("DELETE FROM potential_tasks");
  });
}

void PotentialTasksDao::updatePTaskRow(const model::PTask& pTask) {
  if (!pTask.uuid) {
    throw std::invalid_argument("PTask id cannot be null when updating");
  }
  m_database.update(pTasksTable(), pTaskToUpdateCompanion(pTask), "uuid = ?", *pTask.uuid);
}

void PotentialTasksDao::softDeletePotentialTask(const model::UuidBytes& uuid) {
  // One statement covers the task and its direct sub-items, so it needs no explicit transaction.
  // The match goes one level down: a sub-item of a sub-item keeps its state.
  m_database.update(pTasksTable(), userChange(true), "uuid = ? OR parent_id = ?", uuid, uuid);
}

void PotentialTasksDao::restorePotentialTaskRows(const model::UuidBytes& uuid) {
  // Built once, so the task and its sub-items get the same updated_at. Sub-items are restored
  // whether they were deleted with the task or before it.
  const PotentialTasksCompanion values = userChange(false);
  m_database.transaction([&] {
    m_database.update(pTasksTable(), values, "uuid = ?", uuid);
    m_database.update(pTasksTable(), values, "parent_id = ?", uuid);
  });
}

void PotentialTasksDao::softDeletePotentialTasks(const std::vector<model::UuidBytes>& uuids) {
  if (uuids.empty()) {
    return;
  }
  const PotentialTasksCompanion values = userChange(true);
  m_database.transaction([&] {
    // A uuid listed together with its parent is updated by both loops, with the same values, so
    // the result does not depend on the list's order.
    for (const model::UuidBytes& uuid : uuids) {
      m_database.update(pTasksTable(), values, "uuid = ?", uuid);
    }
    for (const model::UuidBytes& uuid : uuids) {
      m_database.update(pTasksTable(), values, "parent_id = ?", uuid);
    }
  });
}

void PotentialTasksDao::setParent(const model::UuidBytes& uuid,
                                  const std::optional<model::UuidBytes>& parent) {
  // userChange is not used here because it would also set changed and deleted, and this update
  // writes neither.
  PotentialTasksCompanion values;
  values.parentId = parent;
  values.updatedAt = nowMillisBigInt();
  m_database.update(pTasksTable(), values, "uuid = ?", uuid);
}

std::int64_t PotentialTasksDao::purgeDeletedBefore(std::int64_t bound) {
  return m_database.transaction([&]() -> std::int64_t {
    // The comparison is strict: with a bound of 1000, a deleted task updated at 999 goes and one
    // updated at 1000 stays. The count, the order delete and the task delete repeat the same
    // condition and have to change together.
    const std::int64_t found =
        m_database
            .queryScalar<std::int64_t>(
                "SELECT count(*) FROM potential_tasks WHERE deleted = 1 AND updated_at < ?", bound)
            .value_or(0);
    if (found == 0) {
      return 0;
    }
    // The order rows first: they are found through the potential-task rows.
    m_database.execute(
        "DELETE FROM global_orders WHERE entity_type = ? AND entity_uuid IN (SELECT uuid FROM "
        "potential_tasks WHERE deleted = 1 AND updated_at < ?)",
        model::TaskType::pTask, bound);
    // This counts the potential tasks alone; the order rows removed above are not included.
    return m_database
        .execute("DELETE FROM potential_tasks WHERE deleted = 1 AND updated_at < ?", bound)
        .changes;
  });
}

}  // namespace qm::data
