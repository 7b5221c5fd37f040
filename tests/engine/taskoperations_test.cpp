/*
 * Checks what TaskOperations does to stored tasks when they are ticked, trashed, restored, purged,
 * copied, edited or converted from a potential task. A typical test stores rows through the
 * fixture's helpers, runs an operation, then reads back the rows, the progress log and the calls
 * the reminder service got, because one operation can touch all three. The operations and the
 * helpers share one database, so a read after the call sees what was written. Behaviour with many
 * variants sits in parameterised suites: a case struct holds the input, the action and the
 * expected effects, and a single test body runs them all.
 */
#include "engine/taskoperations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "engine/planoperations.h"
#include "model/errors.h"
#include "model/progressdebtmodel.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/manualclock.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Duration;
using model::PTask;
using model::Task;
using model::TaskType;
using model::UuidBytes;
using std::chrono::minutes;
using test::LogEntry;

// gtest builds a new fixture object for each test and each parameter case, so rows, log entries
// and recorded reminder calls don't carry over from one to the next.
class TaskOperationsTest : public test::TaskFixture {
 protected:
  // Works on the fixture's own database and reminder service, which is why the tests can inspect
  // both directly after a call. Base class members are constructed before this one, so both exist
  // by the time it is built.
  TaskOperations ops{db, reminders, std::nullopt};
};

// ---- Done and open ---------------------------------------------------------------------------

TEST_F(TaskOperationsTest, TickingAParentDoneCarriesItsCompletionTimeToTheOpenSubTasksOnly) {
  // The tree is parent -> (open, done) and open -> grandChild. The done sub-task has its own
  // completion time of 1 March, so a cascade that stamped every sub-task instead of just the open
  // ones would show up.
  const UuidBytes parent = add(plain("parent"));
  const UuidBytes open = add(sub("open sub", parent));
  Task alreadyDone = sub("done sub", parent);
  alreadyDone.done = true;
  alreadyDone.completedAt = DateTime::local(2025, 3, 1, 8);
  const UuidBytes done = add(alreadyDone);
  const UuidBytes grandChild = add(sub("grand child", open));

  ops.setTaskDone(parent, true);

  // Comparing for equality needs a clock that stands still between the tick and this read. With a
  // running clock the stored time would already be slightly older.
  const DateTime now = DateTime::nowLocal();
  EXPECT_TRUE(stored(parent).done);
  EXPECT_EQ(stored(parent).completedAt, now);
  EXPECT_TRUE(stored(open).done);
  EXPECT_EQ(stored(open).completedAt, now);
  EXPECT_EQ(stored(done).completedAt, DateTime::local(2025, 3, 1, 8));
  EXPECT_FALSE(stored(grandChild).done) << "the cascade reaches one level only";

  // Reopening is less selective than ticking: it also opens the sub-task that was done before the
  // parent was ticked, and its 1 March time is lost. Ticking and unticking a parent therefore
  // doesn't restore the earlier state of its sub-tasks.
  ops.setTaskDone(parent, false);
  for (const UuidBytes& uuid : {parent, open, done}) {
    EXPECT_FALSE(stored(uuid).done);
    EXPECT_EQ(stored(uuid).completedAt, std::nullopt);
  }
  // The tick has to leave the row marked as pending, or the sync state would not reflect the local
  // change.
  EXPECT_EQ(taskRow(parent).syncStatus, model::SyncStatus::pending);
  EXPECT_TRUE(allLogs().empty()) << "ticking writes no progress entry";
}

TEST_F(TaskOperationsTest, TheTickFlipsARealTaskAndLeavesAPotentialTaskAlone) {
  const UuidBytes uuid = add(plain("real"));
  // The wrapper is built from a new read before each toggle, so the second one carries done =
  // true. Reusing the first wrapper would hand over a stale state.
  ops.toggleTaskDone(model::TaskWrapper::task(0, stored(uuid)));
  EXPECT_TRUE(stored(uuid).done);
  ops.toggleTaskDone(model::TaskWrapper::task(0, stored(uuid)));
  EXPECT_FALSE(stored(uuid).done);

  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential");
  // Comparing the count of changes before and after catches a write to any row, not just to the
  // potential task. It is taken after the setup so that the inserts above don't count.
  const std::int64_t before = base.totalChanges();
  ops.toggleTaskDone(model::TaskWrapper::pTask(0, pTaskOf(pTask), model::Plan{}));
  EXPECT_EQ(base.totalChanges(), before);
}

TEST_F(TaskOperationsTest, DoneWritesTheTaskUnderItsOrderKeyAndAnUnknownUuidWritesNothing) {
  const UuidBytes uuid = add(plain("ordered", 10));
  // Changes the order table alone, so its key (777) differs from the 10 the task was added with.
  // Ticking has to carry 777 into the task; a write that reused the old 10 would undo a
  // reordering.
  db.execute("UPDATE global_orders SET seq = 777 WHERE entity_uuid = ?", uuid);
  ops.setTaskDone(uuid, true);
  EXPECT_EQ(taskRow(uuid).seq, 777);

  const std::int64_t before = base.totalChanges();
  // A random uuid matches no row. That is a silent no-op here, unlike copyTask, which throws for
  // an unknown uuid.
  ops.setTaskDone(UuidBytes::random(), true);
  EXPECT_EQ(base.totalChanges(), before);
  EXPECT_TRUE(reminders.calls().empty());
}

// ---- Reminder upkeep of the operations -----------------------------------------------------

struct ReminderCase {
  // Serves both as the failure text and, through test::caseName, as the name of the generated
  // test.
  const char* name;
  // This flag and the next two shape the task before it is stored. With all three left false it is
  // an open, live, top-level task.
  bool done = false;
  bool deleted = false;
  bool subTask = false;
  // Acts on the task; gives the uuid whose stored reminder the case looks at.
  std::function<UuidBytes(TaskOperations&, const UuidBytes&)> act;
  // What the reminder service was asked, in order: "schedule <content>" or "cancel <id>".
  std::vector<std::string> calls;
  // The notification id stored on the uuid act gave, afterwards.
  std::optional<std::int64_t> storedId;
  // The source's stored id afterwards (for copies).
  std::optional<std::int64_t> sourceId = test::kStoredReminderId;
};

// gtest prints a parameter with this operator in its messages; without it the struct would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReminderCase& value) {
  return out << value.name;
}

// The actions hand back the uuid whose row the test should look at. For an action that changes the
// task in place, that is the uuid it was given.
const auto setDone = [](TaskOperations& ops, const UuidBytes& uuid) {
  ops.setTaskDone(uuid, true);
  return uuid;
};
const auto setOpen = [](TaskOperations& ops, const UuidBytes& uuid) {
  ops.setTaskDone(uuid, false);
  return uuid;
};
const auto trash = [](TaskOperations& ops, const UuidBytes& uuid) {
  ops.deleteTask(TaskType::task, uuid);
  return uuid;
};
const auto restore = [](TaskOperations& ops, const UuidBytes& uuid) {
  ops.restoreTask(TaskType::task, uuid);
  return uuid;
};
// Gives the copy's uuid instead of the source's. In such a case storedId describes the copy, and
// sourceId the task it was made from.
const auto duplicate = [](TaskOperations& ops, const UuidBytes& uuid) {
  return ops.copyTask(uuid);
};

class ReminderUpkeep : public TaskOperationsTest,
                       public testing::WithParamInterface<ReminderCase> {};

// The task starts with a notification id already stored, even when it is done or trashed. That
// lets the row tell the outcomes apart: the id is unchanged when nothing was asked, empty after a
// cancel, and new after a schedule.
TEST_P(ReminderUpkeep, FollowsTheTaskAndNeverWakesADoneOrTrashedOne) {
  const ReminderCase& c = GetParam();
  // Stored in every case but linked only when subTask is set, so the link points to a row that
  // exists.
  const UuidBytes parent = add(plain("parent"));
  Task task = reminded("call mum");
  task.done = c.done;
  task.deleted = c.deleted;
  if (c.subTask) {
    task.link.parentId = parent;
  }
  task.notificationId = test::kStoredReminderId;
  const UuidBytes uuid = add(task);

  const UuidBytes looked = c.act(ops, uuid);

  // The comparison is exact and ordered, so an extra, missing or swapped call fails the case.
  EXPECT_EQ(reminders.calls(), c.calls);
  EXPECT_EQ(taskRow(looked).notificationId, c.storedId);
  // Holds only for copies. It makes sure that giving the copy a reminder doesn't alter the id on
  // the source.
  if (looked != uuid) {
    EXPECT_EQ(taskRow(uuid).notificationId, c.sourceId);
  }
}

// The stored id is 7, and 1001 is the first id the test's reminder service gives out. Reopening
// and restoring ask for a schedule without a cancel first, and 1001 then replaces 7. Where the
// task is still done, trashed or a sub-task, nothing is asked and 7 stays. A copy made in the
// trash ends with no id at all, which shows that 7 is not carried over. Designated initializers
// have to follow the order in which the fields are declared.
INSTANTIATE_TEST_SUITE_P(
    TaskOperations, ReminderUpkeep,
    testing::Values(ReminderCase{.name = "completing cancels the stored reminder",
                                 .act = setDone,
                                 .calls = {"cancel 7"},
                                 .storedId = std::nullopt},
                    ReminderCase{.name = "reopening schedules it again",
                                 .done = true,
                                 .act = setOpen,
                                 .calls = {"schedule call mum"},
                                 .storedId = 1001},
                    ReminderCase{.name = "reopening a task in the trash schedules nothing",
                                 .done = true,
                                 .deleted = true,
                                 .act = setOpen,
                                 .calls = {},
                                 .storedId = 7},
                    ReminderCase{.name = "deleting cancels",
                                 .act = trash,
                                 .calls = {"cancel 7"},
                                 .storedId = std::nullopt},
                    ReminderCase{.name = "restoring an open task schedules it",
                                 .deleted = true,
                                 .act = restore,
                                 .calls = {"schedule call mum"},
                                 .storedId = 1001},
                    ReminderCase{.name = "restoring a done task schedules nothing",
                                 .done = true,
                                 .deleted = true,
                                 .act = restore,
                                 .calls = {},
                                 .storedId = 7},
                    ReminderCase{.name = "a sub-task is never scheduled",
                                 .deleted = true,
                                 .subTask = true,
                                 .act = restore,
                                 .calls = {},
                                 .storedId = 7},
                    ReminderCase{.name = "a copy gets its own reminder and not the source's id",
                                 .act = duplicate,
                                 .calls = {"schedule Clone - call mum"},
                                 .storedId = 1001},
                    ReminderCase{.name = "a copy of a done task is open and reminded",
                                 .done = true,
                                 .act = duplicate,
                                 .calls = {"schedule Clone - call mum"},
                                 .storedId = 1001},
                    ReminderCase{.name = "a copy in the trash gets no reminder and no id",
                                 .deleted = true,
                                 .act = duplicate,
                                 .calls = {},
                                 .storedId = std::nullopt}),
    [](const testing::TestParamInfo<ReminderCase>& param) {
      // gtest accepts only letters, digits and underscores in a parameter's name and needs it to
      // be unique within the suite, so the sentence is converted and two cases must not share one.
      return test::caseName(param.param.name);
    });

TEST_F(TaskOperationsTest, TheReminderIsScheduledUnderTheStoredTasksOwnUuid) {
  const UuidBytes uuid = add(reminded("call mum"));
  const UuidBytes copyUuid = ops.copyTask(uuid);
  // ASSERT rather than EXPECT, because front() on an empty list is undefined behaviour and the
  // test must stop before it.
  ASSERT_EQ(reminders.scheduled.size(), 1u);
  EXPECT_EQ(reminders.scheduled.front().uuid, copyUuid);
}

TEST_F(TaskOperationsTest, CancellingTheCopysReminderLeavesTheSourcesAlone) {
  Task source = reminded("call mum");
  source.notificationId = test::kStoredReminderId;
  const UuidBytes uuid = add(source);
  const UuidBytes copyUuid = ops.copyTask(uuid);
  // Drops the schedule call made for the copy, so the comparison below sees just what ticking the
  // copy causes. The copy's own id is 1001; a "cancel 7" would mean that it had taken over the
  // source's reminder.
  reminders.clear();
  ops.setTaskDone(copyUuid, true);
  EXPECT_EQ(reminders.calls(), std::vector<std::string>{"cancel 1001"});
  EXPECT_EQ(taskRow(uuid).notificationId, test::kStoredReminderId);
}

// ---- Deleting, restoring, purging -----------------------------------------------------------

TEST_F(TaskOperationsTest, DeletingTrashesTheDirectSubTasksAndRestoringBringsAllOfThemBack) {
  // The parent and one sub-task are linked to the same account. If the cascade logged sub-tasks as
  // well, a second entry would appear for that account.
  const UuidBytes account = addAccount("reading");
  Task parentTask = plain("parent");
  parentTask.link.progressId = account;
  const UuidBytes parent = add(parentTask);
  Task linkedSub = sub("linked sub", parent);
  linkedSub.link.progressId = account;
  const UuidBytes subTask = add(linkedSub);
  const UuidBytes trashedAlone = add(sub("trashed alone", parent));
  // Put in the trash on its own, before the parent. It has no account, so this leaves no entry in
  // the log that is compared below.
  ops.deleteTask(TaskType::task, trashedAlone);
  // Sits two levels below the parent, to show that trashing stops at the direct sub-tasks.
  const UuidBytes grandChild = add(sub("grand child", subTask));

  ops.deleteTask(TaskType::task, parent);
  EXPECT_TRUE(stored(parent).deleted);
  EXPECT_TRUE(stored(subTask).deleted);
  EXPECT_FALSE(stored(grandChild).deleted);
  EXPECT_EQ(taskRow(subTask).syncStatus, model::SyncStatus::pending);
  // An entry is account, reason, milliseconds and times. The duration is 0 as the parent has no
  // time taken, yet the task still counts as one time, hence -1.
  EXPECT_EQ(allLogs(), (std::vector<LogEntry>{{account, "taskDeleted", 0, -1}}))
      << "sub-tasks write no entry";

  // Restoring doesn't remember which sub-tasks went to the trash together with the parent:
  // trashedAlone, which was deleted separately, comes back too.
  ops.restoreTask(TaskType::task, parent);
  for (const UuidBytes& uuid : {parent, subTask, trashedAlone}) {
    EXPECT_FALSE(stored(uuid).deleted);
  }
  EXPECT_EQ(allLogs(), (std::vector<LogEntry>{{account, "taskDeleted", 0, -1},
                                              {account, "taskRestored", 0, 1}}));
}

// The account starts at zero, so durationMs and times have to equal the sums over entries. A new
// case must keep the three in step.
struct LogCase {
  const char* name;
  bool deleted = false;
  // When set, the task gets a style with 30 minutes taken. When not, it keeps what plain() gave
  // it, which counts as a duration of 0.
  bool withStyle = true;
  // Returns nothing, unlike the action of ReminderCase, because the checks look at the account
  // rather than at one task.
  std::function<void(TaskOperations&, const UuidBytes&)> act;
  // The entries of the task's account, oldest first (reason, ms, times).
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> entries;
  // The account's totals afterwards (ms, times), from 0 and 0.
  std::int64_t durationMs = 0;
  std::int64_t times = 0;
};

std::ostream& operator<<(std::ostream& out, const LogCase& value) {
  return out << value.name;
}

class ProgressEntriesOfTaskEvents : public TaskOperationsTest,
                                    public testing::WithParamInterface<LogCase> {};

// A trashed task counts for nothing, so an entry is due when a task crosses between trash and live
// list, or is copied into the live list. Repeating a delete or a restore crosses nothing. The log
// and the account's totals are checked separately, so an entry without the matching change of the
// totals fails, and so does the reverse.
TEST_P(ProgressEntriesOfTaskEvents, MoveTheTotalsOnlyWhenTheTaskEntersOrLeavesTheLiveList) {
  const LogCase& c = GetParam();
  const UuidBytes account = addAccount("reading");
  Task task = plain("read");
  task.link.progressId = account;
  if (c.withStyle) {
    task.style = model::StyleModel{.timeTaken = minutes(30)};
  }
  task.deleted = c.deleted;
  const UuidBytes uuid = add(task);

  c.act(ops, uuid);

  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> entries;
  for (const LogEntry& entry : allLogs()) {
    // The account's uuid is known only once the test runs, so it is compared here and left out of
    // the expected entries.
    EXPECT_EQ(entry.account, account);
    entries.emplace_back(entry.reason, entry.durationMs, entry.times);
  }
  EXPECT_EQ(entries, c.entries);
  // Dereferencing relies on the account having been added above.
  const model::ProgressDebtModel totals = *data::TaskProgressDao(db).getSituation(account);
  EXPECT_EQ(totals.duration, std::chrono::milliseconds(c.durationMs));
  EXPECT_EQ(totals.times, c.times);
}

// Equals 1,800,000 ms and has to match the 30 minutes the test body gives the task; change both
// together.
constexpr std::int64_t kHalfHourMs = 30 * 60 * 1000;

// Deleting the live 30-minute task gives -1,800,000 ms and -1 time, and restoring a trashed one
// gives the same amounts with a plus sign. Each case starts from zero, so totals may go negative:
// the account never received the entry that adding the task would have brought.
INSTANTIATE_TEST_SUITE_P(
    TaskOperations, ProgressEntriesOfTaskEvents,
    testing::Values(LogCase{.name = "deleting a live task takes its time and one time off",
                            .act = [](TaskOperations& ops,
                                      const UuidBytes& u) { ops.deleteTask(TaskType::task, u); },
                            .entries = {{"taskDeleted", -kHalfHourMs, -1}},
                            .durationMs = -kHalfHourMs,
                            .times = -1},
                    LogCase{.name = "deleting a task already in the trash changes nothing",
                            .deleted = true,
                            .act = [](TaskOperations& ops,
                                      const UuidBytes& u) { ops.deleteTask(TaskType::task, u); },
                            .entries = {}},
                    LogCase{.name = "restoring a trashed task adds them back",
                            .deleted = true,
                            .act = [](TaskOperations& ops,
                                      const UuidBytes& u) { ops.restoreTask(TaskType::task, u); },
                            .entries = {{"taskRestored", kHalfHourMs, 1}},
                            .durationMs = kHalfHourMs,
                            .times = 1},
                    LogCase{.name = "restoring a live task changes nothing",
                            .act = [](TaskOperations& ops,
                                      const UuidBytes& u) { ops.restoreTask(TaskType::task, u); },
                            .entries = {}},
                    LogCase{.name = "copying a live task adds the copy",
                            .act = [](TaskOperations& ops, const UuidBytes& u) { ops.copyTask(u); },
                            .entries = {{"taskCopied", kHalfHourMs, 1}},
                            .durationMs = kHalfHourMs,
                            .times = 1},
                    LogCase{.name = "a copy made in the trash counts only once restored",
                            .deleted = true,
                            .act =
                                [](TaskOperations& ops, const UuidBytes& u) {
                                  // The inner call runs first and returns the copy's uuid, so it
                                  // is the copy that gets restored. Copying a trashed task makes a
                                  // trashed copy and logs nothing; the time is added on the
                                  // restore, with the reason taskRestored and not taskCopied.
                                  ops.restoreTask(TaskType::task, ops.copyTask(u));
                                },
                            .entries = {{"taskRestored", kHalfHourMs, 1}},
                            .durationMs = kHalfHourMs,
                            .times = 1},
                    LogCase{.name = "a task without time taken still counts one time",
                            .withStyle = false,
                            .act = [](TaskOperations& ops,
                                      const UuidBytes& u) { ops.deleteTask(TaskType::task, u); },
                            .entries = {{"taskDeleted", 0, -1}},
                            .durationMs = 0,
                            .times = -1},
                    LogCase{.name = "ticking and purging write no entry",
                            .act =
                                [](TaskOperations& ops, const UuidBytes& u) {
                                  // Purging comes last as it removes the row. The task is live at
                                  // that point, yet its time isn't taken off: purging alone
                                  // doesn't touch the account, while deleting does.
                                  ops.setTaskDone(u, true);
                                  ops.setTaskDone(u, false);
                                  ops.purgeTask(TaskType::task, u);
                                },
                            .entries = {}}),
    [](const testing::TestParamInfo<LogCase>& param) { return test::caseName(param.param.name); });

// The link holds a random uuid, so no account matches and the progress entry can't be written. A
// call to the reminder service can't be rolled back with the database, so it must not happen
// before the entry has succeeded.
TEST_F(TaskOperationsTest, AGoneAccountStopsDeleteAndRestoreBeforeTheRowOrTheReminderChanges) {
  Task task = reminded("orphan");
  task.link.progressId = UuidBytes::random();
  task.notificationId = test::kStoredReminderId;
  const UuidBytes uuid = add(task);

  EXPECT_THROW(ops.deleteTask(TaskType::task, uuid), model::StateError);
  EXPECT_FALSE(stored(uuid).deleted);
  EXPECT_EQ(taskRow(uuid).notificationId, test::kStoredReminderId);

  // The flag is set with plain SQL because deleteTask refuses this task, so the operations offer
  // no way to get it into the trash.
  db.execute("UPDATE independent_tasks SET deleted = 1 WHERE uuid = ?", uuid);
  EXPECT_THROW(ops.restoreTask(TaskType::task, uuid), model::StateError);
  EXPECT_TRUE(stored(uuid).deleted);
  EXPECT_TRUE(reminders.calls().empty());
  EXPECT_TRUE(allLogs().empty());
}

TEST_F(TaskOperationsTest, AnUnknownUuidIsNeitherDeletedNorRestoredNorLogged) {
  // A bystander row, to show that an unknown uuid doesn't end up changing some other task.
  const UuidBytes other = add(plain("other"));
  ops.deleteTask(TaskType::task, UuidBytes::random());
  ops.restoreTask(TaskType::task, UuidBytes::random());
  EXPECT_FALSE(stored(other).deleted);
  EXPECT_TRUE(reminders.calls().empty());
}

TEST_F(TaskOperationsTest, PotentialTasksGoToTheTrashAndBackWithTheirSubItemsMarkedChanged) {
  // The third item shares the plan but not the parent. It stays untouched, which shows that the
  // cascade follows the parent link and not the plan.
  const UuidBytes plan = base.insertPlan();
  const UuidBytes parent = addPTask(plan, "parent");
  const UuidBytes child = addPTask(plan, "child", parent);
  const UuidBytes other = addPTask(plan, "other");

  // The type argument decides which kind of row the uuid is looked up in, so it has to fit the
  // uuid.
  ops.deleteTask(TaskType::pTask, parent);
  EXPECT_TRUE(base.pTaskRow(parent).deleted);
  EXPECT_TRUE(base.pTaskRow(child).deleted);
  EXPECT_TRUE(base.pTaskRow(child).changed);
  EXPECT_FALSE(base.pTaskRow(other).deleted);
  EXPECT_FALSE(base.pTaskRow(other).changed);

  ops.restoreTask(TaskType::pTask, parent);
  EXPECT_FALSE(base.pTaskRow(parent).deleted);
  EXPECT_FALSE(base.pTaskRow(child).deleted);
  // Restoring sets the mark as well; going back to the earlier state doesn't clear it.
  EXPECT_TRUE(base.pTaskRow(parent).changed);
  EXPECT_TRUE(allLogs().empty());
}

TEST_F(TaskOperationsTest, PurgingRemovesTheRowAndItsOrderRowOnly) {
  // The task has an account and a stored reminder id on purpose: a purge that logged or cancelled
  // like deleteTask does would be caught by the last two checks.
  const UuidBytes account = addAccount("reading");
  Task task = reminded("gone");
  task.link.progressId = account;
  task.notificationId = test::kStoredReminderId;
  const UuidBytes parent = add(task);
  const UuidBytes child = add(sub("child", parent));
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pParent = addPTask(plan, "potential parent");
  const UuidBytes pChild = addPTask(plan, "potential child", pParent);

  ops.purgeTask(TaskType::task, parent);
  ops.purgeTask(TaskType::pTask, pParent);

  EXPECT_EQ(getTask(parent), std::nullopt);
  EXPECT_EQ(orderRows(parent), 0);
  EXPECT_EQ(orderRows(pParent), 0);
  EXPECT_EQ(
      db.queryScalar<std::int64_t>("SELECT count(*) FROM potential_tasks WHERE uuid = ?", pParent),
      0);
  // Purging doesn't cascade. Children of both kinds keep a parentId that no longer matches any
  // row, so code that follows parent links has to expect a missing parent.
  EXPECT_EQ(stored(child).link.parentId, parent);
  EXPECT_EQ(base.pTaskRow(pChild).parentId, pParent);
  EXPECT_EQ(orderRows(child), 1);
  EXPECT_TRUE(allLogs().empty());
  EXPECT_TRUE(reminders.calls().empty());
}

// ---- Copies ----------------------------------------------------------------------------------

TEST_F(TaskOperationsTest, ACopyIsStoredThreeKeysLaterAndACopyOfTheCopySixKeysLater) {
  // The new key is the copied task's key plus 3: 1000 gives 1003, and copying that copy gives
  // 1006. The text prefix piles up in the same way, once for each copy.
  Task source = plain("walk", 1000);
  source.done = true;
  source.completedAt = DateTime::local(2025, 3, 2, 7);
  source.tag = {"outside"};
  const UuidBytes uuid = add(source);

  const UuidBytes first = ops.copyTask(uuid);
  const UuidBytes second = ops.copyTask(first);

  const Task copy = stored(first);
  EXPECT_EQ(copy.content, "Clone - walk");
  EXPECT_EQ(copy.seq, 1003);
  // The source is done with a completion time; the copy starts open and without one, but keeps the
  // tag and the date.
  EXPECT_FALSE(copy.done);
  EXPECT_EQ(copy.completedAt, std::nullopt);
  EXPECT_EQ(copy.tag, std::vector<std::string>{"outside"});
  EXPECT_EQ(copy.date, source.date);
  EXPECT_EQ(stored(second).content, "Clone - Clone - walk");
  EXPECT_EQ(stored(second).seq, 1006);
  EXPECT_EQ(taskRow(second).seq, 1006);
}

TEST_F(TaskOperationsTest, CopyingAnUnknownOrPotentialUuidFailsWithTaskNotFound) {
  // copyTask looks among real tasks only, so the uuid of an existing potential task fails just
  // like a random one.
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential");
  for (const UuidBytes& uuid : {UuidBytes::random(), pTask}) {
    try {
      ops.copyTask(uuid);
      // Reached only if copyTask returned normally. Without this line a call that doesn't throw
      // would pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
      // addresses.
      EXPECT_STREQ(e.what(), "Task not found");
    }
  }
  EXPECT_EQ(base.count("independent_tasks"), 0);
}

TEST_F(TaskOperationsTest, ACopyWhoseAccountIsGoneIsNotStoredAtAll) {
  Task task = reminded("orphan");
  task.link.progressId = UuidBytes::random();
  const UuidBytes uuid = add(task);
  EXPECT_THROW(ops.copyTask(uuid), model::StateError);
  // The one row in each table belongs to the source. The failed copy must leave neither a task nor
  // an order row behind.
  EXPECT_EQ(base.count("independent_tasks"), 1);
  EXPECT_EQ(base.count("global_orders"), 1);
  EXPECT_TRUE(reminders.calls().empty());
}

TEST_F(TaskOperationsTest, ACopyDraftStoresTheEditorsCloneUnderANewUuid) {
  const UuidBytes account = addAccount("reading");
  Task source = reminded("walk", 1000);
  source.link.progressId = account;
  source.notificationId = test::kStoredReminderId;
  const UuidBytes uuid = add(source);
  // The clone is made from the stored task, as read back. The result below has the prefix once and
  // the key moved by 3 once, so taskForCopy and copyTaskDraft together must apply each of them a
  // single time.
  const Task clone = taskForCopy(stored(uuid));

  // Both halves of the draft are equal. saveTaskDraft would skip such a draft as unchanged, but
  // copying stores it all the same.
  const UuidBytes copyUuid = ops.copyTaskDraft(TaskDraft{clone, clone});

  EXPECT_NE(copyUuid, uuid);
  EXPECT_EQ(stored(copyUuid).content, "Clone - walk");
  EXPECT_EQ(stored(copyUuid).seq, 1003);
  EXPECT_EQ(taskRow(copyUuid).notificationId, 1001);
  // The task is live and linked, so a copy made from a draft is logged like one from copyTask: 0
  // ms without a time taken, and one time.
  EXPECT_EQ(allLogs(), (std::vector<LogEntry>{{account, "taskCopied", 0, 1}}));
}

TEST_F(TaskOperationsTest, APotentialTaskDraftCannotBeCopied) {
  const UuidBytes plan = base.insertPlan();
  const PTask pTask = pTaskOf(addPTask(plan, "potential"));
  // Read after the setup, so a difference could come only from the refused copy.
  const std::int64_t before = base.totalChanges();
  try {
    ops.copyTaskDraft(PTaskDraft{pTask, pTaskForCopy(pTask)});
    ADD_FAILURE() << "no failure";
  } catch (const model::UnsupportedOperation& e) {
    EXPECT_STREQ(e.what(), "PTask draft not supported");
  }
  EXPECT_EQ(base.totalChanges(), before);
}

// ---- Saving an edit --------------------------------------------------------------------------

struct LinkEditCase {
  // The cases are built before any database exists, so they refer to accounts by letter; the test
  // body maps the letters to the uuids it gets from addAccount.
  const char* name;
  // The account names ("A", "B", or "" for none) and the time taken in minutes (-1 for no style).
  std::string before;
  int beforeMinutes;
  std::string after;
  int afterMinutes;
  bool deleted = false;
  // Expected entries, oldest first: account letter, reason, milliseconds, times.
  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> entries;
};

std::ostream& operator<<(std::ostream& out, const LinkEditCase& value) {
  return out << value.name;
}

class ProgressEntriesOfAnEdit : public TaskOperationsTest,
                                public testing::WithParamInterface<LinkEditCase> {};

TEST_P(ProgressEntriesOfAnEdit, FollowTheAccountAndTheTimeTaken) {
  const LinkEditCase& c = GetParam();
  const std::map<std::string, UuidBytes> accounts = {{"A", addAccount("A")},
                                                     {"B", addAccount("B")}};
  // Used for both the stored and the edited version, so that the two differ only in what the case
  // describes. A negative number of minutes removes the style altogether, which is not the same as
  // a style with 0 minutes.
  const auto shaped = [&](Task task, const std::string& account, int minutesTaken) {
    task.link.progressId =
        account.empty() ? std::nullopt : std::optional<UuidBytes>(accounts.at(account));
    task.style = minutesTaken < 0 ? std::nullopt
                                  : std::optional<model::StyleModel>(
                                        model::StyleModel{.timeTaken = minutes(minutesTaken)});
    return task;
  };
  Task original = plain("read");
  original.deleted = c.deleted;
  const UuidBytes uuid = add(shaped(original, c.before, c.beforeMinutes));
  // Read back from the database so that the draft starts from what is really stored, including the
  // uuid that the save needs.
  const Task loaded = stored(uuid);
  Task edited = shaped(loaded, c.after, c.afterMinutes);
  // Changed in every case, since a draft without differences isn't saved. Otherwise the case with
  // the same time taken would log nothing merely because the save was skipped.
  edited.content = "read more";

  ops.saveTaskDraft(TaskDraft{loaded, edited});

  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> entries;
  for (const LogEntry& entry : allLogs()) {
    // Only two accounts exist in this test, so an entry that isn't for A is taken as B.
    const std::string name = entry.account == accounts.at("A") ? "A" : "B";
    entries.emplace_back(name, entry.reason, entry.durationMs, entry.times);
  }
  EXPECT_EQ(entries, c.entries);
  EXPECT_EQ(stored(uuid).content, "read more");
}

using test::kMinuteMs;

// Moving from A to B takes 1,200,000 ms off A and adds it to B, one time each, in that order.
// Linking adds the whole new time (45 minutes, not the 25 by which it grew). Staying on A logs
// only the difference, 50 - 20 = 30 minutes, with 0 times because the task was already counted. A
// trashed task isn't counted, so editing it logs nothing even when account and time both change.
INSTANTIATE_TEST_SUITE_P(
    TaskOperations, ProgressEntriesOfAnEdit,
    testing::Values(LinkEditCase{.name = "moving to another account unlinks first then links",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "B",
                                 .afterMinutes = 20,
                                 .entries = {{"A", "taskUnlink", -20 * kMinuteMs, -1},
                                             {"B", "taskLink", 20 * kMinuteMs, 1}}},
                    LinkEditCase{.name = "moving to no account only unlinks",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "",
                                 .afterMinutes = 20,
                                 .entries = {{"A", "taskUnlink", -20 * kMinuteMs, -1}}},
                    LinkEditCase{.name = "linking an account adds the new time taken",
                                 .before = "",
                                 .beforeMinutes = 20,
                                 .after = "A",
                                 .afterMinutes = 45,
                                 .entries = {{"A", "taskLink", 45 * kMinuteMs, 1}}},
                    LinkEditCase{.name = "a longer time taken logs the difference",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "A",
                                 .afterMinutes = 50,
                                 .entries = {{"A", "taskDurationChanged", 30 * kMinuteMs, 0}}},
                    LinkEditCase{.name = "removing the time taken counts it as zero",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "A",
                                 .afterMinutes = -1,
                                 .entries = {{"A", "taskDurationChanged", -20 * kMinuteMs, 0}}},
                    LinkEditCase{.name = "the same time taken logs nothing",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "A",
                                 .afterMinutes = 20,
                                 .entries = {}},
                    LinkEditCase{.name = "an edit in the trash changes no account",
                                 .before = "A",
                                 .beforeMinutes = 20,
                                 .after = "B",
                                 .afterMinutes = 50,
                                 .deleted = true,
                                 .entries = {}}),
    [](const testing::TestParamInfo<LinkEditCase>& param) {
      return test::caseName(param.param.name);
    });

TEST_F(TaskOperationsTest, AnEditThatMovesTheDayMovesTheSubTasksAndKeepsTheirCompletionTime) {
  const UuidBytes parent = add(plain("parent"));
  Task doneSub = sub("done sub", parent);
  doneSub.done = true;
  doneSub.completedAt = DateTime::local(2025, 3, 10, 9);
  const UuidBytes first = add(doneSub);
  const UuidBytes second = add(sub("open sub", parent));

  const Task loaded = stored(parent);
  Task moved = loaded;
  moved.date = DateTime::local(2025, 4, 2);
  // Both sub-tasks take over the parent's new day. The one already done keeps its completion time
  // of 10 March, so the cascade must write the date without touching that field.
  ops.saveTaskDraft(TaskDraft{loaded, moved});
  EXPECT_EQ(taskRow(first).localDate, "2025-04-02");
  EXPECT_EQ(taskRow(second).localDate, "2025-04-02");
  EXPECT_EQ(stored(first).completedAt, DateTime::local(2025, 3, 10, 9));

  // Starts from a new read, because the first save changed the row. This edit removes the date and
  // ticks the task at once, and both changes have to reach the sub-tasks.
  Task finished = stored(parent);
  finished.date = std::nullopt;
  finished.done = true;
  ops.saveTaskDraft(TaskDraft{stored(parent), finished});
  EXPECT_EQ(stored(first).date, std::nullopt);
  EXPECT_EQ(stored(second).date, std::nullopt);
  EXPECT_TRUE(stored(second).done);
  // This differs from setTaskDone, which stamps the current time on the open sub-tasks it closes.
  // After a save, a sub-task can be done and have no completion time.
  EXPECT_EQ(stored(second).completedAt, std::nullopt) << "the save leaves completion times";
}

TEST_F(TaskOperationsTest, AnEditThatKeepsDayDoneAndDeletedLeavesTheSubTasksUntouched) {
  const UuidBytes parent = add(plain("parent"));
  const UuidBytes child = add(sub("child", parent));
  const std::int64_t childUpdated = taskRow(child).updatedAt;
  // Moves the clock on by five seconds, so that a rewritten child would get a different updatedAt.
  // With the clock standing still, an unneeded write would leave the same time and go unseen.
  base.clock.clock().advanceMillis(5000);
  const Task loaded = stored(parent);
  Task edited = loaded;
  edited.content = "renamed";
  ops.saveTaskDraft(TaskDraft{loaded, edited});
  EXPECT_EQ(stored(parent).content, "renamed");
  EXPECT_EQ(taskRow(child).updatedAt, childUpdated);
}

TEST_F(TaskOperationsTest, AnUnchangedOrSelfParentedDraftIsNotSaved) {
  const UuidBytes uuid = add(plain("same"));
  const Task loaded = stored(uuid);
  Task selfParent = loaded;
  // The text differs too, so the draft can't be skipped as unchanged; its parent link to itself is
  // the sole reason left for not saving it.
  selfParent.content = "loop";
  selfParent.link.parentId = uuid;
  const UuidBytes plan = base.insertPlan();
  const PTask pLoaded = pTaskOf(addPTask(plan, "potential"));
  PTask pSelfParent = pLoaded;
  pSelfParent.content = "loop";
  pSelfParent.link = model::LinkModel{.parentId = pLoaded.uuid};

  // One count covers all four saves. They are skipped without an exception, so a caller gets no
  // sign that a self-parented draft was dropped.
  const std::int64_t before = base.totalChanges();
  ops.saveTaskDraft(TaskDraft{loaded, loaded});
  ops.saveTaskDraft(TaskDraft{loaded, selfParent});
  ops.saveTaskDraft(PTaskDraft{pLoaded, pLoaded});
  ops.saveTaskDraft(PTaskDraft{pLoaded, pSelfParent});
  EXPECT_EQ(base.totalChanges(), before);
}

TEST_F(TaskOperationsTest, ASavedPotentialTaskIsMarkedChangedAndWritesNothingElse) {
  const UuidBytes plan = base.insertPlan();
  const PTask loaded = pTaskOf(addPTask(plan, "potential"));
  PTask edited = loaded;
  edited.content = "edited";
  ops.saveTaskDraft(PTaskDraft{loaded, edited});
  EXPECT_EQ(base.pTaskRow(*loaded.uuid).content, "edited");
  // Potential tasks record a local change in this flag, whereas real tasks use syncStatus.
  EXPECT_TRUE(base.pTaskRow(*loaded.uuid).changed);
  EXPECT_TRUE(reminders.calls().empty());
}

TEST_F(TaskOperationsTest, ADraftWithoutUuidFailsAndLeavesNoProgressEntry) {
  const UuidBytes account = addAccount("A");
  // Never added to the database, so it has no uuid.
  Task loaded = plain("new");
  Task edited = loaded;
  // Linking an account gives the save a reason to write a taskLink entry. The missing uuid must
  // then leave neither that entry nor a change in the account's totals.
  edited.link.progressId = account;
  try {
    ops.saveTaskDraft(TaskDraft{loaded, edited});
    ADD_FAILURE() << "no failure";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Task id cannot be null when updating");
  }
  EXPECT_TRUE(allLogs().empty());
  EXPECT_EQ(data::TaskProgressDao(db).getSituation(account)->times, 0);
}

TEST_F(TaskOperationsTest, AnEditOntoAGoneAccountKeepsTheRowAndTheOldAccountsTotals) {
  const UuidBytes account = addAccount("A");
  Task task = plain("read");
  task.link.progressId = account;
  const UuidBytes uuid = add(task);
  const Task loaded = stored(uuid);
  Task edited = loaded;
  // A move between accounts unlinks the old one before linking the new one, and here the link
  // fails because the account doesn't exist. The whole save has to be undone, the unlink included:
  // the totals of A stay at 0 rather than -1, and the row keeps its text.
  edited.link.progressId = UuidBytes::random();
  edited.content = "changed";
  EXPECT_THROW(ops.saveTaskDraft(TaskDraft{loaded, edited}), model::StateError);
  EXPECT_EQ(stored(uuid).content, "read");
  EXPECT_TRUE(allLogs().empty());
  EXPECT_EQ(data::TaskProgressDao(db).getSituation(account)->times, 0);
}

// loadedDone and loadedReminder describe the task as stored, edit changes a copy of it, and calls
// lists what the reminder service must be asked, in order.
struct EditReminderCase {
  const char* name;
  bool loadedDone = false;
  bool loadedReminder = true;
  std::function<void(Task&)> edit;
  std::vector<std::string> calls;
};

std::ostream& operator<<(std::ostream& out, const EditReminderCase& value) {
  return out << value.name;
}

class ReminderAfterEdit : public TaskOperationsTest,
                          public testing::WithParamInterface<EditReminderCase> {};

// The rules apply in a fixed order. A task that is done after the edit has its reminder cancelled
// whatever else changed. Next comes the reminder flag, off or switched. The date and start time
// matter only for an open task whose flag was on and stays on.
TEST_P(ReminderAfterEdit, IsDecidedByDoneThenTheReminderFlagThenTheTime) {
  const EditReminderCase& c = GetParam();
  Task task = reminded("call mum");
  task.done = c.loadedDone;
  // Dereferencing is possible because reminded() supplies a style.
  task.style->reminder = c.loadedReminder;
  task.notificationId = test::kStoredReminderId;
  const UuidBytes uuid = add(task);
  const Task loaded = stored(uuid);
  Task edited = loaded;
  c.edit(edited);

  ops.saveTaskDraft(TaskDraft{loaded, edited});

  EXPECT_EQ(reminders.calls(), c.calls);
}

// Moving a reminder means cancelling 7 and then scheduling again, for a new start time as well as
// a new date. With the flag off before and after, nothing is asked although an id is stored. The
// last case changes the date of a done task: it gets the cancel but not the schedule that an open
// task would get.
INSTANTIATE_TEST_SUITE_P(
    TaskOperations, ReminderAfterEdit,
    testing::Values(
        EditReminderCase{.name = "completing cancels",
                         .edit = [](Task& task) { task.done = true; },
                         .calls = {"cancel 7"}},
        EditReminderCase{.name = "reopening schedules",
                         .loadedDone = true,
                         .edit = [](Task& task) { task.done = false; },
                         .calls = {"schedule call mum"}},
        EditReminderCase{.name = "off before and after does nothing",
                         .loadedReminder = false,
                         .edit = [](Task& task) { task.startTime = test::TaskDatabase::at(11); },
                         .calls = {}},
        EditReminderCase{.name = "turning it off cancels",
                         .edit = [](Task& task) { task.style->reminder = false; },
                         .calls = {"cancel 7"}},
        EditReminderCase{.name = "turning it on schedules",
                         .loadedReminder = false,
                         .edit = [](Task& task) { task.style->reminder = true; },
                         .calls = {"schedule call mum"}},
        EditReminderCase{.name = "a new start time moves it",
                         .edit = [](Task& task) { task.startTime = test::TaskDatabase::at(11); },
                         .calls = {"cancel 7", "schedule call mum"}},
        EditReminderCase{.name = "a new date moves it",
                         .edit = [](Task& task) { task.date = DateTime::local(2025, 3, 21); },
                         .calls = {"cancel 7", "schedule call mum"}},
        EditReminderCase{.name = "another text keeps it",
                         .edit = [](Task& task) { task.content = "call dad"; },
                         .calls = {}},
        EditReminderCase{.name = "a done task moved to another day is not woken",
                         .loadedDone = true,
                         .edit = [](Task& task) { task.date = DateTime::local(2025, 3, 21); },
                         .calls = {"cancel 7"}}),
    [](const testing::TestParamInfo<EditReminderCase>& param) {
      return test::caseName(param.param.name);
    });

// ---- Converting a potential task -------------------------------------------------------------

TEST_F(TaskOperationsTest, AConvertedPotentialTaskBecomesARealTaskWithThePlansSettings) {
  // Account, time zone, style and tag are set on the plan and not on the potential task, so
  // finding them on the new task shows that the conversion takes them from the plan.
  const UuidBytes account = addAccount("A");
  model::Plan plan;
  plan.uuid = base.insertPlan("stretch");
  plan.timezone = "Asia/Shanghai";
  plan.link.progressId = account;
  plan.model.style = model::StyleModel{.timeTaken = minutes(10), .reminder = true};
  plan.model.tag = {"body"};
  const UuidBytes pParent = addPTask(plan.uuid, "stretch", std::nullopt, test::TaskDatabase::at(7));
  const UuidBytes pChild = addPTask(plan.uuid, "neck", pParent);
  // The edited text is never saved to the potential task's row. The new task must take its content
  // from the object passed in and not from a second read.
  PTask edited = pTaskOf(pParent);
  edited.content = "stretch well";

  const UuidBytes uuid = ops.convertPTaskToTask(edited, plan);

  // The original and its sub-item go to the trash instead of being purged, so the rows are still
  // there to be read.
  EXPECT_TRUE(base.pTaskRow(pParent).deleted);
  EXPECT_TRUE(base.pTaskRow(pChild).deleted);
  EXPECT_TRUE(base.pTaskRow(pChild).changed);
  const Task task = stored(uuid);
  EXPECT_EQ(task.content, "stretch well");
  EXPECT_EQ(task.planPk, plan.uuid);
  EXPECT_EQ(task.link.progressId, account);
  EXPECT_EQ(task.link.parentId, std::nullopt);
  EXPECT_EQ(task.timezone, "Asia/Shanghai");
  EXPECT_EQ(task.tag, std::vector<std::string>{"body"});
  EXPECT_EQ(orderRows(uuid), 1);
  ASSERT_EQ(reminders.scheduled.size(), 1u);
  EXPECT_EQ(reminders.scheduled.front().uuid, uuid);
  EXPECT_EQ(taskRow(uuid).notificationId, 1001);
  // The new task is linked to an account, yet converting adds nothing to its progress, in contrast
  // to copying a linked task.
  EXPECT_TRUE(allLogs().empty());
}

TEST_F(TaskOperationsTest, AReminderThatCannotBeSetKeepsTheCommittedConversion) {
  const UuidBytes plan = base.insertPlan();
  const UuidBytes pTask = addPTask(plan, "potential", std::nullopt, test::TaskDatabase::at(9));
  // Makes the reminder service throw. The start time and the plan's reminder flag are both set, so
  // that the conversion does try to schedule.
  reminders.fail = true;
  model::Plan planValue;
  planValue.uuid = plan;
  planValue.model.style = model::StyleModel{.reminder = true};
  // The reminder is set after the conversion has been committed. The exception still reaches the
  // caller, who must not read it as a sign that nothing happened: the potential task is in the
  // trash and the real task is stored.
  EXPECT_THROW(ops.convertPTaskToTask(pTaskOf(pTask), planValue), std::runtime_error);
  EXPECT_TRUE(base.pTaskRow(pTask).deleted);
  EXPECT_EQ(base.count("independent_tasks"), 1);
}

}  // namespace
}  // namespace qm::engine
