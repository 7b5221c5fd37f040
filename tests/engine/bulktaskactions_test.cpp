/*
 * These tests run the bulk actions on selected tasks and plans against a test database and a
 * recorder for reminder calls. Each builds its rows, runs one action and then reads back the task,
 * order and log rows together with the recorded calls. Moves and deletes must take effect as a
 * whole or not at all, and reminders may be touched only when the database work succeeds. Drags
 * work on a list loaded beforehand and write a new key to the item's order row, renumbering the
 * day when no key is free between the neighbours.
 */
#include "engine/bulktaskactions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/planinfosdao.h"
#include "data/taskprogressdao.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/plan.h"
#include "tests/support/engine/taskfixtures.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Task;
using model::TaskWrapper;
using model::UuidBytes;
using std::chrono::minutes;
using test::LogEntry;

const std::optional<std::string> kZone = "Asia/Shanghai";

class BulkTaskActionsTest : public test::TaskFixture {
 protected:
  BulkTaskActions actions{db, reminders};

  // Loads the list the way it is shown for a day, in order; no date asks for the undated tasks.
  std::vector<TaskWrapper> listOf(const std::optional<DateTime>& date) {
    return data::GlobalOrdersDao(db).loadTasksOfDate(date, kZone);
  }
  std::vector<std::string> contentsOf(const std::optional<DateTime>& date) {
    std::vector<std::string> out;
    for (const TaskWrapper& item : listOf(date)) {
      out.push_back(item.content());
    }
    return out;
  }
  // The keys come from the order rows, not from the tasks' own seq, which a drag leaves alone.
  std::vector<std::int64_t> keysOf(const std::optional<DateTime>& date) {
    std::vector<std::int64_t> out;
    for (const TaskWrapper& item : listOf(date)) {
      out.push_back(item.seq());
    }
    return out;
  }
  // A missing row makes value() throw, so the test fails there and does not go on with an empty
  // row.
  data::GlobalOrder orderRow(const UuidBytes& entity) {
    return db
        .selectSingle(db.globalOrders(), "SELECT * FROM global_orders WHERE entity_uuid = ?",
                      entity)
        .value();
  }
};

// ---- Moving to a date ------------------------------------------------------------------------

TEST_F(BulkTaskActionsTest, MovedTasksKeepTheirClockTimeOnTheNewDay) {
  // This task has no zone of its own and the next one is fixed to Berlin, so both kinds of clock
  // time are covered by one move.
  const UuidBytes floating = add(test::TaskDatabase::task("floating", day(), at(9, 30)));
  // Berlin changes to summer time between the two dates; the task still reads 21:15 there.
  const UuidBytes berlin = add(test::TaskDatabase::task(
      "berlin", DateTime::zoned("Europe/Berlin", 2025, 3, 20), at(21, 15), "Europe/Berlin"));

  actions.moveTasksToDate({floating, berlin}, DateTime::local(2030, 5, 1), kZone);

  EXPECT_EQ(taskRow(floating).localDate, "2030-05-01");
  EXPECT_EQ(taskRow(floating).localTime, "09:30:00");
  EXPECT_EQ(taskRow(berlin).localDate, "2030-05-01");
  EXPECT_EQ(taskRow(berlin).localTime, "21:15:00");
  // The UTC start has to be worked out anew from the clock time: 21:15 is 20:15 UTC in March but
  // 19:15 UTC in May. Adding whole days to the old instant would make the task read 22:15.
  EXPECT_EQ(taskRow(berlin).startAtUtc,
            DateTime::zoned("Europe/Berlin", 2030, 5, 1, 21, 15).millisSinceEpoch());
  EXPECT_TRUE(allLogs().empty());
}

TEST_F(BulkTaskActionsTest, TakingTheDateAwayClearsItAndSkipsPotentialTasks) {
  const UuidBytes berlin = add(test::TaskDatabase::task(
      "berlin", DateTime::zoned("Europe/Berlin", 2025, 3, 20), at(21, 15), "Europe/Berlin"));
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential");
  // What the question counts: the one task that will lose its date, once however often given.
  EXPECT_EQ(actions.countDatedTasks({berlin, pTask, berlin}), 1U);

  actions.moveTasksToDate({berlin, pTask}, std::nullopt, kZone);

  // A start of 0 stands for no date, so the instant must be cleared along with the local date.
  EXPECT_EQ(taskRow(berlin).startAtUtc, 0);
  EXPECT_EQ(stored(berlin).date, std::nullopt);
  EXPECT_EQ(contentsOf(std::nullopt), std::vector<std::string>{"berlin"});
  // The potential task keeps both its date and its unchanged mark, just as it was left out of the
  // count above.
  EXPECT_EQ(base.pTaskRow(pTask).localDate, "2025-03-20");
  EXPECT_FALSE(base.pTaskRow(pTask).changed);
  EXPECT_EQ(actions.countDatedTasks({berlin, pTask}), 0U) << "nothing left to change";
}

TEST_F(BulkTaskActionsTest, MovedRemindersFollowTheTaskButADoneTaskIsNotWoken) {
  Task open = reminded("open");
  open.notificationId = test::kStoredReminderId;
  const UuidBytes openUuid = add(open);
  // Both tasks start with a stored reminder, 7 for the open one and 8 for the done one, so both
  // have something to cancel.
  Task done = reminded("done");
  done.done = true;
  done.notificationId = 8;
  const UuidBytes doneUuid = add(done);

  actions.moveTasksToDate({openUuid, doneUuid}, DateTime::local(2030, 5, 1), kZone);

  // Old reminders are cancelled before the new one is scheduled, and the done task gets no new
  // one.
  EXPECT_EQ(reminders.calls(), (std::vector<std::string>{"cancel 7", "cancel 8", "schedule open"}));
  ASSERT_EQ(reminders.scheduled.size(), 1u);
  EXPECT_EQ(reminders.scheduled.front().uuid, openUuid);
  ASSERT_TRUE(reminders.scheduled.front().date);
  EXPECT_EQ(model::dateKey(*reminders.scheduled.front().date), "2030-05-01");
  // The id that came back from scheduling replaces the old one in the row; the second move below
  // relies on it to cancel the right reminder.
  EXPECT_EQ(taskRow(openUuid).notificationId, 1001);
  EXPECT_EQ(taskRow(doneUuid).notificationId, std::nullopt);

  reminders.clear();
  actions.moveTasksToDate({openUuid}, std::nullopt, kZone);
  EXPECT_EQ(reminders.calls(), std::vector<std::string>{"cancel 1001"})
      << "a task without a date has no reminder";
}

TEST_F(BulkTaskActionsTest, AMoveThatFailsOnOneTaskMovesNoneAndKeepsEveryReminder) {
  Task good = reminded("good");
  good.notificationId = test::kStoredReminderId;
  const UuidBytes goodUuid = add(good);
  // Inserted raw because its zone name does not exist: the new start cannot be worked out, which
  // makes the move fail on this task.
  const UuidBytes damaged =
      base.insertRawTask("damaged", "absolute", "Nowhere/Zone", 1742461200000, "2025-03-20");

  // The good task comes first in the selection, so whatever was already done for it has to be
  // undone when the second one throws.
  EXPECT_ANY_THROW(
      actions.moveTasksToDate({goodUuid, damaged}, DateTime::local(2030, 5, 1), kZone));

  EXPECT_EQ(taskRow(goodUuid).localDate, "2025-03-20");
  EXPECT_EQ(taskRow(goodUuid).notificationId, test::kStoredReminderId);
  // Cancelling a reminder is not undone by a database rollback, so no call may be made before the
  // whole move has succeeded.
  EXPECT_TRUE(reminders.calls().empty());
}

// ---- Deleting the selection ------------------------------------------------------------------

TEST_F(BulkTaskActionsTest, DeletingASelectionTrashesEveryKindAndLogsEachLiveLinkedTaskOnce) {
  const UuidBytes account = addAccount("A");
  Task first = reminded("first");
  first.link.progressId = account;
  // The time taken shows up as the negative amount in the expected log; the second task has none
  // and logs 0.
  first.style->timeTaken = minutes(20);
  first.notificationId = test::kStoredReminderId;
  const UuidBytes firstUuid = add(first);
  Task second = plain("second");
  second.link.progressId = account;
  const UuidBytes secondUuid = add(second);
  const UuidBytes third = add(plain("third"));
  const UuidBytes thirdSub = add(sub("third's sub", third));
  // Linked to the account but deleted beforehand, so its deletion must not be logged a second
  // time.
  Task trashed = plain("trashed");
  trashed.link.progressId = account;
  trashed.deleted = true;
  const UuidBytes trashedUuid = add(trashed);
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential");
  const UuidBytes pSub = addPTask(plan, "potential sub", pTask);
  const UuidBytes untouched = add(plain("not selected"));

  // The first task is given twice to show that a repeat adds no second log. The two sub-items are
  // not in the selection and must go along with their parents.
  actions.deleteSelectedTasks({firstUuid, secondUuid, third, trashedUuid, pTask, firstUuid});

  for (const UuidBytes& uuid : {firstUuid, secondUuid, third, thirdSub, trashedUuid}) {
    EXPECT_TRUE(stored(uuid).deleted);
  }
  EXPECT_FALSE(stored(untouched).deleted);
  // Potential tasks are marked as changed as well as deleted, and this includes the sub-item that
  // was not selected.
  for (const UuidBytes& uuid : {pTask, pSub}) {
    EXPECT_TRUE(base.pTaskRow(uuid).deleted);
    EXPECT_TRUE(base.pTaskRow(uuid).changed);
  }
  // Two logs for the two live linked tasks, in the order of the selection: 20 minutes become
  // -1200000 milliseconds, and each takes one off the count. The third task has no account and
  // logs nothing.
  EXPECT_EQ(allLogs(), (std::vector<LogEntry>{{account, "taskDeleted", -20 * 60 * 1000, -1},
                                              {account, "taskDeleted", 0, -1}}));
  EXPECT_EQ(reminders.calls(), std::vector<std::string>{"cancel 7"});
  EXPECT_EQ(taskRow(firstUuid).notificationId, std::nullopt);
}

TEST_F(BulkTaskActionsTest, AGoneAccountRollsBackTheWholeDeleteWithItsRemindersAndPotentialTasks) {
  const UuidBytes account = addAccount("A");
  Task linked = reminded("linked");
  linked.link.progressId = account;
  linked.notificationId = test::kStoredReminderId;
  const UuidBytes linkedUuid = add(linked);
  Task orphan = plain("orphan");
  // No account has this random id, so logging the deletion of this task fails with a StateError
  // after the linked task has come first in the selection.
  orphan.link.progressId = UuidBytes::random();
  const UuidBytes orphanUuid = add(orphan);
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential");

  EXPECT_THROW(actions.deleteSelectedTasks({linkedUuid, orphanUuid, pTask}), model::StateError);

  EXPECT_FALSE(stored(linkedUuid).deleted);
  EXPECT_FALSE(stored(orphanUuid).deleted);
  EXPECT_FALSE(base.pTaskRow(pTask).deleted);
  EXPECT_TRUE(allLogs().empty());
  // A count of 0 shows that the -1 for the linked task did not stay behind either.
  EXPECT_EQ(data::TaskProgressDao(db).getSituation(account)->times, 0);
  EXPECT_TRUE(reminders.calls().empty());
  EXPECT_EQ(taskRow(linkedUuid).notificationId, test::kStoredReminderId);
}

TEST_F(BulkTaskActionsTest, AnEmptySelectionWritesNothing) {
  // There is a task in the database, so an action that took an empty selection to mean everything
  // would show up in the change count.
  add(plain("task"));
  const std::int64_t before = base.totalChanges();
  actions.deleteSelectedTasks({});
  actions.moveTasksToDate({}, DateTime::local(2030, 5, 1), kZone);
  actions.deleteSelectedPlans({});
  EXPECT_EQ(base.totalChanges(), before);
}

TEST_F(BulkTaskActionsTest, DeletingSelectedPlansTakesTheirDirectChildPlansAlong) {
  data::PlanInfosDao plans(db);
  // The parent is set before the insert, so each plan is stored already linked; the new uuid is
  // returned for the next level.
  const auto addPlan = [&](const char* text, std::optional<UuidBytes> parent) {
    model::Plan plan = model::Plan::create(model::PlanModel::create(model::Json(text)));
    plan.link.parentId = parent;
    return plans.insertPlan(plan);
  };
  const UuidBytes parent = addPlan("parent", std::nullopt);
  const UuidBytes child = addPlan("child", parent);
  const UuidBytes grandChild = addPlan("grand child", child);
  const UuidBytes other = addPlan("other", std::nullopt);
  const UuidBytes kept = addPlan("kept", std::nullopt);

  // Only one level goes along: the child of a selected plan is deleted, but the grandchild, whose
  // parent was not itself selected, stays.
  actions.deleteSelectedPlans({parent, other});

  EXPECT_TRUE(plans.getPlanByUuid(parent)->deleted);
  EXPECT_TRUE(plans.getPlanByUuid(child)->deleted);
  EXPECT_TRUE(plans.getPlanByUuid(other)->deleted);
  EXPECT_FALSE(plans.getPlanByUuid(grandChild)->deleted);
  EXPECT_FALSE(plans.getPlanByUuid(kept)->deleted);
}

// ---- Dragging within a day -------------------------------------------------------------------

struct DragCase {
  const char* name;
  std::size_t oldIndex;
  // The gap the item is dropped into, counted in the list before the item is taken out, so it runs
  // from 0 to the size of the list; 4 is the end of four items.
  std::size_t newIndex;
  // The expected key in the order row after the drag.
  std::int64_t key;
  std::vector<std::string> order;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DragCase& value) {
  return out << value.name;
}

class DraggingAnItem : public BulkTaskActionsTest, public testing::WithParamInterface<DragCase> {};

// The items have the keys 1000 to 4000, so each expected key follows from the two items around the
// gap. The list is loaded before the drag, as the action takes its neighbours from what was shown.
TEST_P(DraggingAnItem, TakesTheKeyBetweenItsNewNeighbours) {
  const DragCase& c = GetParam();
  std::vector<UuidBytes> uuids;
  for (const auto& [content, key] : std::vector<std::pair<std::string, std::int64_t>>{
           {"A", 1000}, {"B", 2000}, {"C", 3000}, {"D", 4000}}) {
    uuids.push_back(add(plain(content, key)));
  }
  const std::vector<TaskWrapper> shown = listOf(day());

  actions.moveTaskItem(shown, c.oldIndex, c.newIndex, kZone);

  EXPECT_EQ(orderRow(uuids[c.oldIndex]).seq, c.key);
  EXPECT_EQ(contentsOf(day()), c.order);
  EXPECT_EQ(taskRow(uuids[c.oldIndex]).seq, 1000 * static_cast<std::int64_t>(c.oldIndex + 1))
      << "a drag changes the order row only";
}

// Between two items the key is their middle: 2000 and 3000 give 2500. The front takes half the
// first key, 500, and the end adds 1024 to the last, 5024. In the last case the gap lies between B
// itself and C, so B's key becomes 2500 although the order stays the same.
INSTANTIATE_TEST_SUITE_P(
    BulkTaskActions, DraggingAnItem,
    testing::Values(
        DragCase{"first between the second and the third", 0, 2, 2500, {"B", "A", "C", "D"}},
        DragCase{"last to the front", 3, 0, 500, {"D", "A", "B", "C"}},
        DragCase{"first to the end", 0, 4, 5024, {"B", "C", "D", "A"}},
        DragCase{"third one place up", 2, 1, 1500, {"A", "C", "B", "D"}},
        DragCase{"dropped where it was", 1, 2, 2500, {"A", "B", "C", "D"}}),
    [](const testing::TestParamInfo<DragCase>& param) { return test::caseName(param.param.name); });

TEST_F(BulkTaskActionsTest, AUsedUpGapRenumbersTheDayAndStillPutsTheItemBetweenItsNeighbours) {
  // Undated tasks form a list of their own, so the renumbering is checked for them as well as for
  // a day.
  for (const std::optional<DateTime>& date :
       {std::optional<DateTime>(day()), std::optional<DateTime>()}) {
    SCOPED_TRACE(date ? "a day" : "no date");
    const auto make = [&](const char* content, std::int64_t key) {
      return add(test::TaskDatabase::task(content, date, std::nullopt, std::nullopt, key));
    };
    // A's own seq is smaller than B's: a key equal to B's would let the renumbering put A first.
    const UuidBytes a = make("A", 10);
    make("B", 100);
    make("C", 101);
    // With every row marked as applied, the pending ones counted later are exactly those the drag
    // has written.
    db.execute("UPDATE global_orders SET sync_status = 'applied'");

    // A goes between B at 100 and C at 101, where no whole number is left, so the whole list must
    // get new keys.
    actions.moveTaskItem(listOf(date), 0, 2, kZone);

    EXPECT_EQ(contentsOf(date), (std::vector<std::string>{"B", "A", "C"}));
    const std::vector<std::int64_t> keys = keysOf(date);
    ASSERT_EQ(keys.size(), 3u);
    // The new keys lie more than 1000 apart, which leaves room for further drags before the next
    // renumbering.
    EXPECT_GT(keys[1] - keys[0], 1000);
    EXPECT_GT(keys[2] - keys[1], 1000);
    EXPECT_EQ(orderRow(a).syncStatus, model::SyncStatus::pending);
    EXPECT_EQ(db.queryScalar<std::int64_t>(
                  "SELECT count(*) FROM global_orders WHERE sync_status = 'pending'"),
              3);
    // Both tables are emptied so that the second round does not count or list rows from the first.
    db.execute("DELETE FROM global_orders");
    db.execute("DELETE FROM independent_tasks");
  }
}

TEST_F(BulkTaskActionsTest, ADraggedPotentialTaskIsMarkedChangedSoTheNextGenerationKeepsItsPlace) {
  const UuidBytes plan = base.insertPlan();
  const UuidBytes first = addPTask(plan, "first", std::nullopt, std::nullopt, 100);
  addPTask(plan, "second", std::nullopt, std::nullopt, 200);
  const std::vector<TaskWrapper> shown =
      data::GlobalOrdersDao(db).loadPotentialTasksOfDate(day(), kZone);

  actions.moveTaskItem(shown, 0, 2, kZone);

  // Dropped after the last item, it gets that item's key plus 1024: 200 + 1024.
  EXPECT_EQ(orderRow(first).seq, 1224);
  EXPECT_TRUE(base.pTaskRow(first).changed);
  EXPECT_EQ(base.pTaskRow(first).content, "first");
}

TEST_F(BulkTaskActionsTest, TheOrderRowIsInsertedWhenMissingAndOtherwiseOnlyItsKeyChanges) {
  // A raw insert writes the task without an order row, so the first call has to create one and the
  // second finds it there.
  const UuidBytes withoutRow = base.insertRawTask("raw", "floating", "", 0, "2025-03-20");
  actions.upsertOrderRow(model::TaskType::task, withoutRow, 640);
  const data::GlobalOrder inserted = orderRow(withoutRow);
  EXPECT_EQ(inserted.seq, 640);
  EXPECT_EQ(inserted.entityType, model::TaskType::task);
  EXPECT_EQ(inserted.syncStatus, model::SyncStatus::pending);
  EXPECT_TRUE(inserted.enableSync);
  EXPECT_EQ(inserted.lastModifiedBy, "");

  // The row is marked as applied with a time of 5, and the clock is moved on, so any field the
  // update writes beyond the key and the sync status would stand out.
  db.execute("UPDATE global_orders SET sync_status = 'applied', updated_at = 5");
  base.clock.clock().advanceMillis(60000);
  actions.upsertOrderRow(model::TaskType::task, withoutRow, 900);
  const data::GlobalOrder updated = orderRow(withoutRow);
  // The same uuid, and a single row in the table at the end, show that the row was updated in
  // place and not replaced.
  EXPECT_EQ(updated.uuid, inserted.uuid);
  EXPECT_EQ(updated.seq, 900);
  EXPECT_EQ(updated.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(updated.updatedAt, 5);
  EXPECT_EQ(base.count("global_orders"), 1);
}

TEST_F(BulkTaskActionsTest, AnIndexOutsideTheListIsRefusedWithoutAWrite) {
  add(plain("A", 1000));
  const std::vector<TaskWrapper> shown = listOf(day());
  const std::int64_t before = base.totalChanges();
  // The index of the dragged item must be below the size of the list, while the target may equal
  // it: with one item, 1 is refused as a source and 2 as a target. Both checks come before any
  // write.
  EXPECT_THROW(actions.moveTaskItem(shown, 1, 0, kZone), std::out_of_range);
  EXPECT_THROW(actions.moveTaskItem(shown, 0, 2, kZone), std::out_of_range);
  EXPECT_EQ(base.totalChanges(), before);
}

}  // namespace
}  // namespace qm::engine
