#include "data/potentialtasksdao.h"

#include <stdexcept>
#include <utility>

#include "data/globalordersdao.h"
#include "data/recordreaders.h"
#include "data/taskcompanions.h"
#include "model/enums.h"

namespace qm::data {

namespace {

constexpr const char* table = "potential_tasks";

const PotentialTasks& pTasksTable() {
  static const PotentialTasks instance;
  return instance;
}

const GlobalOrders& ordersTable() {
  static const GlobalOrders instance;
  return instance;
}

// potential_tasks with its order row, when it has one.
const std::string& joinedSelect() {
  static const std::string sql =
      "SELECT " + pTasksTable().selectColumns() + ", " + ordersTable().selectColumns() +
      " FROM potential_tasks LEFT OUTER JOIN global_orders ON "
      "global_orders.entity_uuid = potential_tasks.uuid AND global_orders.entity_type = 'pTask'";
  return sql;
}

const std::string& ofDateSql() {
  static const std::string sql =
      joinedSelect() + " WHERE " + dayPredicateSql(table) +
      " ORDER BY global_orders.seq ASC, potential_tasks.seq ASC, potential_tasks.uuid ASC";
  return sql;
}

const std::string& byUuidSql() {
  static const std::string sql = joinedSelect() + " WHERE potential_tasks.uuid = ?";
  return sql;
}

const std::string& subItemsSql() {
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
  static const std::string sql =
      "SELECT EXISTS (SELECT 1 FROM potential_tasks WHERE " + dayPredicateSql(table) + ")";
  return sql;
}

// Every row of a joined query through pTaskFromJoinedRow.
struct JoinedMapper {
  std::vector<int> pTaskPositions;
  std::vector<int> orderPositions;

  model::PTask operator()(const RowView& row) {
    if (pTaskPositions.empty()) {
      pTaskPositions = PotentialTasks::resolve(row, PotentialTasks::sqlName);
      orderPositions = GlobalOrders::resolve(row, GlobalOrders::sqlName);
    }
    std::optional<GlobalOrder> order;
    // uuid is NOT NULL: NULL there is a left join without a match.
    if (row.value(orderPositions.front()).type != SqlType::null) {
      order = GlobalOrders::mapResolved(row, orderPositions);
    }
    return pTaskFromJoinedRow(PotentialTasks::mapResolved(row, pTaskPositions), order);
  }
};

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
  return data::dayPredicate(table, date, zone);
}

std::vector<model::PTask> PotentialTasksDao::getPotentialTasksOfDate(
    const model::DateTime& date, const std::optional<std::string>& zone) {
  const DayPredicate day = dayPredicate(date, zone);
  JoinedMapper map;
  return m_database.queryAs(ofDateSql(), map, day.key, day.startMs, day.endMs);
}

std::optional<model::PTask> PotentialTasksDao::getPotentialTask(const model::UuidBytes& uuid) {
  JoinedMapper map;
  std::vector<model::PTask> found = m_database.queryAs(byUuidSql(), map, uuid);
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
          const std::int64_t seq = GlobalOrders::mapResolved(row, orderPositions).seq;
          items.push_back(model::TaskWrapper::pTask(
              seq, pTaskFromRow(PotentialTasks::mapResolved(row, pTaskPositions), seq),
              planFromPlanInfo(PlanInfos::mapResolved(row, planPositions))));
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
  m_database.transaction([&] {
    static const std::string selectSql =
        "SELECT uuid FROM potential_tasks WHERE " + dayPredicateSql(table);
    const std::vector<model::UuidBytes> uuids = m_database.queryAs(
        selectSql, [](const RowView& row) { return row.uuid(0); }, day.key, day.startMs, day.endMs);
    if (uuids.empty()) {
      return;
    }
    GlobalOrdersDao(m_database).deleteOrders(model::TaskType::pTask, uuids);
    for (const model::UuidBytes& uuid : uuids) {
      m_database.execute("DELETE FROM potential_tasks WHERE uuid = ?", uuid);
    }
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
  m_database.update(pTasksTable(), userChange(true), "uuid = ? OR parent_id = ?", uuid, uuid);
}

void PotentialTasksDao::restorePotentialTaskRows(const model::UuidBytes& uuid) {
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
  PotentialTasksCompanion values;
  values.parentId = parent;
  values.updatedAt = nowMillisBigInt();
  m_database.update(pTasksTable(), values, "uuid = ?", uuid);
}

std::int64_t PotentialTasksDao::purgeDeletedBefore(std::int64_t bound) {
  return m_database.transaction([&]() -> std::int64_t {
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
    return m_database
        .execute("DELETE FROM potential_tasks WHERE deleted = 1 AND updated_at < ?", bound)
        .changes;
  });
}

}  // namespace qm::data
