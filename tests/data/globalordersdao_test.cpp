/*
 * Exercises the order rows that place tasks and potential tasks in a day's list, against a real
 * SQLite database. Rows are inserted through the two task DAOs, which write the order row along
 * with the task, or written raw where a state is needed that the DAOs do not produce. The lists,
 * counts, respacing, orphan sweeps and watches are then compared with keys worked out by hand or
 * with a fresh read. Watches deliver nothing until the scheduler's pending work is run, so each
 * write is followed by such a run before its result is looked at.
 */
#include "data/globalordersdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "model/daybounds.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::TaskType;
using model::UuidBytes;
using test::TaskDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using test::keyed;

// The three DAOs share one database, so what the task DAOs insert is at once visible to the order
// DAO under test. Googletest builds a new fixture for each test, so no rows carry over from one to
// the next.
class GlobalOrdersDaoTest : public ::testing::Test {
 protected:
  // The tests read this day; the day after it holds rows that must stay out of its lists and keep
  // their keys when it is respaced.
  const DateTime day = DateTime::local(2025, 3, 14);
  const DateTime otherDay = DateTime::local(2025, 3, 15);

  // The key goes in as the task's own seq, and the insert copies it to the order row. Both start
  // out equal, so a test that needs them to differ must update one of the tables by hand.
  UuidBytes insertTask(const std::string& content, std::int64_t key, std::optional<DateTime> date) {
    return tasks.insertTask(TaskDatabase::task(content, date, std::nullopt, std::nullopt, key));
  }
  // The DAO takes a list and answers with the uuids of what it inserted; with one task in, the
  // uuid wanted is at index 0.
  UuidBytes insertPTask(const UuidBytes& plan, const std::string& content, std::int64_t key,
                        const DateTime& date) {
    return pTasks.insertPotentialTasks(
        {TaskDatabase::pTask(plan, content, date, std::nullopt, std::nullopt, key)})[0];
  }
  // Reads the whole task, lets the caller change it in memory and writes the whole row back. The
  // uuid must exist, as the result is dereferenced unchecked. The read also finds deleted tasks.
  void edit(const UuidBytes& uuid, const std::function<void(model::Task&)>& change) {
    model::Task task = *tasks.getTaskByUuid(uuid);
    change(task);
    tasks.updateTaskRow(task);
  }
  // The task's row written again under a new row id, on otherDay, as a replacing insert does.
  void replaceOnTheOtherDay(const UuidBytes& uuid) {
    // CREATE TABLE AS copies the column values but not SQLite's hidden row id. The copy has the
    // same columns in the same order, which is what lets the insert below use SELECT * without
    // naming them.
    t.db.execute("CREATE TEMP TABLE moved AS SELECT * FROM independent_tasks WHERE uuid = ?", uuid);
    t.db.execute("UPDATE moved SET local_date = '2025-03-15'");
    // The old row with the same uuid is dropped and the copy comes in as a new row. A watch that
    // remembers rows by row id sees one vanish and an unknown one appear, in a single statement.
    t.db.execute("INSERT OR REPLACE INTO independent_tasks SELECT * FROM moved");
    t.db.execute("DROP TABLE moved");
  }
  // One step of a watch test: the name shown when an expectation fails after it, and the action.
  // The actions capture the test's locals by reference, so they may run only while that test's
  // body does.
  struct Write {
    const char* what;
    std::function<void()> run;
  };

  // Looks by uuid alone, not by kind, and dereferences the answer: the entity needs an order row,
  // and should have just one for the key to be unambiguous.
  std::int64_t orderKey(const UuidBytes& entity) {
    return *t.db.queryScalar<std::int64_t>("SELECT seq FROM global_orders WHERE entity_uuid = ?",
                                           entity);
  }

  // Must stay above the DAOs: members are built in the order they are declared and destroyed in
  // reverse, and each DAO is constructed from this object's database.
  TaskDatabase t;
  GlobalOrdersDao dao{t.db};
  IndependentTasksDao tasks{t.db};
  PotentialTasksDao pTasks{t.db};
};

// Tasks go in as 30, 10, 20 and must come out as 10, 20, 30, so insertion order cannot pass for
// key order.
TEST_F(GlobalOrdersDaoTest, TheRealTaskListGoesByOrderKeyWithATaskWithoutOrderRowFirst) {
  insertTask("thirty", 30, day);
  insertTask("ten", 10, day);
  insertTask("twenty", 20, day);
  // Writes the task row alone. Its own seq of 99 is the highest of the day, yet the task is
  // expected first: the missing order key decides its place, while 99 is only what is reported as
  // its key.
  t.insertRawTask("no order row", "floating", "", 0, "2025-03-14", "", 99);
  insertTask("other day", 1, otherDay);
  // Key 15 lies between "ten" and "twenty", so the list that includes deleted tasks has to merge
  // it into the middle and not append it.
  model::Task deleted = TaskDatabase::task("deleted", day, std::nullopt, std::nullopt, 15);
  deleted.deleted = true;
  tasks.insertTask(deleted);

  EXPECT_THAT(keyed(dao.loadTasksOfDate(day, std::nullopt)),
              ElementsAre(Pair("no order row", 99), Pair("ten", 10), Pair("twenty", 20),
                          Pair("thirty", 30)));
  EXPECT_THAT(keyed(dao.loadTasksOfDate(day, std::nullopt, true)),
              ElementsAre(Pair("no order row", 99), Pair("ten", 10), Pair("deleted", 15),
                          Pair("twenty", 20), Pair("thirty", 30)));
}

// The values are chosen so that each rule shows. "c" has the lowest uuid but own seq 2, so it
// comes last: seq outranks uuid. "a" and "b" share seq 1, so uuid bytes 1 and 2 put "a" first,
// although "b" was written earlier.
TEST_F(GlobalOrdersDaoTest, EqualOrderKeysComeOutInTheSameOrderEveryTime) {
  // Same key: the task's own seq decides, then its uuid, not the order the rows were written in.
  for (const char* content : {"c", "b", "a"}) {
    insertTask(content, 50, day);
  }
  // Gives the task a uuid known in its first byte and zero in the rest, so that the comparison of
  // uuids has a predictable result. The old uuid is looked up by content, which is unique here.
  const auto setUuid = [&](const char* content, std::uint8_t first) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = first;
    const UuidBytes uuid{std::span<const std::uint8_t>(bytes)};
    const UuidBytes old = *t.db.queryScalar<UuidBytes>(
        "SELECT uuid FROM independent_tasks WHERE content = ?", std::string(content));
    // The order row has to follow the task to its new uuid. Were only the task changed, it would
    // be listed as one without an order row, and the tie on key 50 would be gone.
    t.db.execute("UPDATE global_orders SET entity_uuid = ? WHERE entity_uuid = ?", uuid, old);
    t.db.execute("UPDATE independent_tasks SET uuid = ? WHERE uuid = ?", uuid, old);
  };
  setUuid("a", 1);
  setUuid("b", 2);
  setUuid("c", 0);
  // The inserts left 50 as the own seq of all three tasks, which would leave the uuid as the sole
  // tie-breaker. These two updates bring the seq into play.
  t.db.execute("UPDATE independent_tasks SET seq = 2 WHERE content = 'c'");
  t.db.execute("UPDATE independent_tasks SET seq = 1 WHERE content <> 'c'");
  for (int run = 0; run < 2; ++run) {
    EXPECT_THAT(keyed(dao.loadTasksOfDate(day, std::nullopt)),
                ElementsAre(Pair("a", 50), Pair("b", 50), Pair("c", 50)));
  }
}

// A day stored with more tasks than its list reads (an older import, another program) still lists
// at once: the read's worth of them, in the day's order, and the count says there are more.
TEST_F(GlobalOrdersDaoTest, ADayBeyondTheBoundListsTheBoundsWorthInOrderAndCountsBeyondIt) {
  // Two different bounds meet here: the number of tasks a day may hold, used below as a limit for
  // counting, and the number of rows a list reads. Five rows more than the latter are stored, so
  // the list has to leave five out.
  constexpr std::size_t most = model::kMaxTasksPerDay;
  constexpr std::size_t stored = model::kListReadLimit + 5;
  std::vector<model::Task> batch;
  // Written with falling keys, so the index order is the reverse of the day's order.
  for (std::size_t i = 0; i < stored; ++i) {
    // The first task gets the key equal to the number stored and the last one gets 1, so the keys
    // are distinct and run against the order of insertion.
    batch.push_back(TaskDatabase::task("t" + std::to_string(i), day, std::nullopt, std::nullopt,
                                       static_cast<std::int64_t>(stored - i)));
  }
  tasks.insertTasks(batch);
  insertTask("other day", 1, otherDay);

  const std::vector<model::TaskWrapper> listed = dao.loadTasksOfDate(day, std::nullopt);
  ASSERT_EQ(listed.size(), model::kListReadLimit);
  EXPECT_TRUE(std::is_sorted(
      listed.begin(), listed.end(),
      [](const model::TaskWrapper& a, const model::TaskWrapper& b) { return a.seq() < b.seq(); }));

  // The count expected is the real number or most + 1, whichever is smaller. With a limit of 0 a
  // crowded day therefore counts 1, which is enough to tell "more than asked" from "within the
  // limit".
  struct Case {
    std::optional<DateTime> date;
    std::size_t most;
    std::size_t count;
  };
  const Case cases[] = {
      {day, most, most + 1},  // counted no further than one past what was asked
      {day, 10'000, stored},   {day, 0, 1},
      {otherDay, most, 1},     {DateTime::local(2025, 3, 16), most, 0},
      {std::nullopt, most, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dao.countTasksOfDate(c.date, std::nullopt, c.most), c.count);
  }
  // The list's size is exact beyond the bound, and near the bound below it.
  EXPECT_EQ(dao.listSize(day, std::nullopt), stored);
  EXPECT_EQ(dao.listSize(otherDay, std::nullopt), 1U);
  // A deleted task drops out of the count and comes back when deleted ones are asked for. The raw
  // update leaves its order row in place.
  t.db.execute("UPDATE independent_tasks SET deleted = 1 WHERE content = 'other day'");
  EXPECT_EQ(dao.countTasksOfDate(otherDay, std::nullopt, most), 0U);
  EXPECT_EQ(dao.countTasksOfDate(otherDay, std::nullopt, most, true), 1U);
  EXPECT_EQ(dao.listSize(otherDay, std::nullopt, true), 1U);
}

// Unlike the real list, this one needs both the order row and the plan's row: a potential task
// lacking either is left out. A plan that is merely marked deleted still has its row, so its task
// stays listed.
TEST_F(GlobalOrdersDaoTest, ThePotentialListGoesByOrderKeyAndDropsTasksOfAPurgedPlan) {
  const UuidBytes plan = t.insertPlan("kept plan");
  const UuidBytes purged = t.insertPlan("purged plan");
  const UuidBytes softDeleted = t.insertPlan("soft-deleted plan");
  insertPTask(plan, "second", 20, day);
  insertPTask(plan, "first", 10, day);
  insertPTask(purged, "of purged plan", 15, day);
  insertPTask(softDeleted, "of soft-deleted plan", 30, day);
  insertPTask(plan, "other day", 5, otherDay);
  // In the real list such a row would come first; here it must not appear in either of the two
  // reads below.
  t.insertRawPTask(plan, "no order row", "floating", "", 0, "2025-03-14");
  const UuidBytes deleted = insertPTask(plan, "deleted", 25, day);
  pTasks.softDeletePotentialTask(deleted);
  // Removes the plan's row outright, in contrast to the flag set on the next line. The potential
  // task that points to the plan is not removed with it, as the count at the end confirms.
  t.db.execute("DELETE FROM plan_infos WHERE uuid = ?", purged);
  t.db.execute("UPDATE plan_infos SET deleted = 1 WHERE uuid = ?", softDeleted);

  const std::vector<model::TaskWrapper> items = dao.loadPotentialTasksOfDate(day, std::nullopt);
  EXPECT_THAT(keyed(items),
              ElementsAre(Pair("first", 10), Pair("second", 20), Pair("of soft-deleted plan", 30)));
  ASSERT_TRUE(items[0].isPTask());
  // The callback receives the task together with its plan, so the caller needs no second lookup.
  // Item 0 is "first" with key 10.
  items[0].whenPTask([&](std::int64_t, const model::PTask& pTask, const model::Plan& p, auto&) {
    EXPECT_EQ(pTask.seq, 10);
    EXPECT_EQ(p.uuid, plan);
    EXPECT_EQ(p.behavior(), "kept plan");
  });
  EXPECT_THAT(keyed(dao.loadPotentialTasksOfDate(day, std::nullopt, true)),
              ElementsAre(Pair("first", 10), Pair("second", 20), Pair("deleted", 25),
                          Pair("of soft-deleted plan", 30)));
  // The row of the purged plan's task itself remains.
  EXPECT_EQ(t.count("potential_tasks"), 7);
}

// Keys 100 to 103 leave no whole number free between neighbours, the situation respacing is for.
// Real and potential tasks alternate, because both kinds of a day share one sequence and must be
// renumbered together.
TEST_F(GlobalOrdersDaoTest, RespacingADayKeepsItsOrderIncludingDeletedItemsAndTouchesNoOtherDay) {
  const UuidBytes plan = t.insertPlan();
  const UuidBytes a = insertTask("a", 100, day);
  const UuidBytes b = insertPTask(plan, "b", 101, day);
  const UuidBytes c = insertTask("c", 102, day);
  const UuidBytes d = insertPTask(plan, "d", 103, day);
  // Deleted items keep their place in the sequence, so that restoring one puts it back between its
  // old neighbours.
  tasks.softDeleteTask(c);
  pTasks.softDeletePotentialTask(d);
  const UuidBytes elsewhere = insertTask("elsewhere", 101, otherDay);
  const UuidBytes undated = insertTask("undated", 101, std::nullopt);
  // Starts every order row as applied, so that the rows found pending at the end are exactly those
  // the respacing wrote.
  t.db.execute("UPDATE global_orders SET sync_status = 'applied'");

  dao.respaceOrdersOfDate(day, std::nullopt);

  const std::vector<std::int64_t> keys = {orderKey(a), orderKey(b), orderKey(c), orderKey(d)};
  EXPECT_GT(keys[0], 1000);  // a fresh run spread over 0 to 2^31, not the old 100s
  EXPECT_LT(keys[0], keys[1]);
  EXPECT_LT(keys[1], keys[2]);
  EXPECT_LT(keys[2], keys[3]);
  EXPECT_EQ(orderKey(elsewhere), 101);
  EXPECT_EQ(orderKey(undated), 101);
  // The four items of the day were marked for sync. The rows of the other day and of the undated
  // task are not among them, so they were not even rewritten with their old key.
  EXPECT_EQ(t.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE sync_status = 'pending'"),
            4);
}

// Keys 6 and 7 are inserted in falling order, so the renumbering has to follow the keys and not
// the rows. The dated task and the potential task share key 5 and must both keep it.
TEST_F(GlobalOrdersDaoTest, RespacingWithoutADateRenumbersOnlyTheUndatedRealTasks) {
  const UuidBytes plan = t.insertPlan();
  const UuidBytes second = insertTask("second", 7, std::nullopt);
  const UuidBytes first = insertTask("first", 6, std::nullopt);
  const UuidBytes dated = insertTask("dated", 5, day);
  const UuidBytes potential = insertPTask(plan, "potential", 5, day);

  dao.respaceOrdersOfDate(std::nullopt, std::nullopt);

  EXPECT_LT(orderKey(first), orderKey(second));
  EXPECT_GT(orderKey(first), 1000);
  EXPECT_EQ(orderKey(dated), 5);
  EXPECT_EQ(orderKey(potential), 5);
  // The new keys are read back instead of written out here: the test fixes their order and rough
  // size, not the spacing formula.
  EXPECT_THAT(keyed(dao.loadTasksOfDate(std::nullopt, std::nullopt)),
              ElementsAre(Pair("first", orderKey(first)), Pair("second", orderKey(second))));

  // A day without items writes nothing.
  const std::int64_t changes = t.totalChanges();
  // SQLite counts a row as changed even when an update leaves its value as it was, so an unchanged
  // total means that no row was written at all.
  dao.respaceOrdersOfDate(DateTime::local(2030, 1, 1), std::nullopt);
  EXPECT_EQ(t.totalChanges(), changes);
}

// An order row is an orphan when no row of its own kind has its uuid. Three arise here: one of a
// removed task, one of a removed potential task and one filed under the wrong kind.
TEST_F(GlobalOrdersDaoTest, OrphanOrderRowsAreRemovedAndCounted) {
  const UuidBytes plan = t.insertPlan();
  const UuidBytes task = insertTask("task", 1, day);
  const UuidBytes pTask = insertPTask(plan, "pTask", 2, day);
  EXPECT_EQ(dao.deleteOrphanOrders(), 0);

  // A raw delete takes the task and leaves its order row behind, which is how this orphan comes
  // about.
  t.db.execute("DELETE FROM independent_tasks WHERE uuid = ?", task);
  // An order row that names a real task under the kind of a potential task is orphaned too.
  dao.insertOrder(TaskType::pTask, insertTask("kept", 3, day), 4);
  const UuidBytes goneP = insertPTask(plan, "gone", 5, day);
  t.db.execute("DELETE FROM potential_tasks WHERE uuid = ?", goneP);

  EXPECT_EQ(dao.deleteOrphanOrders(), 3);
  EXPECT_EQ(t.count("global_orders"), 2);  // pTask's and kept's own
  EXPECT_EQ(orderKey(pTask), 2);
  EXPECT_EQ(dao.deleteOrphanOrders(), 0);
}

// The same sweep in steps of a few rows: whatever the step, the steps from the start to the end
// remove exactly the orphans, and each step takes its share of rows, no more.
TEST(GlobalOrdersOrphanStepsTest, StepsOfAnySizeRemoveWhatTheWholeSweepRemoves) {
  // The table has six order rows, so the step sizes cover single rows, exact divisors (1, 2 and
  // 3), a size that leaves a short last step (5) and one larger than the table. Each size gets its
  // own fresh database.
  for (const std::int64_t limit : {1, 2, 3, 5, 100}) {
    SCOPED_TRACE("rows per step: " + std::to_string(limit));
    TaskDatabase t;
    GlobalOrdersDao dao{t.db};
    IndependentTasksDao tasks{t.db};
    PotentialTasksDao pTasks{t.db};
    const DateTime day = DateTime::local(2025, 3, 14);
    const UuidBytes plan = t.insertPlan();
    const UuidBytes first = tasks.insertTask(TaskDatabase::task("first", day));
    const UuidBytes gone = tasks.insertTask(TaskDatabase::task("gone", day));
    const UuidBytes pTask = pTasks.insertPotentialTasks({TaskDatabase::pTask(plan, "p", day)})[0];
    const UuidBytes goneP = pTasks.insertPotentialTasks({TaskDatabase::pTask(plan, "gp", day)})[0];
    const UuidBytes last = tasks.insertTask(TaskDatabase::task("last", day));
    // Orphans at the start, in the middle and at the end of the table, of both kinds.
    t.db.execute("DELETE FROM independent_tasks WHERE uuid = ?", gone);
    t.db.execute("DELETE FROM potential_tasks WHERE uuid = ?", goneP);
    // Adds a sixth order row under the wrong kind for a task that exists, so the table ends with
    // an orphan. The task's proper row, the fifth, must survive.
    dao.insertOrder(TaskType::pTask, last, 7);
    // Here the task stays and its order row is pointed at a uuid nobody has, which makes the very
    // first row an orphan.
    t.db.execute("UPDATE global_orders SET entity_uuid = ? WHERE entity_uuid = ?",
                 UuidBytes::random(), first);
    const std::int64_t rows = t.count("global_orders");
    ASSERT_EQ(rows, 6);

    // The orphans' places in the table; a step removes those among its own rows only.
    const std::array<std::int64_t, 4> orphanPlaces{1, 2, 4, 6};
    // Places count the rows as they stood before the sweep. They remain usable while rows
    // disappear, since a step deletes only behind the point from which the next one continues.
    std::int64_t removed = 0;
    std::int64_t steps = 0;
    // Zero lies before the first row. Each step returns the position to continue from, or nothing
    // when the end is reached, and that ends the loop.
    std::optional<std::int64_t> after = 0;
    while (after) {
      const GlobalOrdersDao::OrphanStep step = dao.deleteOrphanOrdersAfter(*after, limit);
      // Checked with ASSERT because a step that did not advance would keep this loop running for
      // ever.
      ASSERT_TRUE(!step.next || *step.next > *after) << "a step goes forward";
      // Step k covers places k * limit + 1 to (k + 1) * limit. With a limit of 2, the steps hold
      // places 1 and 2, 3 and 4, 5 and 6, and then none, so they remove 2, 1, 1 and 0 rows.
      const auto own = std::count_if(orphanPlaces.begin(), orphanPlaces.end(), [&](auto place) {
        return place > steps * limit && place <= (steps + 1) * limit;
      });
      EXPECT_EQ(step.removed, own) << "step " << steps;
      removed += step.removed;
      after = step.next;
      ++steps;
    }

    EXPECT_EQ(removed, 4);
    // A step that fills its limit cannot know that it was the last, so another one follows: 6 rows
    // by 2 take 4 steps, the last of them empty. By 5 they take 2 and by 100 just 1.
    EXPECT_EQ(steps, rows / limit + 1);
    // Checks which rows survived, not only how many: the two that are filed under the right kind
    // for their entity.
    EXPECT_EQ(t.db.queryScalar<std::int64_t>(
                  "SELECT count(*) FROM global_orders WHERE (entity_type = 'pTask' AND "
                  "entity_uuid = ?) OR (entity_type = 'task' AND entity_uuid = ?)",
                  pTask, last),
              2);
    EXPECT_EQ(t.count("global_orders"), 2);
    EXPECT_EQ(dao.deleteOrphanOrders(), 0) << "nothing was left for the whole sweep";
  }
}

// With a limit of 0 a step could never move forward, so the argument is rejected instead of
// returning a position that leads nowhere.
TEST(GlobalOrdersOrphanStepsTest, AStepLooksAtOneRowAtLeast) {
  TaskDatabase t;
  EXPECT_THROW(GlobalOrdersDao(t.db).deleteOrphanOrdersAfter(0, 0), std::invalid_argument);
}

// Order rows are matched by kind and uuid together: naming a real task's uuid under the potential
// kind leaves its row alone.
TEST_F(GlobalOrdersDaoTest, DeletingOrdersOfAnEmptyListWritesNothing) {
  const UuidBytes a = insertTask("a", 1, day);
  const UuidBytes b = insertTask("b", 2, day);
  const std::int64_t changes = t.totalChanges();
  dao.deleteOrders(TaskType::task, {});
  EXPECT_EQ(t.totalChanges(), changes);
  dao.deleteOrders(TaskType::pTask, {a});  // the other kind: nothing
  EXPECT_EQ(t.count("global_orders"), 2);
  dao.deleteOrders(TaskType::task, {a, b});
  EXPECT_EQ(t.count("global_orders"), 0);
}

TEST_F(GlobalOrdersDaoTest, TheWatchedDayListsEmitOnListenAndAfterEachWrite) {
  const UuidBytes plan = t.insertPlan();
  // Declared before the subscriptions whose callbacks append to them, so they are destroyed after
  // those.
  std::vector<std::vector<std::pair<std::string, std::int64_t>>> realEmissions;
  std::vector<std::vector<std::pair<std::string, std::int64_t>>> potentialEmissions;
  const model::Subscription real =
      dao.watchTasksOfDate(day, std::nullopt)
          .subscribe([&](const std::vector<model::TaskWrapper>& items) {
            realEmissions.push_back(keyed(items));
          });
  const model::Subscription potential =
      dao.watchPotentialTasksOfDate(day, std::nullopt).subscribe([&](const auto& items) {
        potentialEmissions.push_back(keyed(items));
      });
  // Subscribing alone delivers nothing yet. The first run hands each subscriber the current list,
  // which is empty.
  t.scheduler.runPending();
  EXPECT_THAT(realEmissions, ElementsAre(IsEmpty()));
  EXPECT_THAT(potentialEmissions, ElementsAre(IsEmpty()));

  // Both writes come before a single run, and each list is expected to have emitted once more, not
  // once for every write.
  const UuidBytes task = insertTask("task", 10, day);
  insertPTask(plan, "pTask", 20, day);
  t.scheduler.runPending();
  ASSERT_EQ(realEmissions.size(), 2u);
  EXPECT_THAT(realEmissions.back(), ElementsAre(Pair("task", 10)));
  ASSERT_EQ(potentialEmissions.size(), 2u);
  EXPECT_THAT(potentialEmissions.back(), ElementsAre(Pair("pTask", 20)));

  // A new key is a write to the order rows alone.
  t.db.execute("UPDATE global_orders SET seq = 11 WHERE entity_uuid = ?", task);
  t.scheduler.runPending();
  EXPECT_THAT(realEmissions.back(), ElementsAre(Pair("task", 11)));
}

TEST_F(GlobalOrdersDaoTest, AWatchedListIsAfterEveryWriteWhatAFreshReadGives) {
  // The watches re-read only the rows a write touched when they can: after each write every
  // one must hold exactly what reading its list afresh gives.
  const UuidBytes first = insertTask("first", 10, day);
  const UuidBytes second = insertTask("second", 20, day);
  const UuidBytes third = insertTask("third", 30, day);
  const UuidBytes undated = insertTask("undated", 5, std::nullopt);
  insertTask("elsewhere", 1, otherDay);
  // Has own seq 15 and no order row, so a later step can change the place of a task through its
  // own table alone.
  const UuidBytes noOrder =
      t.insertRawTask("no order row", "floating", "", 0, "2025-03-14", "", 15);

  // One watched list: what was asked for, the last value delivered and the subscription that keeps
  // it coming.
  struct Watched {
    std::optional<DateTime> date;
    bool includeDeleted;
    std::vector<model::TaskWrapper> latest;
    model::Subscription subscription;
  };
  // Four lists: the day, the day with deleted tasks, the undated tasks and the other day. The
  // sized constructor zeroes the flag where it is not set below. The vector must not grow
  // afterwards, as the callbacks hold references to its elements.
  std::vector<Watched> watched(4);
  watched[0].date = day;
  watched[1].date = day;
  watched[1].includeDeleted = true;
  watched[2].includeDeleted = false;
  watched[3].date = otherDay;
  for (Watched& w : watched) {
    w.subscription =
        dao.watchTasksOfDate(w.date, std::nullopt, w.includeDeleted)
            .subscribe([&w](const std::vector<model::TaskWrapper>& items) { w.latest = items; });
  }
  // The steps build on one another and run in this order: restoring needs the soft delete before
  // it, and "third" must still exist when it is replaced. Moves between lists are included because
  // one write then changes two watched results.
  const std::vector<Write> writes = {
      {"tick", [&] { edit(second, [](model::Task& task) { task.done = true; }); }},
      {"new title", [&] { edit(first, [](model::Task& task) { task.content = "renamed"; }); }},
      {"two rows in one transaction",
       [&] {
         // The two edits become visible with one commit, so the watches must take in both rows
         // from a single notice.
         t.db.transaction([&] {
           edit(first, [](model::Task& task) { task.done = true; });
           edit(third, [](model::Task& task) { task.content = "third, renamed"; });
         });
       }},
      {"soft delete", [&] { tasks.softDeleteTask(third); }},
      {"restore", [&] { tasks.restoreTaskRows(third); }},
      {"added", [&] { insertTask("added", 25, day); }},
      {"order key",
       [&] { t.db.execute("UPDATE global_orders SET seq = 40 WHERE entity_uuid = ?", first); }},
      {"own seq of a task without order row",
       [&] { t.db.execute("UPDATE independent_tasks SET seq = 50 WHERE uuid = ?", noOrder); }},
      {"to another day", [&] { edit(second, [&](model::Task& task) { task.date = otherDay; }); }},
      {"into the day", [&] { edit(undated, [&](model::Task& task) { task.date = day; }); }},
      {"deleted for good",
       [&] { t.db.execute("DELETE FROM independent_tasks WHERE uuid = ?", first); }},
      {"replaced under a new row id, on another day", [&] { replaceOnTheOtherDay(third); }},
      // Nothing tells this connection of the other's commit: its next write of another row
      // re-runs the watches, which must not miss it.
      {"through another connection, then a tick here",
       [&] {
         // A second connection to the same database file. Its update commits by itself before the
         // edit below, which goes through the first connection and touches a different row.
         AppDatabase other{t.dir.file("quillmor.db"), t.scheduler};
         other.execute("UPDATE independent_tasks SET content = 'from elsewhere' WHERE uuid = ?",
                       undated);
         edit(noOrder, [](model::Task& task) { task.done = true; });
       }},
      {"rolled back",
       [&] {
         try {
           t.db.transaction([&] {
             edit(undated, [](model::Task& task) { task.content = "not kept"; });
             // Leaving the transaction by an exception undoes the edit. The exception passes on to
             // the catch below, so the loop can continue, and the watched lists must still show
             // the old title.
             throw std::runtime_error("undone");
           });
         } catch (const std::runtime_error&) {
         }
       }},
      {"every row deleted", [&] { t.db.execute("DELETE FROM independent_tasks"); }},
  };
  // Delivers the initial lists, so that every step below starts from watches that already hold
  // something to update.
  t.scheduler.runPending();
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    write.run();
    t.scheduler.runPending();
    for (const Watched& w : watched) {
      // Compares whole items in their order, so a stale title or a stale key fails as well as a
      // missing row. The trace names the write and the message names the list.
      EXPECT_EQ(w.latest, dao.loadTasksOfDate(w.date, std::nullopt, w.includeDeleted))
          << (w.date ? w.date->toIsoString() : "no date") << (w.includeDeleted ? " +deleted" : "");
    }
  }
}

// The watched size of a list beyond the bound keeps the list's rows and looks only at what a
// write touched: after every kind of write it is what a fresh count gives.
TEST_F(GlobalOrdersDaoTest, AWatchedListSizeBeyondTheBoundIsAfterEveryWriteWhatAFreshCountGives) {
  std::vector<model::Task> crowd;
  // Builds two crowds of equal size, one on the day and one without a date, so both kinds of list
  // lie beyond the bound.
  for (const std::optional<DateTime>& date :
       {std::optional<DateTime>(day), std::optional<DateTime>()}) {
    for (std::size_t i = 0; i < model::kMaxTasksPerDay + 3; ++i) {
      crowd.push_back(TaskDatabase::task("crowd", date, std::nullopt, std::nullopt, 1));
    }
  }
  const std::vector<UuidBytes> crowded = tasks.insertTasks(crowd);
  // The dated crowd was added first, so the front is on the day and the back has no date. The
  // steps below rely on this to move a task out of one crowd or the other.
  const UuidBytes first = crowded.front();
  const UuidBytes undated = crowded.back();
  const UuidBytes elsewhere = insertTask("elsewhere", 1, otherDay);

  struct Watched {
    std::optional<DateTime> date;
    bool includeDeleted = false;
    std::size_t latest = 0;
    model::Subscription subscription;
  };
  // The five sizes are the day and the undated list, each with and without deleted tasks, and the
  // short list of the other day. Element 2 keeps its defaults: no date, deleted tasks left out.
  std::vector<Watched> watched(5);
  watched[0].date = day;
  watched[1].date = day;
  watched[1].includeDeleted = true;
  watched[3].includeDeleted = true;
  watched[4].date = otherDay;
  for (Watched& w : watched) {
    w.subscription = dao.watchListSize(w.date, std::nullopt, w.includeDeleted)
                         .subscribe([&w](const std::size_t& size) { w.latest = size; });
  }
  // The single-row steps use crowded[1] to crowded[4] and both ends, and the bulk step starts at
  // index 10. A step therefore does not find its row already gone or deleted by an earlier one.
  const std::vector<Write> writes = {
      {"tick", [&] { edit(first, [](model::Task& task) { task.done = true; }); }},
      {"soft delete", [&] { tasks.softDeleteTask(first); }},
      {"restore", [&] { tasks.restoreTaskRows(first); }},
      {"added", [&] { insertTask("added", 25, day); }},
      {"to another day", [&] { edit(first, [&](model::Task& task) { task.date = otherDay; }); }},
      {"into the day", [&] { edit(undated, [&](model::Task& task) { task.date = day; }); }},
      {"back without a date",
       [&] { edit(elsewhere, [&](model::Task& task) { task.date = std::nullopt; }); }},
      {"deleted for good",
       [&] { t.db.execute("DELETE FROM independent_tasks WHERE uuid = ?", crowded[1]); }},
      {"replaced under a new row id, on another day", [&] { replaceOnTheOtherDay(crowded[2]); }},
      {"through another connection, then a tick here",
       [&] {
         AppDatabase other{t.dir.file("quillmor.db"), t.scheduler};
         other.execute("UPDATE independent_tasks SET deleted = 1 WHERE uuid = ?", crowded[3]);
         edit(elsewhere, [](model::Task& task) { task.done = true; });
       }},
      {"rolled back",
       [&] {
         try {
           t.db.transaction([&] {
             tasks.softDeleteTask(crowded[4]);
             throw std::runtime_error("undone");
           });
         } catch (const std::runtime_error&) {
         }
       }},
      {"a hundred rows at once",
       [&] {
         // Indexes 10 to 109, a hundred tasks in one call: the size has to drop by the whole
         // batch, not by one for each notice.
         tasks.softDeleteTasks({crowded.begin() + 10, crowded.begin() + 110});
       }},
      {"every row deleted", [&] { t.db.execute("DELETE FROM independent_tasks"); }},
  };
  t.scheduler.runPending();
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    write.run();
    t.scheduler.runPending();
    for (const Watched& w : watched) {
      // The largest limit there is keeps the fresh count from being cut off, since a capped count
      // could hide a difference.
      EXPECT_EQ(w.latest,
                dao.countTasksOfDate(w.date, std::nullopt, std::numeric_limits<std::size_t>::max(),
                                     w.includeDeleted))
          << (w.date ? w.date->toIsoString() : "no date") << (w.includeDeleted ? " +deleted" : "");
    }
  }
}

}  // namespace
}  // namespace qm::data
