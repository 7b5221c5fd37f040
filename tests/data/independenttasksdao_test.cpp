/*
 * Exercises storage of real tasks on a SQLite database: which rows belong to a day, which columns
 * each kind of write touches, and how a task's schedule is recomputed when it moves. A task is
 * either floating, bound to its date key, or zoned, bound to an instant in UTC milliseconds, and
 * many cases turn on that difference. Most tests insert through the DAO, change columns with raw
 * SQL to set up a state, advance the test clock and then inspect the stored row. Day queries are
 * also run through the order and potential-task DAOs, because they must agree on where a day
 * begins and ends.
 */
#include "data/independenttasksdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/errors.h"
#include "data/globalordersdao.h"
#include "data/potentialtasksdao.h"
#include "model/errors.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::UuidBytes;
using test::TaskDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using test::contents;

// The DAO is constructed from the database's connection, so the database has to be declared first.
// Each test starts with an empty one.
class IndependentTasksDaoTest : public ::testing::Test {
 protected:
  TaskDatabase t;
  IndependentTasksDao dao{t.db};
};

// ---- Day bounds ----------------------------------------------------------------------------

// 9 March 2025 in New York has 23 hours (clocks go from 02:00 to 03:00): it starts at 05:00 UTC
// and the next day starts at 04:00 UTC on the 10th.
constexpr const char* newYork = "America/New_York";
const std::int64_t dayStart = DateTime::utc(2025, 3, 9, 5).millisSinceEpoch();
// The two instants are 82,800,000 milliseconds apart, not the usual 86,400,000. An end found by
// adding 24 hours to the start would fall at 01:00 on the 10th and take in "next midnight".
const std::int64_t nextDayStart = DateTime::utc(2025, 3, 10, 4).millisSinceEpoch();

// Rows as stored, so that instants with a fraction of a second can be placed.
struct DayRow {
  // Also serves as the expected result, since the tests compare the contents of the tasks found.
  const char* content;
  // Either "absolute" for a task with a zone or "floating" for one without, in which case the zone
  // is left empty.
  const char* timeType;
  const char* zone;
  // Milliseconds since the epoch; 0 means that the task has no instant.
  std::int64_t startAtUtc;
  // The date key in the form 2025-03-09, or empty for a task without a date.
  const char* localDate;
};

// Places tasks on both sides of each edge. The start belongs to the day and the end does not:
// dayStart is in and dayStart - 1 is out, nextDayStart - 500 is in and nextDayStart is out.
const DayRow dayRows[] = {
    {"midnight", "absolute", newYork, dayStart, "2025-03-09"},
    {"last half second", "absolute", newYork, nextDayStart - 500, "2025-03-09"},
    {"next midnight", "absolute", newYork, nextDayStart, "2025-03-10"},
    {"a millisecond before", "absolute", newYork, dayStart - 1, "2025-03-08"},
    // Found by its key whatever its instant.
    {"floating", "floating", "", 0, "2025-03-09"},
    // A zoned task with a date but no start time has no instant of its own.
    {"zoned without time", "absolute", "Europe/Paris", 0, "2025-03-09"},
    {"undated", "absolute", newYork, 0, ""},
};

// The same rows are read by the plain day query and by the ordered list, which must agree. The raw
// rows have no order rows, so the expectations leave the sequence open.
TEST_F(IndependentTasksDaoTest, ADayRunsFromItsMidnightToTheNextInADaylightSavingZone) {
  for (const DayRow& row : dayRows) {
    t.insertRawTask(row.content, row.timeType, row.zone, row.startAtUtc, row.localDate);
  }
  const DateTime day = DateTime::local(2025, 3, 9);
  const std::optional<std::string> zone = newYork;
  EXPECT_THAT(
      contents(dao.getTasksOfDate(day, zone)),
      UnorderedElementsAre("midnight", "last half second", "floating", "zoned without time"));
  EXPECT_THAT(
      contents(GlobalOrdersDao(t.db).loadTasksOfDate(day, zone)),
      UnorderedElementsAre("midnight", "last half second", "floating", "zoned without time"));
  EXPECT_THAT(contents(dao.getTasksOfDate(DateTime::local(2025, 3, 10), zone)),
              ElementsAre("next midnight"));
  // Three rows have an instant of 0, but only one is undated: the other two are placed by their
  // date key. A zero instant alone must not count as having no date.
  EXPECT_THAT(contents(dao.getTasksOfDate(std::nullopt, zone)), ElementsAre("undated"));
  EXPECT_THAT(contents(GlobalOrdersDao(t.db).loadTasksOfDate(std::nullopt, zone)),
              ElementsAre("undated"));
}

// Potential tasks live in another table with its own query, so the edges are checked there again
// with the same rows.
TEST_F(IndependentTasksDaoTest, PotentialTasksUseTheSameDayBounds) {
  const UuidBytes plan = t.insertPlan();
  for (const DayRow& row : dayRows) {
    t.insertRawPTask(plan, row.content, row.timeType, row.zone, row.startAtUtc, row.localDate);
  }
  EXPECT_THAT(
      contents(PotentialTasksDao(t.db).getPotentialTasksOfDate(DateTime::local(2025, 3, 9),
                                                               std::string(newYork))),
      UnorderedElementsAre("midnight", "last half second", "floating", "zoned without time"));
}

TEST_F(IndependentTasksDaoTest, AZonedTaskWithoutTimeIsFoundOnItsDateAndNotAmongTheUndated) {
  // A date without a start time, in a zone other than the one asked with below. New York's 14
  // March and Shanghai's cover different hours, yet the task must be found on the date it shows.
  const UuidBytes uuid = dao.insertTask(
      TaskDatabase::task("zoned", DateTime::local(2025, 3, 14), std::nullopt, "America/New_York"));
  const std::optional<std::string> shanghai = "Asia/Shanghai";
  EXPECT_THAT(contents(dao.getTasksOfDate(DateTime::local(2025, 3, 14), shanghai)),
              ElementsAre("zoned"));
  EXPECT_THAT(contents(dao.getTasksOfDate(std::nullopt, shanghai)), IsEmpty());
  // It reads back as it was written: a date, no start time.
  const model::Task read = *dao.getTask(uuid);
  ASSERT_TRUE(read.date.has_value());
  EXPECT_EQ(model::dateKey(*read.date), "2025-03-14");
  EXPECT_FALSE(read.startTime.has_value());
}

// The flag is set before the insert, so this also relies on an insert storing a task as deleted.
TEST_F(IndependentTasksDaoTest, TheDayQueryLeavesDeletedTasksOut) {
  model::Task deleted = TaskDatabase::task("deleted", DateTime::local(2025, 3, 14));
  deleted.deleted = true;
  dao.insertTasks({TaskDatabase::task("kept", DateTime::local(2025, 3, 14)), deleted});
  EXPECT_THAT(contents(dao.getTasksOfDate(DateTime::local(2025, 3, 14), std::nullopt)),
              ElementsAre("kept"));
}

// The clean-ups' looks for old trash and old log entries read those rows only, whatever the
// history around them.
TEST_F(IndependentTasksDaoTest, TheCleanupsFindTheirRowsThroughIndexes) {
  // Each statement is paired with the index it has to use. If an index is renamed or a condition
  // changes its shape, the pair here must follow.
  const struct {
    std::string sql;
    std::string index;
  } cases[] = {
      {"SELECT count(*) FROM independent_tasks WHERE deleted = 1 AND updated_at < ?",
       "idx_independent_tasks_trash"},
      {"SELECT count(*) FROM potential_tasks WHERE deleted = 1 AND updated_at < ?",
       "idx_potential_tasks_trash"},
      {"DELETE FROM task_progress_logs WHERE created_at < ?", "idx_task_progress_logs_created_at"},
  };
  for (const auto& c : cases) {
    std::string details;
    // SQLite only explains the statement and does not run it, so nothing is deleted and the bound
    // value of 1 has no influence on the checks. Each result row describes one step of the plan.
    for (const Row& row : t.db.query("EXPLAIN QUERY PLAN " + c.sql, std::int64_t{1})) {
      details += row.text("detail") + "\n";
    }
    // The text before the name is kept to "INDEX ", which also matches a covering index; a count
    // can often be answered from one.
    EXPECT_THAT(details, ::testing::HasSubstr("INDEX " + c.index)) << details;
    // SQLite writes SEARCH for a lookup by key and SCAN for a walk through a whole table or index,
    // so naming the index above is not enough by itself.
    EXPECT_THAT(details, ::testing::Not(::testing::HasSubstr("SCAN"))) << details;
  }
}

// The day and undated queries answer from the schedule indexes: none walks the whole history.
TEST_F(IndependentTasksDaoTest, TheDayConditionsAreAnsweredFromIndexes) {
  // The predicate comes as an SQL condition with the values to bind: the date key for floating
  // tasks and the start and end instants for zoned ones. They must be bound in the order key,
  // start, end.
  const DayPredicate day =
      IndependentTasksDao::dayPredicate(DateTime::local(2025, 3, 14), std::string("Asia/Shanghai"));
  const DayPredicate pDay =
      PotentialTasksDao::dayPredicate(DateTime::local(2025, 3, 14), std::string("Asia/Shanghai"));
  // Joins the steps of a statement's plan into one text. The arguments are passed through, because
  // the undated condition takes none while the day conditions take three.
  const auto plan = [&](const std::string& sql, auto... args) {
    std::string details;
    for (const Row& row : t.db.query("EXPLAIN QUERY PLAN " + sql, args...)) {
      details += row.text("detail") + "\n";
    }
    return details;
  };
  for (const std::string& details :
       {plan("SELECT * FROM independent_tasks WHERE deleted = 0 AND " + day.sql, day.key,
             day.startMs, day.endMs),
        plan("SELECT * FROM potential_tasks WHERE " + pDay.sql, pDay.key, pDay.startMs, pDay.endMs),
        plan("SELECT * FROM independent_tasks WHERE deleted = 0 AND " +
             IndependentTasksDao::noDatePredicate())}) {
    // The prefix accepts whichever of the schedule indexes the planner picks, so the test does not
    // depend on that choice.
    EXPECT_THAT(details, ::testing::HasSubstr("USING INDEX idx_"));
    EXPECT_THAT(details, ::testing::Not(::testing::HasSubstr("SCAN")));
  }
}

// What a start arms again: the live top-level tasks with an id from the bound on, latest first.
TEST_F(IndependentTasksDaoTest, NotifiedTasksStartAtTheBoundAndAreLiveTopLevelTasksWithAnId) {
  const std::int64_t bound = DateTime::utc(2025, 3, 14, 12).millisSinceEpoch();
  // The change is a piece of an SQL SET clause applied after the insert, or empty for none. It
  // gives one row at a time a property that should exclude it or alter its place.
  const struct {
    const char* content;
    std::int64_t startAtUtc;
    bool withId;
    const char* change;
  } rows[] = {
      {"at the bound", bound, true, ""},
      {"a millisecond later", bound + 1, true, ""},
      {"a millisecond before", bound - 1, true, ""},
      {"later, no id", bound + 5, false, ""},
      {"later, deleted", bound + 5, true, "deleted = 1"},
      {"later, a sub-task", bound + 5, true, "parent_id = randomblob(16)"},
      // Done or not, the caller decides.
      {"later, done", bound + 7, true, "done = 1"},
      {"same instant, seq 2", bound + 3, true, "seq = 2"},
      {"same instant, seq 1", bound + 3, true, "seq = 1"},
  };
  for (const auto& row : rows) {
    const UuidBytes uuid = dao.insertTask(TaskDatabase::task(row.content, std::nullopt));
    // The instant is set directly in the column, as the cases differ by single milliseconds around
    // the bound.
    t.db.execute("UPDATE independent_tasks SET start_at_utc = ? WHERE uuid = ?", row.startAtUtc,
                 uuid);
    if (row.withId) {
      // The same id serves for all rows: whether there is one is what counts here, not its value.
      dao.setNotificationId(uuid, 1);
    }
    if (*row.change != '\0') {
      t.db.execute(std::string("UPDATE independent_tasks SET ") + row.change + " WHERE uuid = ?",
                   uuid);
    }
  }
  std::vector<std::string> found;
  for (const model::Task& task : dao.notifiedTasksFrom(bound)) {
    found.push_back(task.content);
  }
  // Sorted by start, latest first: +7, +3, +3, +1, +0. The two at +3 go by rising seq, although
  // seq 2 was inserted before seq 1. The bound itself is included.
  EXPECT_THAT(found, ElementsAre("later, done", "same instant, seq 1", "same instant, seq 2",
                                 "a millisecond later", "at the bound"));
}

// ---- Inserts -------------------------------------------------------------------------------

TEST_F(IndependentTasksDaoTest, AnInsertGetsANewUuidAndAnOrderRowUnderTheTasksSeq) {
  // The task brings a uuid of its own to show that an insert ignores it. A caller has to use the
  // uuid returned, not the one it put in.
  model::Task task = TaskDatabase::task("task", DateTime::local(2025, 3, 14));
  task.uuid = UuidBytes::random();
  // An unusual number, so that finding it in the order row can only mean that it was copied from
  // the task.
  task.seq = 4242;
  const UuidBytes uuid = dao.insertTask(task);
  EXPECT_NE(uuid, *task.uuid);
  const auto order = t.db.selectSingle(t.db.globalOrders(), "SELECT * FROM global_orders");
  ASSERT_TRUE(order.has_value());
  EXPECT_EQ(order->entityUuid, uuid);
  EXPECT_EQ(order->entityType, model::TaskType::task);
  EXPECT_EQ(order->seq, 4242);
  EXPECT_EQ(order->syncStatus, model::SyncStatus::pending);
  EXPECT_TRUE(order->enableSync);
}

// The trigger runs as part of the insert of "clash", before the DAO writes that task's order row,
// which then violates the unique constraint. By that time "first" and its order row are written,
// so only a rollback of the whole call leaves both tables empty.
TEST_F(IndependentTasksDaoTest, AnInsertWhoseOrderRowClashesRollsBackEveryTaskOfTheCall) {
  // Something else takes the order row of the task named "clash" the moment its row lands.
  t.db.execute(
      "CREATE TRIGGER take_order AFTER INSERT ON independent_tasks WHEN NEW.content = 'clash' "
      "BEGIN INSERT INTO global_orders (uuid, updated_at, created_at, entity_type, entity_uuid, "
      "seq) VALUES (randomblob(16), 0, 0, 'task', NEW.uuid, 1); END");
  const DateTime day = DateTime::local(2025, 3, 14);
  try {
    dao.insertTasks({TaskDatabase::task("first", day), TaskDatabase::task("clash", day)});
    FAIL() << "the clash was not reported";
  } catch (const DatabaseException& e) {
    // The extended result code separates a duplicate from other broken constraints, so a failure
    // for another reason does not pass this test.
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_UNIQUE);
  }
  EXPECT_EQ(t.count("independent_tasks"), 0);
  EXPECT_EQ(t.count("global_orders"), 0);
  // A single insert is two writes as well, the task and its order row, and must not leave the task
  // behind when the second fails.
  EXPECT_THROW(dao.insertTask(TaskDatabase::task("clash", day)), DatabaseException);
  EXPECT_EQ(t.count("independent_tasks"), 0);
  // The connection goes on normally afterwards.
  dao.insertTask(TaskDatabase::task("after", day));
  EXPECT_EQ(t.count("independent_tasks"), 1);
  EXPECT_EQ(t.count("global_orders"), 1);
}

// ---- Single-purpose updates ----------------------------------------------------------------

TEST_F(IndependentTasksDaoTest, UpdateTaskRowNeedsAUuidAndRewritesTheRow) {
  // Built without a uuid, so the first update has no row to address and is refused. The insert
  // then supplies the uuid.
  model::Task task = TaskDatabase::task("before", DateTime::local(2025, 3, 14));
  EXPECT_THROW(dao.updateTaskRow(task), std::invalid_argument);
  task.uuid = dao.insertTask(task);
  // Makes the row look like one that came in from another device and is fully synced. Otherwise
  // the reset of both columns by the update would go unnoticed.
  t.db.execute("UPDATE independent_tasks SET sync_status = 'applied', last_modified_by = 'peer'");
  // The test clock moves only when told to. Without this step the time of the insert and that of
  // the update would be equal, and the check of updatedAt would prove nothing.
  t.clock.clock().advanceMillis(1000);
  task.content = "after";
  task.done = true;
  dao.updateTaskRow(task);
  const IndependentTask row = t.taskRow(*task.uuid);
  EXPECT_EQ(row.content, "after");
  EXPECT_TRUE(row.done);
  EXPECT_EQ(row.updatedAt, model::nowMillis());
  EXPECT_EQ(row.syncStatus, model::SyncStatus::pending);
  // The row now holds a local change, so the name of whoever changed it before is cleared along
  // with the applied state.
  EXPECT_EQ(row.lastModifiedBy, "");
}

TEST_F(IndependentTasksDaoTest, TheReminderIdLeavesTheSyncStateAndTheParentLinkMarksPending) {
  const UuidBytes uuid = dao.insertTask(TaskDatabase::task("task", std::nullopt));
  // Starts from a synced state, so that each of the two writes shows whether it marks the row for
  // sync.
  t.db.execute("UPDATE independent_tasks SET sync_status = 'applied', last_modified_by = 'peer'");
  t.clock.clock().advanceMillis(1000);
  // Only the time of change moves with a reminder id; the row stays applied, so setting a reminder
  // does not by itself queue the task for sync.
  dao.setNotificationId(uuid, 77);
  IndependentTask row = t.taskRow(uuid);
  EXPECT_EQ(row.notificationId, 77);
  EXPECT_EQ(row.updatedAt, model::nowMillis());
  EXPECT_EQ(row.syncStatus, model::SyncStatus::applied);

  const UuidBytes parent = UuidBytes::random();
  // The parent link is part of what gets synced, so the row becomes pending. The last modifier
  // stays "peer", in contrast to a rewrite of the whole row, which clears it.
  dao.setParent(uuid, parent);
  row = t.taskRow(uuid);
  EXPECT_EQ(row.parentId, parent);
  EXPECT_EQ(row.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(row.lastModifiedBy, "peer");
  // The all-zero uuid is no link: stored as NULL.
  dao.setParent(uuid, UuidBytes::zero());
  EXPECT_EQ(t.db.queryScalar<std::int64_t>("SELECT parent_id IS NULL FROM independent_tasks"), 1);
}

// Three levels are needed to see where the reach ends: root, child and grandchild, each linked to
// the one before by its parent id. "other" stands apart from the tree.
TEST_F(IndependentTasksDaoTest, SoftDeleteAndRestoreReachTheDirectSubTasksOnly) {
  const UuidBytes root = dao.insertTask(TaskDatabase::task("root", std::nullopt));
  model::Task child = TaskDatabase::task("child", std::nullopt);
  child.link.parentId = root;
  const UuidBytes childUuid = dao.insertTask(child);
  model::Task grandchild = TaskDatabase::task("grandchild", std::nullopt);
  grandchild.link.parentId = childUuid;
  const UuidBytes grandchildUuid = dao.insertTask(grandchild);
  const UuidBytes other = dao.insertTask(TaskDatabase::task("other", std::nullopt));

  dao.softDeleteTask(root);
  EXPECT_TRUE(t.taskRow(root).deleted);
  EXPECT_TRUE(t.taskRow(childUuid).deleted);
  EXPECT_FALSE(t.taskRow(grandchildUuid).deleted);
  EXPECT_THAT(contents(dao.getSubTasks(root)), ElementsAre("child"));  // deleted ones included

  // Deletes the grandchild by hand, so that the restore below has something it could wrongly bring
  // back. Had it stayed live, the test could not tell.
  t.db.execute("UPDATE independent_tasks SET deleted = 1 WHERE uuid = ?", grandchildUuid);
  dao.restoreTaskRows(root);
  EXPECT_FALSE(t.taskRow(root).deleted);
  EXPECT_FALSE(t.taskRow(childUuid).deleted);
  EXPECT_TRUE(t.taskRow(grandchildUuid).deleted);

  // The call that takes a list reaches sub-tasks in the same way: the child is deleted although
  // only its parent is named.
  dao.softDeleteTasks({root, other});
  EXPECT_TRUE(t.taskRow(root).deleted);
  EXPECT_TRUE(t.taskRow(childUuid).deleted);
  EXPECT_TRUE(t.taskRow(other).deleted);
  const std::int64_t changes = t.totalChanges();
  // An empty list must be a no-op and not, for example, a statement whose condition covers every
  // row.
  dao.softDeleteTasks({});
  EXPECT_EQ(t.totalChanges(), changes);
}

// ---- Lookups -------------------------------------------------------------------------------

TEST_F(IndependentTasksDaoTest, GetTaskByUuidTakesTheOrderKeyWhenThereIsOneAndFindsDeletedTasks) {
  // The insert gives the task and its order row the same seq of 5. The update below moves the
  // order row to 500, so the two lookups can be told apart by the seq they return.
  model::Task ordered = TaskDatabase::task("ordered", std::nullopt);
  ordered.seq = 5;
  ordered.deleted = true;
  const UuidBytes orderedUuid = dao.insertTask(ordered);
  t.db.execute("UPDATE global_orders SET seq = 500 WHERE entity_uuid = ?", orderedUuid);
  // Written without an order row, so the lookup has to fall back to the task's own seq, 7. The row
  // of the wrong kind added next must not replace it with 900.
  const UuidBytes bare = t.insertRawTask("bare", "floating", "", 0, "", "", 7);
  // An order row of the other kind under the same uuid is not the task's.
  GlobalOrdersDao(t.db).insertOrder(model::TaskType::pTask, bare, 900);

  const auto withOrder = dao.getTaskByUuid(orderedUuid);
  ASSERT_TRUE(withOrder.has_value());
  EXPECT_EQ(withOrder->seq, 500);
  EXPECT_TRUE(withOrder->deleted);
  // The plain lookup reads the task's table alone. Code that compares positions within a list
  // needs the other one.
  EXPECT_EQ(dao.getTask(orderedUuid)->seq, 5);  // the row's own seq

  const auto withoutOrder = dao.getTaskByUuid(bare);
  ASSERT_TRUE(withoutOrder.has_value());
  EXPECT_EQ(withoutOrder->seq, 7);
  EXPECT_EQ(withoutOrder->content, "bare");

  EXPECT_FALSE(dao.getTaskByUuid(UuidBytes::random()).has_value());
  EXPECT_FALSE(dao.getTask(UuidBytes::random()).has_value());
}

// ---- Moving tasks to a date ----------------------------------------------------------------

struct MoveCase {
  // Used as the test's name as well, so it has to be unique among the cases and consist of letters
  // and digits.
  const char* name;
  std::optional<DateTime> date;
  std::optional<DateTime> startTime;
  // None makes the task floating; otherwise its clock time is meant in this zone.
  std::optional<std::string> zone;
  // To 20 March, or none to take the date away.
  bool toDate;
  // This and the fields below are what is expected in the row after the move. An instant of 0
  // means none, and an empty date or time stands for a column that may be NULL.
  std::int64_t startAtUtc;
  const char* localDate;
  const char* localTime;
  // False when the row already had no date and nothing is written.
  bool written = true;
  // Googletest finds this overload when it prints a parameter. Without it, a failing case would be
  // shown as raw bytes.
  friend void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }
};

using test::march14;
const DateTime march20 = DateTime::local(2025, 3, 20);

// Shanghai is 8 hours ahead of UTC and Tokyo 9. So 08:30 on the 20th is 00:30 UTC when floating,
// while 07:00 falls on the 19th at 23:00 UTC when floating and at 22:00 in Tokyo. Without a time,
// a floating task takes its local midnight, 16:00 UTC on the 19th, but a zoned one keeps no
// instant.
const MoveCase moveCases[] = {
    // Floating tasks keep their clock in local time (Shanghai) and get the new instant.
    {"FloatingWithTime", march14, TaskDatabase::at(8, 30), std::nullopt, true,
     DateTime::utc(2025, 3, 20, 0, 30).millisSinceEpoch(), "2025-03-20", "08:30:00"},
    {"FloatingWithoutTime", march14, std::nullopt, std::nullopt, true,
     DateTime::utc(2025, 3, 19, 16).millisSinceEpoch(), "2025-03-20", ""},
    {"FloatingWithoutDate", std::nullopt, TaskDatabase::at(7), std::nullopt, true,
     DateTime::utc(2025, 3, 19, 23).millisSinceEpoch(), "2025-03-20", "07:00:00"},
    // A zoned task keeps the clock time it shows, in its own zone (Tokyo, not the settings'
    // Shanghai).
    {"ZonedWithTime", march14, TaskDatabase::at(9), "Asia/Tokyo", true,
     DateTime::utc(2025, 3, 20, 0).millisSinceEpoch(), "2025-03-20", "09:00:00"},
    {"ZonedWithoutTimeStaysWithoutInstant", march14, std::nullopt, "Asia/Tokyo", true, 0,
     "2025-03-20", ""},
    {"ZonedWithoutDate", std::nullopt, TaskDatabase::at(7), "Asia/Tokyo", true,
     DateTime::utc(2025, 3, 19, 22).millisSinceEpoch(), "2025-03-20", "07:00:00"},
    // Taking the date away.
    {"FloatingLosesItsDate", march14, TaskDatabase::at(8, 30), std::nullopt, false, 0, "",
     "08:30:00"},
    {"ZonedLosesItsDate", march14, TaskDatabase::at(9), "Asia/Tokyo", false, 0, "", "09:00:00"},
    {"ZonedWithoutTimeLosesItsDate", march14, std::nullopt, "Asia/Tokyo", false, 0, "", ""},
    {"ZonedWithoutDateIsLeftAlone", std::nullopt, TaskDatabase::at(9), "Asia/Tokyo", false, 0, "",
     "09:00:00", false},
};

// Has the members of the fixture above, but takes its case as a parameter, so each move runs as a
// separate test on its own database.
class SetTasksDateTest : public ::testing::TestWithParam<MoveCase> {
 protected:
  TaskDatabase t;
  IndependentTasksDao dao{t.db};
};

TEST_P(SetTasksDateTest, MovesTheScheduleAndMarksTheRowPending) {
  const MoveCase& c = GetParam();
  // The zone in which floating tasks are placed. A zoned task must not be affected by it, which is
  // why the zoned cases use Tokyo.
  const std::optional<std::string> settingsZone = "Asia/Shanghai";
  const UuidBytes uuid = dao.insertTask(TaskDatabase::task("moved", c.date, c.startTime, c.zone));
  t.db.execute("UPDATE independent_tasks SET sync_status = 'applied'");
  // Taken before the clock advances: it is the time the row must still carry when the case expects
  // no write.
  const std::int64_t insertedAt = model::nowMillis();
  t.clock.clock().advanceMillis(1000);

  // The second argument is a task used as a template for the new date. Its empty content must not
  // reach the row, and the lookups below still find the task as "moved".
  dao.setTasksDate({uuid}, TaskDatabase::task("", c.toDate ? std::optional(march20) : std::nullopt),
                   settingsZone);

  const IndependentTask row = t.taskRow(uuid);
  EXPECT_EQ(row.startAtUtc, c.startAtUtc);
  // Compared through a default, so NULL and an empty text are treated alike.
  EXPECT_EQ(row.localDate.value_or(""), c.localDate);
  EXPECT_EQ(row.localTime.value_or(""), c.localTime);
  EXPECT_EQ(row.timezone, c.zone);
  EXPECT_EQ(row.updatedAt, c.written ? model::nowMillis() : insertedAt);
  EXPECT_EQ(row.syncStatus, c.written ? model::SyncStatus::pending : model::SyncStatus::applied);
  if (c.toDate) {
    // The stored columns and the day query have to agree: after the move the task is listed on the
    // 20th and no longer on the 14th, whether it was placed by key or by instant.
    EXPECT_THAT(contents(dao.getTasksOfDate(march20, settingsZone)), ElementsAre("moved"));
    EXPECT_THAT(contents(dao.getTasksOfDate(march14, settingsZone)), IsEmpty());
  } else {
    EXPECT_THAT(contents(dao.getTasksOfDate(std::nullopt, settingsZone)), ElementsAre("moved"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetTasksDateTest, ::testing::ValuesIn(moveCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(IndependentTasksDaoTest, SetTasksDateMovesAllOrNone) {
  // Listed first in the call below, so it comes ahead of the task that fails. Its date staying at
  // the 14th shows that the call left no part of its work behind.
  const UuidBytes good =
      dao.insertTask(TaskDatabase::task("good", march14, TaskDatabase::at(8), std::nullopt));
  // A damaged row whose zone the zone database does not know cannot be placed on the new date.
  const UuidBytes damaged = t.insertRawTask("damaged", "absolute", "Mars/Olympus",
                                            1'741'910'400'000, "2025-03-14", "08:00:00");
  // The move has to recompute the instant of a zoned task that has a time, and that needs the
  // rules of its zone. An unknown zone therefore ends the call with an error instead of a guessed
  // instant.
  EXPECT_THROW(dao.setTasksDate({good, damaged}, TaskDatabase::task("", march20), std::nullopt),
               model::UnknownZoneError);
  EXPECT_EQ(t.taskRow(good).localDate, "2025-03-14");
  EXPECT_EQ(t.taskRow(damaged).localDate, "2025-03-14");

  const std::int64_t changes = t.totalChanges();
  // With no tasks to move, the call returns without touching a row, although the template carries
  // a valid date.
  dao.setTasksDate({}, TaskDatabase::task("", march20), std::nullopt);
  EXPECT_EQ(t.totalChanges(), changes);
}

}  // namespace
}  // namespace qm::data
