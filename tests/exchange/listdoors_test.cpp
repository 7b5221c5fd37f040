/*
 * Checks the bound of 2,000 tasks on one list, either a day or the tasks without a date, against
 * the actions that bring tasks onto it. A table of doors gives each action a preparing step that
 * stores what it needs and returns a closure. The parameterised tests run that step first, then
 * fill the list, and only then call the closure, so the preparation still finds room. One test
 * fills to the bound and expects a refusal that leaves the stored rows as they were; the other
 * leaves exactly the room needed. Separate tests cover tasks already on the list and the wording
 * of the error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/bulktaskactions.h"
#include "engine/listroom.h"
#include "engine/newtaskentry.h"
#include "engine/planoperations.h"
#include "engine/plantasks.h"
#include "engine/taskoperations.h"
#include "exchange/taskimport.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "services/applocalizations.h"
#include "tests/support/engine/daylistfixture.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Task;
using model::UuidBytes;

// Gives the same id for any task and ignores cancels, so the actions get a scheduler they can call
// without a real reminder being set.
class NoReminders final : public ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const Task&) override { return 1; }
  void cancelReminder(std::int64_t) override {}
};

// Now is Monday 14 December 2026, 09:00 in Shanghai, the settings' zone. The lists are today and
// the tasks without a date; the tasks that move onto one come from 20 December.
class ListRoomTest : public test::DayListFixture {
 public:
  // Handed to the actions and to the list queries alike, so that both decide by the same zone
  // which day a task belongs to.
  const std::optional<std::string> zone = std::string("Asia/Shanghai");
  NoReminders reminders;

  // The doors are lambdas outside the fixture that hold only a ListRoomTest reference, so these
  // public forwards give them the database and the base fixture's helpers.
  data::AppDatabase& database() { return db; }
  UuidBytes plan(const std::string& desc) { return addPlan(desc); }
  UuidBytes preview(const UuidBytes& planId, int day) { return addPTask(planId, "Read", day, 512); }

  // Six days after kToday, so a task stored here counts on neither list under test until an action
  // moves it.
  static DateTime elsewhere() { return DateTime::local(2026, 12, 20); }

  // Inserts through the DAO instead of the actions under test. A deleted task keeps its date but
  // does not count on that date's list, which is what the two trash doors build on.
  UuidBytes stored(const std::optional<DateTime>& date, bool deleted = false,
                   const std::optional<UuidBytes>& parent = std::nullopt) {
    Task task;
    task.content = "Moving";
    task.date = date;
    task.deleted = deleted;
    task.seq = 1 << 20;
    task.link.parentId = parent;
    return data::IndependentTasksDao(db).insertTask(task);
  }
  // Dereferences the result unchecked, so the uuid must belong to a stored task.
  Task read(const UuidBytes& uuid) { return *data::IndependentTasksDao(db).getTask(uuid); }

  // Tops the list up to `count` tasks that are not deleted.
  void fill(const std::optional<DateTime>& date, std::size_t count) {
    // Counts what the door's preparation already put on the list. With a copy's source held,
    // filling to 2,000 adds 1,999 tasks; with a deleted source it adds the full 2,000. If the list
    // already holds `count` or more, nothing is added.
    const std::size_t held = data::GlobalOrdersDao(db).listSize(date, zone);
    std::vector<Task> batch;
    for (std::size_t i = held; i < count; ++i) {
      Task task;
      task.content = "Stored " + std::to_string(i);
      task.date = date;
      // Positions are 1,024 apart and go on from the number held: with one task held, the first
      // new one gets 2 * 1024 = 2048.
      task.seq = static_cast<std::int64_t>(i + 1) * 1024;
      batch.push_back(task);
    }
    data::IndependentTasksDao(db).insertTasks(batch);
  }

  // Every row a door may write, as stored.
  std::string snapshot() {
    // Joins the rows into one text, so a single comparison finds a changed, added or removed row.
    // The order by rowid keeps the texts of two untouched states equal, and updated_at also shows
    // a write that altered nothing else. Progress logs are only counted.
    std::string rows;
    for (const char* sql :
         {"SELECT uuid, local_date, start_at_utc, time_type, deleted, content, updated_at FROM "
          "independent_tasks ORDER BY rowid",
          "SELECT uuid, deleted, changed FROM potential_tasks ORDER BY rowid",
          "SELECT entity_uuid, seq FROM global_orders ORDER BY rowid",
          "SELECT count(*) FROM task_progress_logs"}) {
      for (const data::Row& row : db.query(sql)) {
        for (const data::SqlValue& value : row.values()) {
          rows += value.toString() + " ";
        }
        rows += "\n";
      }
    }
    return rows;
  }
};

// A door: made ready against the list (`target`: a day, none for the tasks without a date), it
// gives the action that puts tasks there.
struct Door {
  // Becomes part of the generated test name, so it must be unique in the table and hold only
  // characters GoogleTest accepts there, such as letters and digits.
  const char* name;
  // Works in two stages: the call itself stores the source rows, and the function it returns
  // performs only the action. That function keeps a reference to the fixture, so it must run
  // within the same test.
  std::function<std::function<void()>(ListRoomTest&, const std::optional<DateTime>& target)> ready;
  // How many tasks the action brings onto the list.
  std::size_t arriving = 1;
  // Set for doors that cannot aim at the undated list: one reads the day out of the target, the
  // other ignores the target and works on today.
  bool datedOnly = false;
};

struct DoorOnList {
  Door door;
  bool dated;
  // GoogleTest finds this by argument-dependent lookup and prints its text for a failing case in
  // place of the raw bytes of the struct.
  friend void PrintTo(const DoorOnList& c, std::ostream* out) {
    *out << c.door.name << (c.dated ? " on a day" : " without a date");
  }
};

// Must be the same day as the fixture's clock, because the door that makes today's task from a
// plan is not told the target.
const std::optional<DateTime> kToday = DateTime::local(2026, 12, 14);

std::vector<DoorOnList> doorsOnLists();

class ListDoor : public ListRoomTest, public testing::WithParamInterface<DoorOnList> {
 protected:
  std::optional<DateTime> target() const { return GetParam().dated ? kToday : std::nullopt; }
};

// Writes the refusal out in full instead of taking it from ListFullError, so a change of wording
// shows up. The 2,000 held is fixed, so this fits only a list filled exactly to the bound. The
// arriving count gets no thousands separator, which is enough for the 1 or 2 used here.
std::string expectedRefusal(const std::optional<DateTime>& list, std::size_t arriving) {
  const std::string more = std::to_string(arriving) + " more cannot go there. ";
  return list
             ? model::dateKey(*list) + " holds 2,000 tasks and a day takes at most 2,000: " + more +
                   "Delete or move some of its tasks first, or choose another day."
             : "The list of tasks without a date holds 2,000 tasks and takes at most 2,000: " +
                   more + "Delete some of them or give them a date first.";
}

TEST_P(ListDoor, AtTheBoundRefusesWithTheListsCountsAndStoresNothing) {
  const Door& door = GetParam().door;
  // Must come before the fill: the preparation may put a task on the list itself, and fill then
  // tops up only the rest.
  const std::function<void()> enter = door.ready(*this, target());
  fill(target(), model::kMaxTasksPerDay);
  // Taken after the preparation and the fill, so a difference later can only come from the action.
  const std::string before = snapshot();
  try {
    enter();
    // Records the failure without leaving the test, so the comparison of the snapshots below still
    // runs.
    ADD_FAILURE() << "the door let the task in";
  } catch (const ListFullError& e) {
    // Compares only whether there is a day at all; which day it is shows in the message.
    EXPECT_EQ(e.day().has_value(), target().has_value());
    EXPECT_EQ(e.held(), model::kMaxTasksPerDay);
    EXPECT_EQ(e.arriving(), door.arriving);
    EXPECT_EQ(e.what(), expectedRefusal(target(), door.arriving));
  } catch (const std::runtime_error& e) {
    // The import answers its page with the message instead.
    EXPECT_EQ(e.what(), expectedRefusal(target(), door.arriving));
  }
  EXPECT_EQ(snapshot(), before) << "nothing is stored";
}

TEST_P(ListDoor, BelowTheBoundTheTasksArriveAndAreListed) {
  const Door& door = GetParam().door;
  const std::function<void()> enter = door.ready(*this, target());
  // Leaves exactly the room needed: a door bringing two tasks finds 1,998 on the list and must end
  // at 2,000, so a check that is off by one would refuse here.
  fill(target(), model::kMaxTasksPerDay - door.arriving);
  data::GlobalOrdersDao orders(db);
  // Confirms the starting count, so the full list at the end is known to come from the action and
  // not from the fill.
  ASSERT_EQ(orders.loadTasksOfDate(target(), zone).size(), model::kMaxTasksPerDay - door.arriving);
  enter();
  // The count and the listing are separate queries. Both must give 2,000, or tasks would count
  // against the bound without being shown.
  EXPECT_EQ(orders.listSize(target(), zone), model::kMaxTasksPerDay);
  EXPECT_EQ(orders.loadTasksOfDate(target(), zone).size(), model::kMaxTasksPerDay)
      << "every task on the list is listed";
}

std::vector<DoorOnList> doorsOnLists() {
  using Target = const std::optional<DateTime>&;
  const std::vector<Door> doors = {
      {"TheAddTaskBar",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         // Copies the list by value, since the target passed in is a temporary that is gone by the
         // time the action runs.
         return [&t, list] {
           model::TempItemState entry;
           entry.content = "New";
           // The entry carries no date of its own, so the list passed to the call has to supply
           // it.
           entry.selectedDate = model::emptyDate();
           const NewTaskOutcome outcome =
               createTaskFromNewItem(t.database(), t.reminders, entry, list, t.zone);
           // This action returns its failure instead of throwing it. Rethrowing lets the test
           // catch the same error type as from the other doors.
           if (outcome.error) {
             std::rethrow_exception(outcome.error);
           }
         };
       }},
      {"ACopy",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         // The source lies on the target list itself and counts as one of the 2,000, while the
         // copy is the one arriving.
         const UuidBytes source = t.stored(list);
         return
             [&t, source] { TaskOperations(t.database(), t.reminders, t.zone).copyTask(source); };
       }},
      {"ACopyFromTheEditor",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const Task source = t.read(t.stored(list));
         return [&t, source] {
           TaskOperations(t.database(), t.reminders, t.zone)
               .copyTaskDraft(TaskDraft{.loaded = source, .edited = taskForCopy(source)});
         };
       }},
      {"AChangeOfTheDateInTheEditor",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         // The task starts on another day and the draft differs from the loaded task in its date
         // alone, so the date change is what brings it onto the list.
         const Task source = t.read(t.stored(ListRoomTest::elsewhere()));
         Task edited = source;
         edited.date = list;
         return [&t, source, edited] {
           TaskOperations(t.database(), t.reminders, t.zone)
               .saveTaskDraft(TaskDraft{.loaded = source, .edited = edited});
         };
       }},
      {"AChangeOfTheDateThatTakesASubTaskAlong",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const Task parent = t.read(t.stored(ListRoomTest::elsewhere()));
         // The draft names only the parent, but this child follows it to the new date. The door
         // therefore counts two arriving, and a list with room for one must refuse both.
         t.stored(ListRoomTest::elsewhere(), false, parent.uuid);
         Task edited = parent;
         edited.date = list;
         return [&t, parent, edited] {
           TaskOperations(t.database(), t.reminders, t.zone)
               .saveTaskDraft(TaskDraft{.loaded = parent, .edited = edited});
         };
       },
       2},
      {"AnEditThatTakesItOutOfTheTrash",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const Task source = t.read(t.stored(list, true));
         Task edited = source;
         // The date is already the list's, so clearing this flag alone makes the task count there.
         edited.deleted = false;
         return [&t, source, edited] {
           TaskOperations(t.database(), t.reminders, t.zone)
               .saveTaskDraft(TaskDraft{.loaded = source, .edited = edited});
         };
       }},
      {"ARestoreFromTheTrash",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const UuidBytes source = t.stored(list, true);
         return [&t, source] {
           TaskOperations(t.database(), t.reminders, t.zone)
               .restoreTask(model::TaskType::task, source);
         };
       }},
      {"AMoveOfTheSelection",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const UuidBytes first = t.stored(ListRoomTest::elsewhere());
         const UuidBytes second = t.stored(ListRoomTest::elsewhere());
         return [&t, list, first, second] {
           // Names the first task twice on purpose: a duplicate must count once, so three entries
           // bring two tasks.
           BulkTaskActions(t.database(), t.reminders)
               .moveTasksToDate({first, second, first}, list, t.zone);
         };
       },
       2},
      {"ATaskImport",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         return [&t, list] {
           const std::optional<std::string> message =
               exchange::importTasksFromText(t.database(), services::lookupAppLocalizations("en"),
                                             &t.reminders, "Imported\nAnother", list, t.zone);
           // The import gives back a message on failure and nothing on success. Throwing the
           // message sends it to the test's second handler.
           if (message) {
             throw std::runtime_error(*message);
           }
         };
       },
       2},
      {"TodaysTaskFromAPlan",
       [](ListRoomTest& t, Target) -> std::function<void()> {
         const model::Plan plan =
             *data::PlanInfosDao(t.database()).getPlanByUuid(t.plan("Stretch"));
         // The target is not used: the action places the task on the current day, which for this
         // door's cases is the target as well.
         return [&t, plan] { createTodayTaskFromPlan(t.database(), t.reminders, plan, t.zone); };
       },
       1, true},
      {"APreviewMadeReal",
       [](ListRoomTest& t, Target list) -> std::function<void()> {
         const UuidBytes planId = t.plan("Read");
         const model::Plan plan = *data::PlanInfosDao(t.database()).getPlanByUuid(planId);
         // Reads the day of the month from the target, which must therefore be set. The preview
         // exists before the list is filled but is not among the tasks counted there; only making
         // it real adds one.
         const UuidBytes preview = t.preview(planId, list->day());
         const model::PTask pTask =
             *data::PotentialTasksDao(t.database()).getPotentialTask(preview);
         return [&t, pTask, plan] {
           TaskOperations(t.database(), t.reminders, t.zone).convertPTaskToTask(pTask, plan);
         };
       },
       1, true},
  };
  std::vector<DoorOnList> cases;
  // Each door is tried on a day and, unless it is dated only, on the undated list as well: eleven
  // doors, two of them dated only, give 11 + 9 = 20 cases.
  for (const Door& door : doors) {
    cases.push_back({door, true});
    if (!door.datedOnly) {
      cases.push_back({door, false});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Doors, ListDoor, testing::ValuesIn(doorsOnLists()),
                         [](const testing::TestParamInfo<DoorOnList>& shown) {
                           // The suffix keeps the two cases of one door apart, as in ACopyOnADay
                           // and ACopyWithoutADate.
                           return std::string(shown.param.door.name) +
                                  (shown.param.dated ? "OnADay" : "WithoutADate");
                         });

// A task already on the list does not arrive there again: an edit of a task on a full day, or a
// move of it onto its own day, is no refusal. A list stored beyond the bound refuses any more.
TEST_F(ListRoomTest, TasksAlreadyOnTheListDoNotArriveAndAListBeyondTheBoundTakesNoMore) {
  // Stored before the fill, so it is one of the 2,000 and the day is exactly full.
  const UuidBytes own = stored(kToday);
  fill(kToday, model::kMaxTasksPerDay);
  Task loaded = read(own);
  Task edited = loaded;
  edited.content = "Renamed";
  TaskOperations operations(db, reminders, zone);
  // Were the task counted as arriving on its own day, this would make 2,001 and throw, which would
  // fail the test.
  operations.saveTaskDraft(TaskDraft{.loaded = loaded, .edited = edited});
  EXPECT_EQ(read(own).content, "Renamed");
  BulkTaskActions(db, reminders).moveTasksToDate({own}, kToday, zone);

  // Another program stored more: one more is still refused, with the count as stored.
  std::vector<Task> beyond(5, Task{});
  for (Task& task : beyond) {
    task.date = kToday;
  }
  // The DAO does not apply the bound, so the day now holds 2,005 tasks.
  data::IndependentTasksDao(db).insertTasks(beyond);
  const UuidBytes outside = stored(elsewhere());
  try {
    BulkTaskActions(db, reminders).moveTasksToDate({outside}, kToday, zone);
    ADD_FAILURE() << "the move was let in";
  } catch (const ListFullError& e) {
    // The error reports the real count of 2,005, not one cut down to the bound.
    EXPECT_EQ(e.held(), model::kMaxTasksPerDay + 5);
  }
  EXPECT_EQ(read(outside).date, elsewhere());
}

TEST(ListFullErrorTest, NamesTheListAndTheCountsInBothLanguages) {
  // The cases cover both kinds of list, partly filled and empty. An empty list has a wording of
  // its own, a single task takes the singular in English, and numbers from 1,000 up get a
  // separator.
  const struct {
    ListFullError error;
    const char* english;
    const char* chinese;
  } cases[] = {
      {ListFullError(DateTime::local(2026, 12, 15), 1'990, 20),
       "2026-12-15 holds 1,990 tasks and a day takes at most 2,000: 20 more cannot go there. "
       "Delete or move some of its tasks first, or choose another day.",
       "2026-12-15 已有 1,990 条任务，一天最多 2,000 条：无法再放入 20 "
       "条。请先删除或移走其中一些任务，或换一天。"},
      {ListFullError(std::nullopt, 1, 2'505),
       "The list of tasks without a date holds 1 task and takes at most 2,000: 2,505 more cannot "
       "go there. Delete some of them or give them a date first.",
       "无日期的任务已有 1 条，最多 2,000 条：无法再放入 2,505 条。请先删除其中一些，或给它们设定"
       "日期。"},
      {ListFullError(std::nullopt, 0, 2'001),
       "The list of tasks without a date is empty, but it takes at most 2,000 tasks: 2,001 cannot "
       "go there at once.",
       "无日期的任务最多 2,000 条：无法一次放入 2,001 条。"},
      {ListFullError(DateTime::local(2026, 12, 15), 0, 2'001),
       "2026-12-15 is empty, but a day takes at most 2,000 tasks: 2,001 cannot go there at once.",
       "2026-12-15 还没有任务，但一天最多 2,000 条：无法一次放入 2,001 条。"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.error.what(), c.english);
    EXPECT_EQ(c.error.chinese(), c.chinese);
  }
}

}  // namespace
}  // namespace qm::engine
