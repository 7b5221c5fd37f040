/*
 * Checks how a plan becomes a task. taskFromPlan only builds the task from the plan, a moment and
 * a fallback zone, while createTodayTaskFromPlan also stores it among today's tasks and schedules
 * its reminder. The storing tests read the row back by the uuid in the outcome, so they see what
 * was written and not just what was returned. The last test covers summing the time that a list of
 * items took.
 */
#include "engine/plantasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "engine/daylist.h"
#include "engine/taskdrafts.h"
#include "engine/taskoperations.h"
#include "model/assign.h"
#include "model/jsonread.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/stylemodel.h"
#include "model/taskwrapper.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/engine/taskfixtures.h"

namespace qm::engine {
namespace {

using model::DateTime;
using namespace std::chrono_literals;

// The fixture's clock: 2025-03-14 12:00 UTC, 20:00 in Shanghai.
const std::optional<std::string> kShanghai = std::string("Asia/Shanghai");

// The sequence 4096 is a marker: a built task takes it over, while a task stored for today gets a
// key from its neighbours instead.
model::Plan planOf(model::PlanModel definition, std::optional<std::string> zone = std::nullopt) {
  model::Plan plan = model::Plan::create(std::move(definition), model::UuidBytes::random(), 4096);
  plan.timezone = std::move(zone);
  return plan;
}

model::PlanModel definition(model::Json desc, std::optional<std::string> at = std::nullopt) {
  model::PlanModel out = model::PlanModel::create(std::move(desc));
  out.at = std::move(at);
  return out;
}

TEST(TaskFromPlanTest, TakesThePlansTextStartZoneStyleAndTagsButNoLinks) {
  test::TaskDatabase base;
  model::PlanModel model = definition(model::Json("Stretch {{at}}"), "08:30");
  model.tag = {"health", "morning"};
  model::StyleModel style;
  style.timeTaken = 20min;
  model.style = style;
  model.assign = model::Assign{};
  model::Plan plan = planOf(model, "Europe/London");
  // Both links are set here so that finding them missing from the task proves they were left out,
  // not that there was nothing to copy.
  plan.link.progressId = model::UuidBytes::random();
  plan.link.parentId = model::UuidBytes::random();
  const DateTime now = DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 20);

  const model::Task task = taskFromPlan(plan, now, kShanghai);
  // The text as the plan has it: no template is rendered here.
  EXPECT_EQ(task.content, "Stretch {{at}}");
  // The date is the given moment unchanged, still in Shanghai, even though the start below is in
  // the plan's zone.
  EXPECT_EQ(task.date, now);
  ASSERT_TRUE(task.startTime);
  // "08:30" is read as London time because the plan's own zone goes before the given one. The
  // start may lie before now: it is 12:00 in London at that moment.
  EXPECT_EQ(*task.startTime, DateTime::zoned("Europe/London", 2025, 3, 14, 8, 30));
  EXPECT_EQ(task.timezone, "Europe/London");
  EXPECT_EQ(task.style, style);
  EXPECT_EQ(task.assign, model.assign);
  EXPECT_EQ(task.tag, model.tag);
  EXPECT_EQ(task.seq, 4096);
  EXPECT_EQ(task.planPk, plan.uuid);
  EXPECT_FALSE(task.link.progressId);
  EXPECT_FALSE(task.link.parentId);
  // The task has no key yet, since it has only been built and not stored.
  EXPECT_FALSE(task.uuid);
  EXPECT_FALSE(task.done);
  EXPECT_FALSE(task.deleted);
}

// One plan and the start and text expected from it. A start of nullopt means the task must have
// none.
struct StartCase {
  const char* name;
  model::PlanModel model;
  std::optional<std::string> planZone;
  std::optional<DateTime> start;
  std::string content;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskFromPlanStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(TaskFromPlanStartTest, FollowsTheAtTextAndTheDescription) {
  test::TaskDatabase base;
  const StartCase& c = GetParam();
  const model::Task task = taskFromPlan(
      planOf(c.model, c.planZone), DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 20), kShanghai);
  EXPECT_EQ(task.startTime, c.start);
  EXPECT_EQ(task.content, c.content);
}

// The index counts from 1, so 2 picks "Squats" and not "Plank".
model::PlanModel listed() {
  model::PlanModel out = definition(model::Json::array({"Push-ups", "Squats", "Plank"}), "07:00");
  out.index = 2;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskFromPlanStartTest,
    testing::Values(
        StartCase{"NoAtTextNoStart", definition(model::Json("Read")), std::nullopt, std::nullopt,
                  "Read"},
        StartCase{"AnUnreadableAtTextNoStart", definition(model::Json("Read"), "after_work"),
                  std::nullopt, std::nullopt, "Read"},
        StartCase{"WithoutPlanZoneTheGivenZone", definition(model::Json("Read"), "21:15"),
                  std::nullopt, DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 21, 15), "Read"},
        StartCase{"AnEmptyPlanZoneCountsAsNone", definition(model::Json("Read"), "21:15"),
                  std::string(), DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 21, 15), "Read"},
        StartCase{"AListGivesTheItemAtTheIndex", listed(), std::nullopt,
                  DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 7), "Squats"}),
    [](const testing::TestParamInfo<StartCase>& testCase) {
      // GoogleTest allows only letters, digits and underscores in these names, and they must be
      // unique, so the case names are written without spaces.
      return std::string(testCase.param.name);
    });

class TodayTaskFromPlanTest : public testing::Test {
 protected:
  // Writes straight through the DAO, so the sequence key is exactly the one given and the expected
  // position can be worked out by hand.
  void addToday(const char* content, std::int64_t seq, bool done) {
    model::Task task = createTask(test::march14, {.content = content, .seq = seq});
    task.done = done;
    data::IndependentTasksDao(base.db).insertTask(task);
  }
  // Reads the task back from the database by its key and gives nullopt if it is not there.
  std::optional<model::Task> stored(const model::UuidBytes& uuid) {
    return TaskOperations(base.db, reminders, std::nullopt).getTaskByUuid(uuid);
  }

  test::TaskDatabase base;
  test::FakeReminders reminders;
};

TEST_F(TodayTaskFromPlanTest, StoresTodaysTaskAtTheClockTimeInThePlansZone) {
  // The two keys bracket the expected place: the new task goes halfway between them, at (100 +
  // 1000) / 2 = 550.
  addToday("Done already", 100, true);
  addToday("Still open", 1000, false);
  const model::Plan plan =
      planOf(definition(model::Json("Water the plants"), "08:30"), "Asia/Tokyo");

  // Two zones play a part: the given one decides which day is today, the plan's one what 08:30
  // means. 08:30 has already passed at the fixture's time, and the task is still stored for today.
  const TodayTaskOutcome outcome = createTodayTaskFromPlan(base.db, reminders, plan, kShanghai);
  EXPECT_FALSE(outcome.reminderError);
  const std::optional<model::Task> task = stored(outcome.uuid);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->content, "Water the plants");
  EXPECT_EQ(task->planPk, plan.uuid);
  EXPECT_EQ(task->timezone, "Asia/Tokyo");
  // 08:30 in Tokyo on today's date in the settings' zone.
  EXPECT_EQ(task->scheduledTs,
            DateTime::zoned("Asia/Tokyo", 2025, 3, 14, 8, 30).millisSinceEpoch());
  ASSERT_TRUE(task->date);
  EXPECT_EQ(task->date->year(), 2025);
  EXPECT_EQ(task->date->month(), 3);
  EXPECT_EQ(task->date->day(), 14);
  // Before the first open task of today, behind the done one; not the plan's own key.
  EXPECT_EQ(task->seq, 550);
  // No reminder asked for, none scheduled.
  EXPECT_TRUE(reminders.scheduled.empty());
}

TEST_F(TodayTaskFromPlanTest, SchedulesTheReminderAndKeepsTheTaskWhenThatFails) {
  // The fixture's clock stands at 20:00 in Shanghai and the plan has no zone, so 21:00 is still an
  // hour ahead and a reminder can be scheduled.
  model::PlanModel model = definition(model::Json("Evening walk"), "21:00");
  model::StyleModel style;
  style.reminder = true;
  model.style = style;
  const model::Plan plan = planOf(model);

  const TodayTaskOutcome first = createTodayTaskFromPlan(base.db, reminders, plan, kShanghai);
  EXPECT_FALSE(first.reminderError);
  ASSERT_EQ(reminders.scheduled.size(), 1u);
  EXPECT_EQ(reminders.scheduled.front().uuid, first.uuid);
  // The notification id must reach the stored row, not just the reminder service.
  EXPECT_EQ(stored(first.uuid)->notificationId, 1001);

  // From here on scheduling fails. The failure is reported in the outcome and not thrown, and the
  // task stays stored without a notification id.
  reminders.fail = true;
  const TodayTaskOutcome second = createTodayTaskFromPlan(base.db, reminders, plan, kShanghai);
  EXPECT_TRUE(second.reminderError);
  const std::optional<model::Task> kept = stored(second.uuid);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->notificationId);
  // The new task goes before the open one made first.
  EXPECT_LT(kept->seq, stored(first.uuid)->seq);
}

// The sum treats a missing time as zero, falls back to sub-items, and saturates instead of
// overflowing.
TEST(TotalEffectiveDurationTest, AddsWhatEachItemTookAndStopsAtTheLargestDuration) {
  // With nullopt the task gets no style at all, which is a different case from a style with a time
  // of zero.
  const auto timed = [](std::optional<model::Duration> taken) {
    model::Task task;
    task.uuid = model::UuidBytes::random();
    if (taken) {
      model::StyleModel style;
      style.timeTaken = taken;
      task.style = style;
    }
    return task;
  };
  const auto item = [&](std::optional<model::Duration> taken,
                        model::TaskWrapper::Subs subs = std::nullopt) {
    return model::TaskWrapper::task(0, timed(taken), std::move(subs));
  };
  EXPECT_EQ(totalEffectiveDuration({}), model::Duration::zero());
  EXPECT_EQ(totalEffectiveDuration({item(std::nullopt), item(model::Duration::zero())}),
            model::Duration::zero());
  // 30 + 75 + 0 minutes make 105, which is 1h 45min.
  EXPECT_EQ(totalEffectiveDuration({item(30min), item(1h + 15min), item(std::nullopt)}),
            1h + 45min);
  // An item without time of its own counts its sub-items'.
  EXPECT_EQ(totalEffectiveDuration(
                {item(std::nullopt, std::vector<model::TaskWrapper>{item(10min), item(5min)})}),
            15min);
  // Adding a minute to the largest duration would overflow a signed integer, which is undefined in
  // C++, so the sum must stop at the maximum.
  EXPECT_EQ(totalEffectiveDuration({item(model::Duration::max()), item(1min)}),
            model::Duration::max());
}

}  // namespace
}  // namespace qm::engine
