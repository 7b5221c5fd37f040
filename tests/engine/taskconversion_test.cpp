/*
 * Converts one potential task and its plan through taskFromPTask and compares the result field by
 * field. The two inputs are given different zones and links, so the expectations show which of
 * them a field is taken from.
 */
#include "engine/taskconversion.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/manualclock.h"

namespace qm::engine {
namespace {

using namespace qm::model;

TEST(TaskFromPTask, TakesScheduleFromThePotentialTaskAndKindFromThePlan) {
  // Pins now to 09:00 UTC, which lets createdAt be compared to the microsecond below; a running
  // clock would have moved on between the conversion and the check.
  test::ScopedManualClock clock(DateTime::utc(2026, 3, 14, 9));
  PlanModel model =
      PlanModel::create(Json("Run"), {"sport"}, std::string("07:00"), StyleModel{.reminder = true});
  model.assign.to = AssignTarget::machine;
  Plan plan = Plan::create(model, UuidBytes::random());
  plan.timezone = "Asia/Shanghai";
  plan.link = LinkModel{.parentId = UuidBytes::random(), .progressId = UuidBytes::random()};
  const PTask pTask{.uuid = UuidBytes::random(),
                    .planPk = plan.uuid,
                    .link = LinkModel{.parentId = UuidBytes::random()},
                    .whichDay = DateTime::local(2026, 3, 14),
                    .timezone = "Europe/Paris",
                    .seq = 4096,
                    .startTime = DateTime::local(0, 1, 1, 7),
                    .content = "Run 5 km",
                    .deleted = true,
                    .changed = true};
  const Task task = taskFromPTask(pTask, plan);
  EXPECT_FALSE(task.uuid);
  EXPECT_EQ(task.planPk, plan.uuid);
  EXPECT_EQ(task.content, "Run 5 km");
  EXPECT_EQ(task.date, pTask.whichDay);
  EXPECT_EQ(task.startTime, pTask.startTime);
  EXPECT_EQ(task.seq, 4096);
  EXPECT_TRUE(task.deleted);
  // Where the two zones disagree the plan's wins, even though the date and start time come from
  // the potential task.
  EXPECT_EQ(task.timezone, "Asia/Shanghai");
  EXPECT_EQ(task.style, model.style);
  EXPECT_EQ(task.assign.value().to, AssignTarget::machine);
  EXPECT_EQ(task.tag, std::vector<std::string>{"sport"});
  // Both inputs carry a parentId and neither survives, while progressId comes from the plan.
  EXPECT_EQ(task.link, (LinkModel{.parentId = std::nullopt, .progressId = plan.link.progressId}));
  EXPECT_EQ(task.scheduledTs, 0);
  EXPECT_FALSE(task.done || task.completedAt || task.updatedAt || task.notificationId);
  EXPECT_TRUE(task.createdAt.isUtc());
  EXPECT_EQ(task.createdAt.microsSinceEpoch(), clock.clock().nowMicros());
  EXPECT_EQ(task.sync, SyncModel::initial());
}

}  // namespace
}  // namespace qm::engine
