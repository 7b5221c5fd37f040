#include "data/globalordersdao.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "data/appdatabase.h"
#include "data/daypredicate.h"
#include "data/recordreaders.h"
#include "data/sharedtables.h"
#include "model/daybounds.h"
#include "model/orderkeys.h"

namespace qm::data {

namespace {

const PlanInfos& plansTable() {
  static const PlanInfos table;
  return table;
}

// The statement texts depend only on which variant is asked for; they are built once, so the
// statement cache sees the same text every time.

// The day's tasks with their order rows; the single-row re-read below joins the same way.
constexpr const char* kTasksWithOrders =
    " FROM independent_tasks LEFT OUTER JOIN global_orders ON "
    "global_orders.entity_uuid = independent_tasks.uuid AND "
    "global_orders.entity_type = 'task'";

// Whether the day's query lists a task row: the re-read of one row must test exactly this.
std::string tasksOfDateCondition(bool dated, bool includeDeleted) {
  std::string condition =
      dated ? dayPredicateSql("independent_tasks") : noDatePredicate("independent_tasks");
  if (!includeDeleted) {
    condition += " AND independent_tasks.deleted = 0";
  }
  return condition;
}

const std::string& tasksOfDateSql(bool dated, bool includeDeleted) {
  static const auto build = [](bool withDate, bool withDeleted) {
    // The row id lets a watcher of the list re-read just the rows a write touched.
    // A task without an order row has NULL in its order seq and comes first; the task's own seq
    // and uuid settle equal keys.
    // Read in index order and sorted after: with ORDER BY, SQLite would sort the whole day
    // before the LIMIT could stop it, which on a day of hundreds of thousands of rows takes
    // seconds.
    return "SELECT " + tasksTable().selectColumns() + ", " + ordersTable().selectColumns() +
           ", independent_tasks.rowid AS task_rowid, global_orders.seq AS order_key" +
           kTasksWithOrders + " WHERE " + tasksOfDateCondition(withDate, withDeleted) + " LIMIT " +
           std::to_string(model::kListReadLimit);
  };
  static const std::string texts[2][2] = {{build(false, false), build(false, true)},
                                          {build(true, false), build(true, true)}};
  return texts[dated ? 1 : 0][includeDeleted ? 1 : 0];
}

// One task row by row id, as the day's query reads it, and whether that query lists it now.
const std::string& taskOfDateByRowidSql(bool dated, bool includeDeleted) {
  static const auto build = [](bool withDate, bool withDeleted) {
    return "SELECT " + tasksTable().selectColumns() + ", " + ordersTable().selectColumns() + ", (" +
           tasksOfDateCondition(withDate, withDeleted) + ") AS listed_now" + kTasksWithOrders +
           " WHERE independent_tasks.rowid = ?";
  };
  static const std::string texts[2][2] = {{build(false, false), build(false, true)},
                                          {build(true, false), build(true, true)}};
  return texts[dated ? 1 : 0][includeDeleted ? 1 : 0];
}

const std::string& potentialTasksOfDateSql(bool includeDeleted) {
  static const auto build = [](bool withDeleted) {
    std::string sql = "SELECT " + pTasksTable().selectColumns() + ", " +
                      ordersTable().selectColumns() + ", " + plansTable().selectColumns() +
                      // CROSS JOIN keeps potential_tasks as the outer loop, so the day's
                      // rows come from its indexes rather than from every pTask order row.
                      " FROM potential_tasks CROSS JOIN global_orders ON "
                      "potential_tasks.uuid = global_orders.entity_uuid AND "
                      "global_orders.entity_type = 'pTask' INNER JOIN plan_infos ON "
                      "plan_infos.uuid = potential_tasks.plan_pk WHERE " +
                      dayPredicateSql("potential_tasks");
    if (!withDeleted) {
      sql += " AND potential_tasks.deleted = 0";
    }
    sql += " ORDER BY global_orders.seq ASC, potential_tasks.seq ASC, potential_tasks.uuid ASC";
    return sql;
  };
  static const std::string texts[2] = {build(false), build(true)};
  return texts[includeDeleted ? 1 : 0];
}

// The order rows of a day's items in list order. Two halves instead of one scan of all order
// rows: each starts from its own table's day predicate (CROSS JOIN fixes that loop order).
const std::string& dayOrdersSql() {
  static const std::string sql =
      "SELECT global_orders.rowid AS order_row, global_orders.seq AS order_key, "
      "independent_tasks.seq AS own_seq, "
      "global_orders.entity_uuid AS entity_id FROM independent_tasks CROSS JOIN global_orders ON "
      "global_orders.entity_uuid = independent_tasks.uuid AND global_orders.entity_type = 'task' "
      "WHERE " +
      dayPredicateSql("independent_tasks") +
      " UNION ALL SELECT global_orders.rowid, global_orders.seq, potential_tasks.seq, "
      "global_orders.entity_uuid FROM potential_tasks CROSS JOIN global_orders ON "
      "global_orders.entity_uuid = potential_tasks.uuid AND global_orders.entity_type = 'pTask' "
      "WHERE " +
      dayPredicateSql("potential_tasks") + " ORDER BY order_key ASC, own_seq ASC, entity_id ASC";
  return sql;
}

const std::string& undatedOrdersSql() {
  static const std::string sql =
      "SELECT global_orders.rowid FROM independent_tasks CROSS JOIN global_orders ON "
      "global_orders.entity_uuid = independent_tasks.uuid AND global_orders.entity_type = 'task' "
      "WHERE " +
      noDatePredicate("independent_tasks") +
      " ORDER BY global_orders.seq ASC, independent_tasks.seq ASC, global_orders.entity_uuid ASC";
  return sql;
}

constexpr const char* orphanCondition =
    "NOT ((entity_type = 'task' AND EXISTS (SELECT 1 FROM independent_tasks WHERE "
    "independent_tasks.uuid = global_orders.entity_uuid)) OR (entity_type = 'pTask' AND EXISTS "
    "(SELECT 1 FROM potential_tasks WHERE potential_tasks.uuid = global_orders.entity_uuid)))";

// The result positions of one joined table, found on the first row of a query.
struct JoinedColumns {
  std::vector<int> positions;

  template <class Table>
  void resolveOnce(const RowView& row, const Table&) {
    if (positions.empty()) {
      positions = Table::resolve(row, Table::sqlName);
    }
  }
  // A left join without a match gives NULL in every column, the NOT NULL uuid included.
  bool matched(const RowView& row) const {
    return row.value(positions.front()).type != SqlType::null;
  }
};

// The order rows go by rowid, so a row whose uuid cannot be read is renumbered with the others.
std::vector<std::int64_t> rowidsOf(AppDatabase& db, const std::string& sql,
                                   const DayPredicate* day) {
  const auto read = [](const RowView& row) { return row.integer(0); };
  if (day == nullptr) {
    return db.queryAs(sql, read);
  }
  return db.queryAs(sql, read, day->key, day->startMs, day->endMs, day->key, day->startMs,
                    day->endMs);
}

}  // namespace

Database& GlobalOrdersDao::rowDatabase() {
  return m_database;
}

namespace {

// A task row of the day's query as listed: the item, and what tells whether a later write can
// change its place (its row id and its own seq).
struct ListedTask {
  model::TaskWrapper item;
  std::int64_t rowid = 0;
  std::int64_t ownSeq = 0;
  // The order row's key as stored; none without an order row.
  std::optional<std::int64_t> orderKey;
};

// The day's order: by the order row's key (a task without one first), then the task's own seq,
// then its uuid, so a list always comes out the same way.
bool listedBefore(const ListedTask& a, const ListedTask& b) {
  if (a.orderKey != b.orderKey) {
    return !a.orderKey || (b.orderKey && *a.orderKey < *b.orderKey);
  }
  if (a.ownSeq != b.ownSeq) {
    return a.ownSeq < b.ownSeq;
  }
  return a.item.uuidOrNone() < b.item.uuidOrNone();
}

// Maps the rows of a day query (tasksOfDateSql, taskOfDateByRowidSql): the task part, and the
// order row's key when the join found one. The positions are found on the first row.
class TaskRowReader {
 public:
  std::optional<ListedTask> read(const RowView& row) {
    taskColumns.resolveOnce(row, tasksTable());
    orderColumns.resolveOnce(row, ordersTable());
    const std::optional<IndependentTask> task =
        IndependentTasks::tryMapResolved(row, taskColumns.positions);
    if (!task) {
      return std::nullopt;
    }
    std::int64_t seq = task->seq;
    if (orderColumns.matched(row)) {
      // An order row that cannot be read leaves the task under its own key.
      if (const auto order = GlobalOrders::tryMapResolved(row, orderColumns.positions)) {
        seq = order->seq;
      }
    }
    return ListedTask{model::TaskWrapper::task(seq, taskFromRow(*task, seq)), 0, task->seq,
                      std::nullopt};
  }

 private:
  JoinedColumns taskColumns;
  JoinedColumns orderColumns;
};

template <class OnTask>
void readTasksOfDate(AppDatabase& database, const std::optional<model::DateTime>& date,
                     const std::optional<std::string>& zone, bool includeDeleted, OnTask&& onTask) {
  TaskRowReader reader;
  int rowidColumn = -1;
  int orderKeyColumn = -1;
  std::vector<ListedTask> rows;
  const auto map = [&](const RowView& row) {
    std::optional<ListedTask> listed = reader.read(row);
    if (!listed) {
      return;
    }
    if (rowidColumn < 0) {
      rowidColumn = row.indexOf("task_rowid");
      orderKeyColumn = row.indexOf("order_key");
    }
    listed->rowid = row.integer(rowidColumn);
    // A key that is no integer sorts as the task's own would have; the reader listed it so.
    try {
      listed->orderKey = row.optionalInteger(orderKeyColumn);
    } catch (const std::exception&) {
      listed->orderKey = listed->ownSeq;
    }
    rows.push_back(std::move(*listed));
  };
  const std::string& sql = tasksOfDateSql(date.has_value(), includeDeleted);
  if (date) {
    const DayPredicate day = dayPredicate("independent_tasks", *date, zone);
    database.forEach(sql, map, day.key, day.startMs, day.endMs);
  } else {
    database.forEach(sql, map);
  }
  std::sort(rows.begin(), rows.end(), listedBefore);
  for (ListedTask& listed : rows) {
    onTask(std::move(listed));
  }
}

// The latest list of one day's tasks and where the database stood when it was read. A write
// that only changed rows already listed, in place, is applied by re-reading those rows; anything
// else (a row that came, went or may have moved, a write to the order rows, a write the row log
// cannot name) reads the whole day again.
class DayTaskRows {
 public:
  DayTaskRows(std::optional<model::DateTime> date, std::optional<std::string> zone,
              bool includeDeleted)
      : m_date(std::move(date)), m_zone(std::move(zone)), m_includeDeleted(includeDeleted) {}

  std::vector<model::TaskWrapper> latest(AppDatabase& database) {
    if (!refresh(database)) {
      reload(database);
    }
    return m_items;
  }

 private:
  // More changed rows than this, and reading the day whole is as quick.
  static constexpr std::size_t kMostRowsReread = 64;

  void reload(AppDatabase& database) {
    // A read that fails part-way leaves nothing to refresh from.
    m_tasksMark.reset();
    const Database::RowMark tasksMark = database.rowMark("independent_tasks");
    const Database::ChangeMark ordersMark = database.changeMark("global_orders");
    m_items.clear();
    m_ownSeqs.clear();
    m_positions.clear();
    readTasksOfDate(database, m_date, m_zone, m_includeDeleted, [this](ListedTask listed) {
      m_positions.emplace(listed.rowid, m_items.size());
      m_items.push_back(std::move(listed.item));
      m_ownSeqs.push_back(listed.ownSeq);
    });
    m_tasksMark = tasksMark;
    m_ordersMark = ordersMark;
  }

  // False when the list must be read whole.
  bool refresh(AppDatabase& database) {
    if (!m_tasksMark || database.changeMark("global_orders") != m_ordersMark) {
      return false;
    }
    std::optional<std::vector<std::int64_t>> written =
        database.rowsWrittenSince("independent_tasks", *m_tasksMark);
    if (!written) {
      return false;
    }
    std::sort(written->begin(), written->end());
    written->erase(std::unique(written->begin(), written->end()), written->end());
    if (written->size() > kMostRowsReread) {
      return false;
    }
    const Database::RowMark mark = database.rowMark("independent_tasks");
    // Checked first, applied after: a refresh that fails half-way leaves the list as it was.
    std::vector<std::pair<std::size_t, model::TaskWrapper>> updates;
    const std::string& sql = taskOfDateByRowidSql(m_date.has_value(), m_includeDeleted);
    std::optional<DayPredicate> day;
    if (m_date) {
      day = dayPredicate("independent_tasks", *m_date, m_zone);
    }
    TaskRowReader reader;
    for (const std::int64_t rowid : *written) {
      const auto listedAt = m_positions.find(rowid);
      bool found = false;
      bool fits = true;
      const auto map = [&](const RowView& row) {
        found = true;
        const bool listedNow = row.boolean(row.columnCount() - 1);
        std::optional<ListedTask> task = reader.read(row);
        if (!task) {
          // Left out of a whole read with a warning: that read says so.
          fits = false;
          return;
        }
        if (listedAt == m_positions.end()) {
          // Not listed before: listed now it came into the day; otherwise it stays out, unless
          // it took the place of a listed row of the same uuid (a replacing insert).
          fits = !listedNow && !listsUuid(task->item.uuidOrNone());
          return;
        }
        const std::size_t at = listedAt->second;
        fits = listedNow && task->ownSeq == m_ownSeqs[at] &&
               task->item.seq() == m_items[at].seq() &&
               task->item.uuidOrNone() == m_items[at].uuidOrNone();
        if (fits) {
          updates.emplace_back(at, std::move(task->item));
        }
      };
      if (day) {
        database.forEach(sql, map, day->key, day->startMs, day->endMs, rowid);
      } else {
        database.forEach(sql, map, rowid);
      }
      // A listed row that is gone left the day.
      if (!fits || (!found && listedAt != m_positions.end())) {
        return false;
      }
    }
    for (auto& [at, item] : updates) {
      m_items[at] = std::move(item);
    }
    m_tasksMark = mark;
    return true;
  }

  bool listsUuid(const std::optional<model::UuidBytes>& uuid) const {
    return std::any_of(m_items.begin(), m_items.end(), [&uuid](const model::TaskWrapper& item) {
      return item.uuidOrNone() == uuid;
    });
  }

  std::optional<model::DateTime> m_date;
  std::optional<std::string> m_zone;
  bool m_includeDeleted;
  std::optional<Database::RowMark> m_tasksMark;
  Database::ChangeMark m_ordersMark;
  std::vector<model::TaskWrapper> m_items;
  std::vector<std::int64_t> m_ownSeqs;
  std::unordered_map<std::int64_t, std::size_t> m_positions;
};

// The size of one list as listSize gives it, kept between writes. Below the bound a count that
// stops one past it answers at once. Beyond it the row ids of the list are kept, so that a write
// (a tick, an edit, a move) costs a look at the rows it touched instead of a count of every row,
// which on a list of hundreds of thousands of rows takes a good part of a second.
class ListSizeRows {
 public:
  ListSizeRows(std::optional<model::DateTime> date, std::optional<std::string> zone,
               bool includeDeleted)
      : m_date(std::move(date)), m_zone(std::move(zone)), m_includeDeleted(includeDeleted) {}

  std::size_t latest(AppDatabase& database) {
    if (m_members && refresh(database)) {
      return m_members->size();
    }
    m_members.reset();
    const Database::RowMark mark = database.rowMark("independent_tasks");
    const std::size_t near = GlobalOrdersDao(database).countTasksOfDate(
        m_date, m_zone, model::kMaxTasksPerDay, m_includeDeleted);
    if (near <= model::kMaxTasksPerDay) {
      return near;
    }
    const std::string sql =
        "SELECT rowid FROM independent_tasks WHERE " + condition() + " ORDER BY rowid";
    const auto read = [](const RowView& row) { return row.integer(0); };
    if (m_date) {
      const DayPredicate day = dayPredicate("independent_tasks", *m_date, m_zone);
      m_members = database.queryAs(sql, read, day.key, day.startMs, day.endMs);
    } else {
      m_members = database.queryAs(sql, read);
    }
    m_lastRowid =
        database.queryScalar<std::int64_t>("SELECT max(rowid) FROM independent_tasks").value_or(0);
    m_mark = mark;
    return m_members->size();
  }

 private:
  // More changed rows than this, and counting the list again is as quick.
  static constexpr std::size_t kMostRowsLookedAt = 64;

  std::string condition() const {
    return tasksOfDateCondition(m_date.has_value(), m_includeDeleted);
  }

  // False when the list must be counted again.
  bool refresh(AppDatabase& database) {
    std::optional<std::vector<std::int64_t>> written =
        database.rowsWrittenSince("independent_tasks", m_mark);
    if (!written) {
      return false;
    }
    std::sort(written->begin(), written->end());
    written->erase(std::unique(written->begin(), written->end()), written->end());
    // A new row may have replaced another (INSERT OR REPLACE), whose removal no log records.
    if (written->size() > kMostRowsLookedAt || written->back() > m_lastRowid) {
      return false;
    }
    const Database::RowMark mark = database.rowMark("independent_tasks");
    const std::string sql =
        "SELECT 1 FROM independent_tasks WHERE " + condition() + " AND independent_tasks.rowid = ?";
    std::optional<DayPredicate> day;
    if (m_date) {
      day = dayPredicate("independent_tasks", *m_date, m_zone);
    }
    std::vector<std::int64_t>& members = *m_members;
    for (const std::int64_t rowid : *written) {
      const bool listed =
          day ? database.queryScalar<std::int64_t>(sql, day->key, day->startMs, day->endMs, rowid)
                    .has_value()
              : database.queryScalar<std::int64_t>(sql, rowid).has_value();
      const auto at = std::lower_bound(members.begin(), members.end(), rowid);
      const bool was = at != members.end() && *at == rowid;
      if (listed && !was) {
        members.insert(at, rowid);
      } else if (!listed && was) {
        members.erase(at);
      }
    }
    m_mark = mark;
    return true;
  }

  std::optional<model::DateTime> m_date;
  std::optional<std::string> m_zone;
  bool m_includeDeleted;
  // The list's row ids, in order, while it holds more than the bound, and the table's last row
  // id when they were read.
  std::optional<std::vector<std::int64_t>> m_members;
  std::int64_t m_lastRowid = 0;
  Database::RowMark m_mark;
};

}  // namespace

std::vector<model::TaskWrapper> GlobalOrdersDao::loadTasksOfDate(
    const std::optional<model::DateTime>& date, const std::optional<std::string>& zone,
    bool includeDeleted) {
  std::vector<model::TaskWrapper> items;
  readTasksOfDate(m_database, date, zone, includeDeleted,
                  [&items](ListedTask listed) { items.push_back(std::move(listed.item)); });
  return items;
}

std::size_t GlobalOrdersDao::countTasksOfDate(const std::optional<model::DateTime>& date,
                                              const std::optional<std::string>& zone,
                                              std::size_t most, bool includeDeleted) {
  static const auto build = [](bool dated, bool withDeleted) {
    return "SELECT count(*) FROM (SELECT 1 FROM independent_tasks WHERE " +
           tasksOfDateCondition(dated, withDeleted) + " LIMIT ?)";
  };
  // Built once, like the day's query: the overflow watch asks after every write to the tasks.
  static const std::string texts[2][2] = {{build(false, false), build(false, true)},
                                          {build(true, false), build(true, true)}};
  const std::string& sql = texts[date ? 1 : 0][includeDeleted ? 1 : 0];
  const auto limit = static_cast<std::int64_t>(
      std::min<std::size_t>(most, std::numeric_limits<std::int64_t>::max() - 1) + 1);
  std::int64_t count = 0;
  const auto map = [&count](const RowView& row) { count = row.integer(0); };
  if (date) {
    const DayPredicate day = dayPredicate("independent_tasks", *date, zone);
    m_database.forEach(sql, map, day.key, day.startMs, day.endMs, limit);
  } else {
    m_database.forEach(sql, map, limit);
  }
  return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
}

std::size_t GlobalOrdersDao::listSize(const std::optional<model::DateTime>& date,
                                      const std::optional<std::string>& zone, bool includeDeleted) {
  const std::size_t near = countTasksOfDate(date, zone, model::kMaxTasksPerDay, includeDeleted);
  if (near <= model::kMaxTasksPerDay) {
    return near;
  }
  return countTasksOfDate(date, zone, std::numeric_limits<std::size_t>::max(), includeDeleted);
}

model::Stream<std::size_t> GlobalOrdersDao::watchListSize(std::optional<model::DateTime> date,
                                                          std::optional<std::string> zone,
                                                          bool includeDeleted) {
  AppDatabase* db = &m_database;
  auto rows = std::make_shared<ListSizeRows>(std::move(date), std::move(zone), includeDeleted);
  return m_database.watchStream({"independent_tasks"}, [db, rows] { return rows->latest(*db); });
}

model::Stream<std::vector<model::TaskWrapper>> GlobalOrdersDao::watchTasksOfDate(
    std::optional<model::DateTime> date, std::optional<std::string> zone, bool includeDeleted) {
  // The stream may outlive this small object, not the database (the stream checks that). The
  // rows are kept with the stream: each run starts from where the last one left the list.
  AppDatabase* db = &m_database;
  auto rows = std::make_shared<DayTaskRows>(std::move(date), std::move(zone), includeDeleted);
  return m_database.watchStream({"independent_tasks", "global_orders"},
                                [db, rows] { return rows->latest(*db); });
}

std::vector<model::TaskWrapper> GlobalOrdersDao::loadPotentialTasksOfDate(
    const model::DateTime& date, const std::optional<std::string>& zone, bool includeDeleted) {
  std::vector<model::TaskWrapper> items;
  JoinedColumns pTaskColumns;
  JoinedColumns orderColumns;
  JoinedColumns planColumns;
  // mapPotentialTaskRows: every row has its order row and its plan (inner joins).
  const auto map = [&](const RowView& row) {
    pTaskColumns.resolveOnce(row, pTasksTable());
    orderColumns.resolveOnce(row, ordersTable());
    planColumns.resolveOnce(row, plansTable());
    const std::optional<PotentialTask> pTask =
        PotentialTasks::tryMapResolved(row, pTaskColumns.positions);
    const std::optional<PlanInfo> plan = PlanInfos::tryMapResolved(row, planColumns.positions);
    if (!pTask || !plan) {
      return;
    }
    const std::optional<GlobalOrder> order =
        GlobalOrders::tryMapResolved(row, orderColumns.positions);
    const std::int64_t seq = order ? order->seq : pTask->seq;
    items.push_back(
        model::TaskWrapper::pTask(seq, pTaskFromRow(*pTask, seq), planFromPlanInfo(*plan)));
  };
  const DayPredicate day = dayPredicate("potential_tasks", date, zone);
  m_database.forEach(potentialTasksOfDateSql(includeDeleted), map, day.key, day.startMs, day.endMs);
  return items;
}

model::Stream<std::vector<model::TaskWrapper>> GlobalOrdersDao::watchPotentialTasksOfDate(
    model::DateTime date, std::optional<std::string> zone, bool includeDeleted) {
  AppDatabase* db = &m_database;
  return m_database.watchStream(
      {"global_orders", "potential_tasks", "plan_infos"},
      [db, date = std::move(date), zone = std::move(zone), includeDeleted] {
        return GlobalOrdersDao(*db).loadPotentialTasksOfDate(date, zone, includeDeleted);
      });
}

namespace {

GlobalOrdersCompanion newOrderRow(model::TaskType type, const model::UuidBytes& entityUuid,
                                  std::int64_t key) {
  return GlobalOrdersCompanion::insert(model::UuidBytes::random(), type, entityUuid, key,
                                       {.syncStatus = model::SyncStatus::pending,
                                        .lastModifiedBy = std::string(),
                                        .enableSync = true});
}

}  // namespace

void GlobalOrdersDao::insertOrder(model::TaskType type, const model::UuidBytes& entityUuid,
                                  std::int64_t key) {
  m_database.insert(ordersTable(), newOrderRow(type, entityUuid, key));
}

void GlobalOrdersDao::insertOrders(model::TaskType type, const std::vector<Entry>& entries) {
  std::vector<GlobalOrdersCompanion> rows;
  rows.reserve(entries.size());
  for (const Entry& entry : entries) {
    rows.push_back(newOrderRow(type, entry.entityUuid, entry.key));
  }
  m_database.insertRows(ordersTable(), rows);
}

void GlobalOrdersDao::deleteOrder(model::TaskType type, const model::UuidBytes& entityUuid) {
  m_database.execute("DELETE FROM global_orders WHERE entity_type = ? AND entity_uuid = ?", type,
                     entityUuid);
}

void GlobalOrdersDao::deleteOrders(model::TaskType type,
                                   const std::vector<model::UuidBytes>& entityUuids) {
  if (entityUuids.empty()) {
    return;
  }
  m_database.transaction([&] {
    for (const model::UuidBytes& uuid : entityUuids) {
      deleteOrder(type, uuid);
    }
  });
}

void GlobalOrdersDao::respaceOrdersOfDate(const std::optional<model::DateTime>& date,
                                          const std::optional<std::string>& zone) {
  if (!date) {
    respaceUndatedOrders();
    return;
  }
  const DayPredicate day = dayPredicate("independent_tasks", *date, zone);
  m_database.transaction([&] { respace(rowidsOf(m_database, dayOrdersSql(), &day)); });
}

void GlobalOrdersDao::respaceUndatedOrders() {
  m_database.transaction([&] { respace(rowidsOf(m_database, undatedOrdersSql(), nullptr)); });
}

void GlobalOrdersDao::respace(const std::vector<std::int64_t>& orderRowids) {
  const std::vector<std::int64_t> keys =
      model::generateOrderKeys(static_cast<std::int64_t>(orderRowids.size()));
  for (std::size_t i = 0; i < orderRowids.size(); ++i) {
    // Renumbering leaves updated_at and last_modified_by as stored.
    m_database.update(
        ordersTable(),
        GlobalOrdersCompanion{.syncStatus = model::SyncStatus::pending, .seq = keys[i]},
        "rowid = ?", orderRowids[i]);
  }
}

std::int64_t GlobalOrdersDao::deleteOrphanOrders() {
  return deleteOrphansBetween(std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max());
}

std::int64_t GlobalOrdersDao::deleteOrphansBetween(std::int64_t afterRowid,
                                                   std::int64_t throughRowid) {
  // Both bounds bound as values: the statements stay cached for every step.
  const std::string range = "rowid > ? AND rowid <= ? AND ";
  return m_database.transaction([&]() -> std::int64_t {
    const std::int64_t orphans =
        m_database
            .queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE " + range + orphanCondition, afterRowid,
                throughRowid)
            .value_or(0);
    if (orphans == 0) {
      return 0;
    }
    return m_database
        .execute("DELETE FROM global_orders WHERE " + range + orphanCondition, afterRowid,
                 throughRowid)
        .changes;
  });
}

GlobalOrdersDao::OrphanStep GlobalOrdersDao::deleteOrphanOrdersAfter(std::int64_t afterRowid,
                                                                     std::int64_t limit) {
  if (limit < 1) {
    throw std::invalid_argument("A step looks at one order row at least");
  }
  // The step's last row; none when fewer rows are left, and then the step takes all of them.
  const std::optional<std::int64_t> last = m_database.queryScalar<std::int64_t>(
      "SELECT rowid FROM global_orders WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?", afterRowid,
      limit - 1);
  OrphanStep step;
  step.next = last;
  step.removed =
      deleteOrphansBetween(afterRowid, last.value_or(std::numeric_limits<std::int64_t>::max()));
  return step;
}

}  // namespace qm::data
