/*
 * Reads, searches and changes the rows of independent_tasks through AppDatabase. Reads map rows to
 * IndependentTask and then to model::Task; where the listed order matters, a join with
 * global_orders supplies the seq instead of the row's own. Inserts are handed to GlobalOrdersDao,
 * so that the order row is made with the task. The narrow updates fill a companion with just the
 * columns they change, stamp updated_at and, except for the notification id, mark the row as
 * pending for sync. Updates that take several statements run in one transaction. The database is
 * held by reference and must outlive the DAO.
 */
#include "data/independenttasksdao.h"

#include <set>
#include <utility>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/likepattern.h"
#include "data/recordreaders.h"
#include "data/sharedtables.h"
#include "data/taskcompanions.h"
#include "model/datefunctions.h"
#include "model/enums.h"
#include "model/errors.h"
#include "model/partialdatetime.h"
#include "model/textmatch.h"

namespace qm::data {

namespace {

constexpr const char* kTasksTableName = "independent_tasks";

// The text is the same for any day, so it is built on the first call and kept. The day itself
// comes in through placeholders, which getTasksOfDate binds in the order key, startMs, endMs; a
// change to the predicate's placeholders has to be matched there.
const std::string& datedSql() {
  static const std::string sql = "SELECT * FROM independent_tasks WHERE deleted = 0 AND " +
                                 data::dayPredicateSql(kTasksTableName);
  return sql;
}

const std::string& undatedSql() {
  static const std::string sql = "SELECT * FROM independent_tasks WHERE deleted = 0 AND " +
                                 data::noDatePredicate(kTasksTableName);
  return sql;
}

// The entity_type test belongs to the ON clause: in WHERE it would reject the NULLs of an
// unmatched left join, and a task without an order row would not be found at all. Both tables'
// columns are selected, so readers must resolve positions per table.
const std::string& withOrderSql() {
  static const std::string sql = [] {
    static const GlobalOrders orders;
    return "SELECT " + tasksTable().selectColumns() + ", " + orders.selectColumns() +
           " FROM independent_tasks LEFT OUTER JOIN global_orders ON "
           "global_orders.entity_uuid = independent_tasks.uuid AND "
           "global_orders.entity_type = 'task' WHERE independent_tasks.uuid = ?";
  }();
  return sql;
}

std::vector<model::Task> tasksOf(const std::vector<IndependentTask>& rows) {
  std::vector<model::Task> tasks;
  tasks.reserve(rows.size());
  for (const IndependentTask& row : rows) {
    tasks.push_back(taskFromRow(row));
  }
  return tasks;
}

// The inner join leaves out sub-tasks that have no order row. Equal order keys fall back to the
// task's own seq and then to its uuid, which makes the order total and keeps it the same between
// two runs.
const std::string& subTasksSql() {
  static const std::string sql = [] {
    static const GlobalOrders orders;
    return "SELECT " + tasksTable().selectColumns() + ", " + orders.selectColumns() +
           " FROM global_orders INNER JOIN independent_tasks ON "
           "independent_tasks.uuid = global_orders.entity_uuid AND "
           "global_orders.entity_type = 'task' WHERE independent_tasks.parent_id = ? AND "
           "independent_tasks.deleted = 0 ORDER BY global_orders.seq ASC, "
           "independent_tasks.seq ASC, independent_tasks.uuid ASC";
  }();
  return sql;
}

// The search collects parameters of different types in one list, so a uuid has to be turned into
// the same SqlValue type first; it is compared as a blob of its raw bytes.
SqlValue uuidValue(const model::UuidBytes& uuid) {
  const auto bytes = uuid.bytes();
  return SqlValue(SqlValue::Blob(bytes.begin(), bytes.end()));
}

// What the single-purpose writes set besides their own column.
IndependentTasksCompanion touched(std::int64_t now) {
  // Fields not named here stay unset, so an update with this companion keeps those columns as
  // stored.
  return IndependentTasksCompanion{.updatedAt = now, .syncStatus = model::SyncStatus::pending};
}

}  // namespace

DayPredicate IndependentTasksDao::dayPredicate(const model::DateTime& date,
                                               const std::optional<std::string>& zone) {
  return data::dayPredicate(kTasksTableName, date, zone);
}

std::string IndependentTasksDao::noDatePredicate() {
  return data::noDatePredicate(kTasksTableName);
}

std::vector<model::Task> IndependentTasksDao::getTasksOfDate(
    const std::optional<model::DateTime>& date, const std::optional<std::string>& zone) {
  if (!date) {
    return tasksOf(m_database.select(tasksTable(), undatedSql()));
  }
  const DayPredicate day = dayPredicate(*date, zone);
  return tasksOf(m_database.select(tasksTable(), datedSql(), day.key, day.startMs, day.endMs));
}

// Dispatches on the kind of item: a potential task throws, and so does a real task without a uuid,
// because the last sort key would be missing. The seq is taken from the wrapper, which for search
// items is the row's own seq and thus the value that ORDER BY used.
IndependentTasksDao::SearchCursor IndependentTasksDao::SearchCursor::after(
    const model::TaskWrapper& last) {
  return last.when(
      [](std::int64_t, const model::PTask&, const model::Plan&, const model::TaskWrapper::Subs&)
          -> SearchCursor { throw model::StateError("A search cursor follows a real task"); },
      [](std::int64_t taskSeq, const model::Task& task, const model::TaskWrapper::Subs&) {
        if (!task.uuid) {
          throw model::StateError("A search cursor follows a stored task");
        }
        return SearchCursor{.scheduledTs = task.scheduledTs, .seq = taskSeq, .uuid = *task.uuid};
      });
}

std::vector<model::TaskWrapper> IndependentTasksDao::searchTasks(
    const std::optional<SearchCursor>& cursor, const model::SearchModel& model) {
  std::string where;
  std::vector<SqlValue> values;
  // Joins the criteria: the first one gets WHERE, later ones AND. Placeholders are positional, so
  // a condition with a `?` must have its values pushed right after it and in the same order,
  // before the next condition is added.
  const auto condition = [&](std::string_view sql) {
    where += where.empty() ? " WHERE " : " AND ";
    where += sql;
  };
  if (model.planPk) {
    condition("plan_pk = ?");
    values.push_back(uuidValue(*model.planPk));
  }
  if (model.pgrId) {
    condition("progress_id = ?");
    values.push_back(uuidValue(*model.pgrId));
  }
  if (!model.includeChildren) {
    // Nearly every task is top-level, so the parent_id index would select almost the whole
    // table and leave it to be sorted; `+` keeps the walk down the start_at_utc index, which
    // stops after one page.
    condition("+parent_id IS NULL");
  }
  if (!model.includeDeleted) {
    condition("deleted = 0");
  }
  if (model.keyword && !model.keyword->empty()) {
    // Escaped, so that a keyword such as "50%" or "a_b" is found as written.
    condition("content LIKE ? ESCAPE '\\'");
    // Trimming comes before escaping, and the outer % signs are added last so that they remain
    // wildcards. A keyword ` 50% ` gives the pattern `%50\%%`. One of white space only gives `%%`,
    // which matches any content.
    values.emplace_back("%" + escapeLike(model::trimWhiteSpace(*model.keyword)) + "%");
  }
  if (model.tags) {
    // One condition per tag, joined by AND, so a task must carry all of them. With the column
    // `home,work` the compared text is `,home,work,`: the tag `work` gives `%,work,%` and matches,
    // while `wor` gives `%,wor,%` and does not.
    for (const std::string& tag : *model.tags) {
      // A whole element of the comma-joined list; an empty column holds no tag at all, not one
      // empty tag.
      condition("(tags_joined <> '' AND (',' || tags_joined || ',') LIKE ? ESCAPE '\\')");
      values.emplace_back("%," + escapeLike(tag) + ",%");
    }
  }
  if (cursor) {
    // The bound of its own lets the walk start at the cursor instead of at the latest task.
    condition(
        "start_at_utc <= ? AND (start_at_utc < ? OR (start_at_utc = ? AND (seq > ? OR (seq = ? "
        "AND uuid > ?))))");
    // Six values for six placeholders: the instant three times, the seq twice, the uuid once.
    // After a cursor with instant 1000 and seq 2, a row at 900 qualifies with any seq, a row at
    // 1000 needs seq 3 or more, and one at 1000 with seq 2 needs a greater uuid.
    values.emplace_back(cursor->scheduledTs);
    values.emplace_back(cursor->scheduledTs);
    values.emplace_back(cursor->scheduledTs);
    values.emplace_back(cursor->seq);
    values.emplace_back(cursor->seq);
    values.push_back(uuidValue(cursor->uuid));
  }
  // The sort keys and their directions mirror the cursor condition above. Changing one without the
  // other would make pages skip or repeat tasks.
  const std::string head =
      "SELECT * FROM independent_tasks" + where + " ORDER BY start_at_utc DESC, seq ASC, uuid ASC";

  // A row that cannot be read is left out; the page then asks for as many more rows, since a
  // short page would end the search early.
  std::vector<IndependentTask> rows;
  std::size_t limit = searchPageSize;
  // Each round runs the whole query again from the same starting point with a larger limit. If 18
  // of the first 20 rows can be read, the limit becomes 22; two more readable rows then fill the
  // page. As the limit grows by exactly the shortfall, unchanged data cannot yield more than
  // searchPageSize rows.
  while (true) {
    Statement statement = m_database.prepare(head + " LIMIT " + std::to_string(limit));
    statement.checkParameterCount(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The values live until the statement is done.
      SqlParam<SqlValue>::bind(statement, static_cast<int>(i + 1), values[i]);
    }
    // The new round starts again at the first row, so what the previous round collected would
    // otherwise be there twice.
    rows.clear();
    std::size_t stepped = 0;
    std::vector<int> positions;
    while (statement.step()) {
      ++stepped;
      const RowView view = statement.row();
      // Column positions are the same for all rows of a statement, so they are looked up at the
      // first row and reused.
      if (positions.empty()) {
        positions = IndependentTasks::resolve(view, std::nullopt);
      }
      if (auto row = IndependentTasks::tryMapResolved(view, positions)) {
        rows.push_back(std::move(*row));
      }
    }
    // The page is full, or the query gave fewer rows than it was allowed to, which means that no
    // further rows exist and a larger limit would bring nothing.
    if (rows.size() >= searchPageSize || stepped < limit) {
      break;
    }
    limit += searchPageSize - rows.size();
  }
  return wrapTaskRows(rows);
}

std::vector<model::Task> IndependentTasksDao::notifiedTasksFrom(std::int64_t fromMs) {
  // Down the start_at_utc index from the bound; only the few rows with an id are read whole.
  return tasksOf(m_database.select(
      tasksTable(),
      "SELECT * FROM independent_tasks WHERE start_at_utc >= ? AND +parent_id IS NULL AND "
      "deleted = 0 AND notification_id IS NOT NULL ORDER BY start_at_utc DESC, seq ASC, uuid ASC",
      fromMs));
}

model::Stream<std::vector<model::TaskWrapper>> IndependentTasksDao::watchSubTasks(
    const model::UuidBytes& parent) {
  // The query runs again long after this call has returned, so it captures the database pointer
  // and a copy of the parent instead of `this` or a reference. The DAO may be gone by then, but
  // the database must not be.
  AppDatabase* db = &m_database;
  // Both tables are named because the result depends on both: a reorder writes global_orders
  // alone, an edit of a task may write independent_tasks alone.
  return m_database.watchStream({"global_orders", "independent_tasks"}, [db, parent] {
    std::vector<model::TaskWrapper> items;
    std::vector<int> taskPositions;
    std::vector<int> orderPositions;
    db->forEach(
        subTasksSql(),
        [&](const RowView& row) {
          if (taskPositions.empty()) {
            taskPositions = IndependentTasks::resolve(row, IndependentTasks::sqlName);
            orderPositions = GlobalOrders::resolve(row, GlobalOrders::sqlName);
          }
          const auto task = IndependentTasks::tryMapResolved(row, taskPositions);
          if (!task) {
            return;
          }
          const auto order = GlobalOrders::tryMapResolved(row, orderPositions);
          // An order row that cannot be mapped does not hide the sub-task; its own seq stands in.
          // The wrapper and the task inside it receive the same number.
          const std::int64_t seq = order ? order->seq : task->seq;
          items.push_back(model::TaskWrapper::task(seq, taskFromRow(*task, seq)));
        },
        parent);
    return items;
  });
}

model::UuidBytes IndependentTasksDao::insertTask(const model::Task& task) {
  // front() relies on insertAll returning one uuid for the one task passed in.
  return insertAll({task}).front();
}

std::vector<model::UuidBytes> IndependentTasksDao::insertTasks(
    const std::vector<model::Task>& tasks) {
  return insertAll(tasks);
}

std::vector<model::UuidBytes> IndependentTasksDao::insertGeneratedTasks(
    const std::vector<model::Task>& tasks) {
  return insertAll(tasks);
}

// The shared path of the three public inserts. GlobalOrdersDao writes the task and order rows and
// calls the lambda to turn a task into its column values.
std::vector<model::UuidBytes> IndependentTasksDao::insertAll(
    const std::vector<model::Task>& tasks) {
  return GlobalOrdersDao(m_database)
      .insertListed(tasksTable(), model::TaskType::task, tasks,
                    [](const model::Task& task) { return taskToCompanion(task); });
}

void IndependentTasksDao::updateTaskRow(const model::Task& task) {
  if (!task.uuid) {
    throw std::invalid_argument("Task id cannot be null when updating");
  }
  m_database.update(tasksTable(), taskToUpdateCompanion(task), "uuid = ?", *task.uuid);
}

void IndependentTasksDao::setNotificationId(const model::UuidBytes& uuid,
                                            std::optional<std::int64_t> notificationId) {
  // Built without touched(), which would also set sync_status to pending.
  IndependentTasksCompanion values{.updatedAt = nowMillisBigInt()};
  // An empty optional still counts as a value to write, so passing none clears the stored id.
  values.notificationId = notificationId;
  m_database.update(tasksTable(), values, "uuid = ?", uuid);
}

void IndependentTasksDao::setParent(const model::UuidBytes& uuid,
                                    const std::optional<model::UuidBytes>& parent) {
  IndependentTasksCompanion values = touched(nowMillisBigInt());
  values.parentId = parent;
  m_database.update(tasksTable(), values, "uuid = ?", uuid);
}

std::vector<IndependentTasksDao::TaskPlace> IndependentTasksDao::placesOf(
    const std::vector<model::UuidBytes>& uuids) {
  std::vector<TaskPlace> places;
  places.reserve(uuids.size());
  // One query per uuid keeps the order of the input and repeats duplicates. A uuid that is not
  // stored adds no entry, so the result can be shorter than the input and must be matched by uuid,
  // not by index.
  for (const model::UuidBytes& uuid : uuids) {
    // The columns are read raw, without mapping a whole row, so a row with an unreadable column
    // elsewhere still has a place. If deleted is NULL, `deleted = 0` is NULL as well; coalesce
    // turns that into 0, hence not live.
    m_database.forEach(
        "SELECT time_type, local_date, start_at_utc, coalesce(deleted = 0, 0) FROM "
        "independent_tasks WHERE uuid = ?",
        [&](const RowView& row) {
          places.push_back({.uuid = uuid,
                            .place = {.timeType = row.value(0).toValue(),
                                      .localDate = row.value(1).toValue(),
                                      .startAtUtc = row.value(2).toValue()},
                            .live = row.integer(3) != 0});
        },
        uuid);
  }
  return places;
}

std::optional<model::Task> IndependentTasksDao::getTask(const model::UuidBytes& uuid) {
  const auto row =
      m_database.selectSingle(tasksTable(), "SELECT * FROM independent_tasks WHERE uuid = ?", uuid);
  if (!row) {
    return std::nullopt;
  }
  return taskFromRow(*row);
}

std::optional<model::Task> IndependentTasksDao::getTaskByUuid(const model::UuidBytes& uuid) {
  std::optional<model::Task> found;
  m_database.forEach(
      withOrderSql(),
      [&](const RowView& row) {
        const auto task = IndependentTasks::tryMapResolved(
            row, IndependentTasks::resolve(row, IndependentTasks::sqlName));
        if (!task) {
          return;
        }
        const std::vector<int> orderPositions = GlobalOrders::resolve(row, GlobalOrders::sqlName);
        // uuid is NOT NULL: NULL there is a left join without a match.
        std::optional<GlobalOrder> order;
        if (row.value(orderPositions.front()).type != SqlType::null) {
          order = GlobalOrders::tryMapResolved(row, orderPositions);
        }
        // Without an order row, or with one that cannot be mapped, nullopt is passed and the task
        // keeps its own seq.
        found = taskFromRow(*task, order ? std::optional<std::int64_t>(order->seq) : std::nullopt);
      },
      uuid);
  return found;
}

std::vector<model::Task> IndependentTasksDao::getSubTasks(const model::UuidBytes& parent) {
  return tasksOf(m_database.select(tasksTable(),
                                   "SELECT * FROM independent_tasks WHERE parent_id = ?", parent));
}

void IndependentTasksDao::softDeleteTask(const model::UuidBytes& uuid) {
  IndependentTasksCompanion values = touched(nowMillisBigInt());
  values.deleted = true;
  // A single statement covers the task and its direct sub-tasks, so it takes effect as a whole
  // without an explicit transaction.
  m_database.update(tasksTable(), values, "uuid = ? OR parent_id = ?", uuid, uuid);
}

void IndependentTasksDao::restoreTaskRows(const model::UuidBytes& uuid) {
  IndependentTasksCompanion values = touched(nowMillisBigInt());
  values.deleted = false;
  m_database.transaction([&] {
    m_database.update(tasksTable(), values, "uuid = ?", uuid);
    m_database.update(tasksTable(), values, "parent_id = ?", uuid);
  });
}

void IndependentTasksDao::softDeleteTasks(const std::vector<model::UuidBytes>& uuids) {
  if (uuids.empty()) {
    return;
  }
  // One companion serves all the updates, so the whole selection and its sub-tasks share one
  // updated_at. A task that is both listed and a child of a listed one is written twice with the
  // same values.
  IndependentTasksCompanion values = touched(nowMillisBigInt());
  values.deleted = true;
  m_database.transaction([&] {
    for (const model::UuidBytes& uuid : uuids) {
      m_database.update(tasksTable(), values, "uuid = ?", uuid);
    }
    for (const model::UuidBytes& uuid : uuids) {
      m_database.update(tasksTable(), values, "parent_id = ?", uuid);
    }
  });
}

// Works in two passes inside the transaction: first it loads the distinct stored rows, then it
// computes and writes the new columns row by row. What is written depends on whether a date is
// given, whether the task is floating and whether it has a start instant.
void IndependentTasksDao::setTasksDate(const std::vector<model::UuidBytes>& uuids,
                                       const model::Task& dateSource,
                                       const std::optional<std::string>& zone) {
  if (uuids.empty()) {
    return;
  }
  const std::optional<model::DateTime>& date = dateSource.date;
  // One transaction: a failure half-way (an unknown zone) must not leave half the selection
  // moved.
  m_database.transaction([&] {
    std::vector<IndependentTask> rows;
    std::set<model::UuidBytes> seen;
    for (const model::UuidBytes& uuid : uuids) {
      // A repeated uuid is taken once. An unknown uuid finds no row below and is passed over
      // without an error.
      if (!seen.insert(uuid).second) {
        continue;
      }
      if (auto row = m_database.selectSingle(
              tasksTable(), "SELECT * FROM independent_tasks WHERE uuid = ?", uuid)) {
        rows.push_back(std::move(*row));
      }
    }
    const std::int64_t now = nowMillisBigInt();
    for (const IndependentTask& row : rows) {
      const bool floating = row.timeType == "floating";
      IndependentTasksCompanion values = touched(now);
      if (!date) {
        // An absolute task already without a date has nothing to lose. One with a date but no
        // instant (zoned, no start time) still has its local_date to clear.
        if (!floating && row.startAtUtc == 0 && !row.localDate) {
          // Skipping the write also leaves updated_at and sync_status alone, so an unchanged task
          // is not marked for sync.
          continue;
        }
        values.startAtUtc = 0;
        // An explicit empty optional, because leaving the field unset would keep the old date in
        // the row.
        values.localDate = std::optional<std::string>();
      } else if (floating) {
        // The start instant follows the date, or the day lists and reminders would still see
        // the old one.
        const auto clock = model::parseClockTime(row.localTime);
        values.localDate = model::dateKey(*date);
        values.startAtUtc =
            model::PartialDateTime::fromParts(*date, clock, std::nullopt).toEpochMs().value_or(0);
      } else {
        // The row's own zone wins; the argument fills in for a row that has none.
        const std::optional<std::string> rowZone = row.timezone ? row.timezone : zone;
        // It is the clock time that is kept, not the distance in hours. A task in Europe/Berlin at
        // 08:00 UTC on 1 March shows 09:00; moved to 1 July it still shows 09:00, which is then
        // 07:00 UTC because of summer time.
        if (row.startAtUtc != 0) {
          // The clock time as the task shows it: its instant read in its own zone.
          const model::DateTime clock =
              model::PartialDateTime::fromEpochMs(row.startAtUtc, rowZone).toDateTime();
          const model::PartialDateTime moved =
              model::PartialDateTime::fromParts(*date, clock, rowZone);
          values.startAtUtc = moved.toEpochMs().value_or(0);
          // Date and time are taken from the moved value, not from the inputs, so that the local
          // columns and the instant describe the same moment.
          values.localDate = model::dateKey(moved.toDateTime());
          values.localTime = model::formatHms(*moved.time());
        } else {
          // Without a start time a zoned task has no instant (0) and is found by its date.
          const auto clock = model::parseClockTime(row.localTime);
          values.startAtUtc =
              model::PartialDateTime::fromParts(*date, clock, rowZone).toEpochMs().value_or(0);
          values.localDate = model::dateKey(*date);
        }
      }
      m_database.update(tasksTable(), values, "uuid = ?", row.uuid);
    }
  });
}

std::int64_t IndependentTasksDao::purgeDeletedBefore(std::int64_t bound) {
  return m_database.transaction([&]() -> std::int64_t {
    // Counting first lets the usual case of nothing to purge end without a write. The bound is
    // exclusive: with 1000, a task updated at 999 goes and one updated at 1000 stays.
    const std::int64_t found =
        m_database
            .queryScalar<std::int64_t>(
                "SELECT count(*) FROM independent_tasks WHERE deleted = 1 AND updated_at < ?",
                bound)
            .value_or(0);
    if (found == 0) {
      return 0;
    }
    // The order rows first: they are found through the task rows.
    m_database.execute(
        "DELETE FROM global_orders WHERE entity_type = ? AND entity_uuid IN (SELECT uuid FROM "
        "independent_tasks WHERE deleted = 1 AND updated_at < ?)",
        model::TaskType::task, bound);
    // The condition is the same as in the two statements above, and the shared transaction keeps
    // the set of rows the same for all three. The result counts task rows, not the order rows
    // removed before.
    return m_database
        .execute("DELETE FROM independent_tasks WHERE deleted = 1 AND updated_at < ?", bound)
        .changes;
  });
}

}  // namespace qm::data
