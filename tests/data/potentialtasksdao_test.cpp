/*
 * Checks how potential tasks are stored, listed, soft-deleted, given a new parent and purged,
 * together with their rows in global_orders. A task's order key is taken from its order row, with
 * the seq in its own row as the fallback. Soft deletion keeps the row and marks it changed, while
 * deleting by day or deleting all removes the rows from both tables. Tests work through `dao` and
 * use plain SQL or the helpers of `t` for states that normal inserts do not give, such as a
 * missing order row.
 */
#include "data/potentialtasksdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::UuidBytes;
using test::TaskDatabase;
using ::testing::ElementsAre;
using ::testing::Pair;

using test::keyed;

class PotentialTasksDaoTest : public ::testing::Test {
 protected:
  // Inserts a single task and returns its uuid. The insert also creates the order row of type
  // pTask that the deletion tests count.
  UuidBytes insert(const std::string& content, std::int64_t seq, const DateTime& date,
                   std::optional<UuidBytes> parent = std::nullopt) {
    model::PTask pTask = TaskDatabase::pTask(plan, content, date, std::nullopt, std::nullopt, seq);
    if (parent) {
      pTask.link = model::LinkModel{.parentId = parent};
    }
    return dao.insertPotentialTasks({pTask})[0];
  }

  const DateTime day = DateTime::local(2025, 3, 14);
  const DateTime otherDay = DateTime::local(2025, 3, 15);
  // Members are built in the order of declaration: `dao` and `plan` both use `t`, so it has to
  // stay above them.
  TaskDatabase t;
  PotentialTasksDao dao{t.db};
  UuidBytes plan = t.insertPlan();
};

TEST_F(PotentialTasksDaoTest, TheDayListIncludesDeletedOnesByOrderKeyWithoutOrderRowFirst) {
  insert("twenty", 20, day);
  const UuidBytes deleted = insert("ten", 10, day);
  dao.softDeletePotentialTask(deleted);
  // This row has the highest seq, 99, but is expected first: the list is sorted by the key in the
  // order row, and this task has none. Its own seq is still what the read reports.
  t.insertRawPTask(plan, "no order row", "floating", "", 0, "2025-03-14", 99);
  insert("other day", 1, otherDay);
  EXPECT_THAT(keyed(dao.getPotentialTasksOfDate(day, std::nullopt)),
              ElementsAre(Pair("no order row", 99), Pair("ten", 10), Pair("twenty", 20)));
}

TEST_F(PotentialTasksDaoTest, GetPotentialTaskTakesItsOrderKey) {
  const UuidBytes uuid = insert("p", 3, day);
  // Makes the two keys differ, 300 in the order row and 3 in the task's row, so the checks show
  // which one is read.
  t.db.execute("UPDATE global_orders SET seq = 300");
  EXPECT_EQ(dao.getPotentialTask(uuid)->seq, 300);
  EXPECT_EQ(dao.getPotentialTaskWithOrder(uuid)->seq, 300);
  // Without an order row both the task and its original seq of 3 must still be found, so the join
  // may not drop the task.
  t.db.execute("DELETE FROM global_orders");
  EXPECT_EQ(dao.getPotentialTask(uuid)->seq, 3);
  EXPECT_FALSE(dao.getPotentialTask(UuidBytes::random()).has_value());
}

TEST_F(PotentialTasksDaoTest, DeletingADaysPotentialTasksClearsOnlyThatDayWithItsOrderRows) {
  const UuidBytes gone = insert("gone", 1, day);
  const UuidBytes goneDeleted = insert("gone too", 2, day);
  dao.softDeletePotentialTask(goneDeleted);
  const UuidBytes kept = insert("kept", 3, otherDay);
  // A real task's order row under a uuid of that day stays: only pTask rows go.
  GlobalOrdersDao(t.db).insertOrder(model::TaskType::task, gone, 9);

  dao.deletePotentialTasksOfDate(day, std::nullopt);

  EXPECT_EQ(t.count("potential_tasks"), 1);
  EXPECT_TRUE(dao.getPotentialTask(kept).has_value());
  // Of three pTask order rows only that of the other day is left; the soft-deleted task of the day
  // lost its row as well.
  EXPECT_EQ(t.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE entity_type = 'pTask'"),
            1);
  EXPECT_EQ(t.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE entity_type = 'task'"),
            1);

  // The day is empty by now, so deleting it again must not change a single row.
  const std::int64_t changes = t.totalChanges();
  dao.deletePotentialTasksOfDate(day, std::nullopt);
  EXPECT_EQ(t.totalChanges(), changes);
}

TEST_F(PotentialTasksDaoTest, DeletingAllRemovesEveryPotentialTaskAndItsOrderRow) {
  insert("a", 1, day);
  insert("b", 2, otherDay);
  // An order row of a real task, which must outlive the purge: global_orders is shared between
  // task types and may not simply be emptied.
  GlobalOrdersDao(t.db).insertOrder(model::TaskType::task, UuidBytes::random(), 1);
  dao.deleteAllPotentialTasks();
  EXPECT_EQ(t.count("potential_tasks"), 0);
  EXPECT_EQ(t.count("global_orders"), 1);
}

TEST_F(PotentialTasksDaoTest, UserWritesMarkChangedButTheParentLinkDoesNot) {
  const UuidBytes root = insert("root", 1, day);
  const UuidBytes child = insert("child", 2, day, root);
  const UuidBytes grandchild = insert("grandchild", 3, day, child);

  // Soft deletion reaches the task and its direct child but stops there: the grandchild is neither
  // deleted nor marked.
  dao.softDeletePotentialTask(root);
  EXPECT_TRUE(t.pTaskRow(root).deleted && t.pTaskRow(root).changed);
  EXPECT_TRUE(t.pTaskRow(child).deleted && t.pTaskRow(child).changed);
  EXPECT_FALSE(t.pTaskRow(grandchild).deleted || t.pTaskRow(grandchild).changed);

  // Restoring clears the deleted flag on the same two levels, but the child stays marked as
  // changed.
  dao.restorePotentialTaskRows(root);
  EXPECT_FALSE(t.pTaskRow(root).deleted);
  EXPECT_FALSE(t.pTaskRow(child).deleted);
  EXPECT_TRUE(t.pTaskRow(child).changed);

  // Moves the test clock on, so that updatedAt can equal the current time only if setParent stamps
  // the row itself.
  t.clock.clock().advanceMillis(1000);
  dao.setParent(grandchild, root);
  EXPECT_EQ(t.pTaskRow(grandchild).parentId, root);
  EXPECT_FALSE(t.pTaskRow(grandchild).changed);
  EXPECT_EQ(t.pTaskRow(grandchild).updatedAt, model::nowMillis());

  // The grandchild was unmarked until here, so its changed flag can only come from this deletion.
  dao.softDeletePotentialTasks({grandchild});
  EXPECT_TRUE(t.pTaskRow(grandchild).deleted && t.pTaskRow(grandchild).changed);
}

TEST_F(PotentialTasksDaoTest, UpdatePTaskRowNeedsAUuidAndMarksTheRowChanged) {
  // Has no uuid yet, which is what the first update must refuse. The same object gets its uuid
  // from the insert further down.
  model::PTask pTask = TaskDatabase::pTask(plan, "before", day);
  try {
    dao.updatePTaskRow(pTask);
    FAIL() << "no error for a potential task without uuid";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "PTask id cannot be null when updating");
  }
  pTask.uuid = dao.insertPotentialTasks({pTask})[0];
  pTask.content = "after";
  // The day is stored as a date text, so moving the task must also rewrite localDate to
  // 2025-03-15.
  pTask.whichDay = otherDay;
  dao.updatePTaskRow(pTask);
  const PotentialTask row = t.pTaskRow(*pTask.uuid);
  EXPECT_EQ(row.content, "after");
  EXPECT_EQ(row.localDate, "2025-03-15");
  EXPECT_TRUE(row.changed);
}

}  // namespace
}  // namespace qm::data
