/*
 * Checks the wrapper that lets a potential task with its plan and a real task be handled as one
 * kind of item, and the function that hangs sub-items under their parents. Small numbers drive the
 * builders: the same number gives the same id wherever it is used, and that is how a child finds
 * its parent and a potential task its plan. The two kinds get different dates, styles, tags and
 * links, so an accessor that reads from the wrong model returns a visibly wrong value. Nesting is
 * checked by comparing whole lists, which relies on the equality tested before it.
 */
#include "model/taskwrapper.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/nestsubitems.h"

namespace qm::model {
namespace {

// Only the last of the 16 bytes is set, so different numbers give different ids and equal numbers
// equal ones, without any shared state.
UuidBytes idOf(std::uint8_t n) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[15] = n;
  return UuidBytes(bytes);
}

// The final id, number 200, is what the wrapper later reports as progressId of a potential task.
// The tag and the banner style are likewise values that only the plan can supply.
Plan planOf(std::uint8_t n) {
  PlanModel model = PlanModel::create(Json("plan " + std::to_string(n)), {"plan-tag"});
  model.style = StyleModel{.showInBanner = true};
  Plan plan = Plan::create(model, idOf(n), n, std::nullopt, idOf(200));
  return plan;
}

// The plan id is fixed at 100, matching the plan that potential() adds. The parent is optional;
// without it the link stays at its default and the item is top-level.
PTask pTaskOf(std::uint8_t n, std::optional<std::uint8_t> parent = std::nullopt) {
  PTask pTask;
  pTask.uuid = idOf(n);
  pTask.planPk = idOf(100);
  if (parent) {
    pTask.link = LinkModel{.parentId = idOf(*parent)};
  }
  pTask.whichDay = DateTime::local(2025, 3, 2);
  pTask.content = "potential " + std::to_string(n);
  pTask.startTime = DateTime::local(2025, 3, 2, 8);
  return pTask;
}

// Without a number the task has no uuid and its content stays at the default, which serves the
// tests for items lacking an id. done and deleted are set to true so they differ from the false
// that potential tasks report.
Task taskOf(std::optional<std::uint8_t> n, std::optional<std::uint8_t> parent = std::nullopt) {
  Task task;
  if (n) {
    task.uuid = idOf(*n);
    task.content = "task " + std::to_string(*n);
  }
  if (parent) {
    task.link.parentId = idOf(*parent);
  }
  task.link.progressId = idOf(201);
  task.planPk = idOf(101);
  task.date = DateTime::local(2025, 3, 1);
  task.style = StyleModel{.reminder = true};
  task.tag = {"real-tag"};
  task.notificationId = 42;
  task.done = true;
  task.deleted = true;
  return task;
}

// The multiplication is done in int, not in eight bits, so a number such as 30 would give 300
// without wrapping.
TaskWrapper potential(std::uint8_t n, std::optional<std::uint8_t> parent = std::nullopt) {
  return TaskWrapper::pTask(n * 10, pTaskOf(n, parent), planOf(100));
}

TaskWrapper real(std::uint8_t n, std::optional<std::uint8_t> parent = std::nullopt) {
  return TaskWrapper::task(n * 10, taskOf(n, parent));
}

// ---- Dispatch ---------------------------------------------------------------------------

TEST(TaskWrapperWhen, HandsEachKindItsOwnValues) {
  // Both handlers must return the same type, and only the one for the stored kind runs. The text
  // is built from all four arguments, so a swapped or lost one would show.
  const TaskWrapper p = potential(1);
  const std::string seen = p.when(
      [](std::int64_t seq, const PTask& pTask, const Plan& plan, const TaskWrapper::Subs& subs) {
        return std::to_string(seq) + " " + pTask.content + " " + plan.behavior() +
               (subs ? " subs" : " none");
      },
      [](std::int64_t, const Task&, const TaskWrapper::Subs&) { return std::string("task"); });
  EXPECT_EQ(seen, "10 potential 1 plan 100 none");

  const TaskWrapper t = real(2).copyWithSubs(std::vector<TaskWrapper>{real(3, 2)});
  const std::string seenTask =
      t.when([](std::int64_t, const PTask&, const Plan&,
                const TaskWrapper::Subs&) { return std::string("pTask"); },
             [](std::int64_t seq, const Task& task, const TaskWrapper::Subs& subs) {
               return std::to_string(seq) + " " + task.content + " " + std::to_string(subs->size());
             });
  EXPECT_EQ(seenTask, "20 task 2 1");

  // whenPTask wraps the handler's result in an optional: 10 for the potential task, none for a
  // real one, whose handler is not called.
  EXPECT_EQ(p.whenPTask([](std::int64_t seq, const PTask&, const Plan&, const TaskWrapper::Subs&) {
    return seq;
  }),
            10);
  EXPECT_EQ(t.whenPTask([](std::int64_t seq, const PTask&, const Plan&, const TaskWrapper::Subs&) {
    return seq;
  }),
            std::nullopt);
}

// A potential task takes its tags, style and progress id from its plan and the rest from itself,
// while a real task answers from its own fields.
TEST(TaskWrapperAccessors, ReadThroughTheRightModel) {
  const TaskWrapper p = potential(1, 9);
  EXPECT_TRUE(p.isPTask());
  EXPECT_EQ(p.entityType(), TaskType::pTask);
  EXPECT_EQ(p.seq(), 10);
  EXPECT_EQ(p.uuid(), idOf(1));
  EXPECT_EQ(p.date(), DateTime::local(2025, 3, 2));
  EXPECT_EQ(p.startTime(), DateTime::local(2025, 3, 2, 8));
  EXPECT_EQ(p.content(), "potential 1");
  EXPECT_EQ(p.parentId(), idOf(9));
  EXPECT_EQ(p.planPk(), idOf(100));
  EXPECT_EQ(p.progressId(), idOf(200));
  EXPECT_EQ(p.tags(), std::vector<std::string>{"plan-tag"});
  EXPECT_EQ(p.style(), StyleModel{.showInBanner = true});
  // A potential task reports 0, not none; a real task without a notification reports none, as the
  // last check of this test shows.
  EXPECT_EQ(p.notificationId(), 0);
  EXPECT_FALSE(p.isDeleted());
  EXPECT_FALSE(p.isDone());
  EXPECT_EQ(potential(1).parentId(), std::nullopt);

  const TaskWrapper t = real(2, 9);
  EXPECT_FALSE(t.isPTask());
  EXPECT_EQ(t.entityType(), TaskType::task);
  EXPECT_EQ(t.seq(), 20);
  EXPECT_EQ(t.uuid(), idOf(2));
  EXPECT_EQ(t.date(), DateTime::local(2025, 3, 1));
  EXPECT_EQ(t.startTime(), std::nullopt);
  EXPECT_EQ(t.content(), "task 2");
  EXPECT_EQ(t.parentId(), idOf(9));
  EXPECT_EQ(t.planPk(), idOf(101));
  EXPECT_EQ(t.progressId(), idOf(201));
  EXPECT_EQ(t.tags(), std::vector<std::string>{"real-tag"});
  EXPECT_EQ(t.style(), StyleModel{.reminder = true});
  EXPECT_EQ(t.notificationId(), 42);
  EXPECT_TRUE(t.isDeleted());
  EXPECT_TRUE(t.isDone());
  EXPECT_EQ(TaskWrapper::task(0, Task{}).notificationId(), std::nullopt);
}

// Callers that may meet an item without an id use uuidOrNone; uuid() treats its absence as an
// error for both kinds.
TEST(TaskWrapperAccessors, AnItemWithoutUuidHasNoneAndOnlyTheStrictAccessorFails) {
  const TaskWrapper noId = TaskWrapper::task(5, taskOf(std::nullopt));
  EXPECT_EQ(noId.uuidOrNone(), std::nullopt);
  EXPECT_THROW(noId.uuid(), StateError);
  PTask pTask = pTaskOf(1);
  pTask.uuid.reset();
  EXPECT_THROW(TaskWrapper::pTask(1, pTask, planOf(1)).uuid(), StateError);
}

TEST(TaskWrapperCopy, CopyWithSubsKeepsKindSeqAndModels) {
  const TaskWrapper p = potential(1);
  const TaskWrapper withSubs = p.copyWithSubs(std::vector<TaskWrapper>{potential(2, 1)});
  EXPECT_TRUE(withSubs.isPTask());
  EXPECT_EQ(withSubs.seq(), p.seq());
  ASSERT_TRUE(withSubs.subs().has_value());
  EXPECT_EQ(withSubs.subs()->size(), 1U);
  EXPECT_NE(withSubs, p);
  // Removing the sub-items again gives back an equal item, which shows that the copy changed
  // nothing else.
  EXPECT_EQ(withSubs.copyWithSubs(std::nullopt), p);
  // An empty list is not none.
  EXPECT_NE(p.copyWithSubs(std::vector<TaskWrapper>{}), p);
}

// ---- Equality and text ------------------------------------------------------------------

TEST(TaskWrapperEquality, ComparesKindSeqModelsPlanAndSubs) {
  // Equal items must hash alike. Unequal hashes are not asserted for the pairs below, as two
  // different values may share a hash.
  EXPECT_EQ(potential(1), potential(1));
  EXPECT_EQ(std::hash<TaskWrapper>{}(potential(1)), std::hash<TaskWrapper>{}(potential(1)));
  EXPECT_EQ(real(1), real(1));

  // The two differ in the plan alone, so equality must look beyond the task itself.
  const TaskWrapper planA = TaskWrapper::pTask(10, pTaskOf(1), planOf(100));
  const TaskWrapper planB = TaskWrapper::pTask(10, pTaskOf(1), planOf(101));
  EXPECT_NE(planA, planB);
  EXPECT_NE(TaskWrapper::task(10, taskOf(1)), TaskWrapper::task(11, taskOf(1)));
  // The same children in another order make a different item.
  EXPECT_NE(real(1).copyWithSubs(std::vector<TaskWrapper>{real(2, 1), real(3, 1)}),
            real(1).copyWithSubs(std::vector<TaskWrapper>{real(3, 1), real(2, 1)}));
}

TEST(TaskWrapperText, NamesTheKindFirst) {
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // "begins with".
  EXPECT_EQ(potential(1).toString().rfind("TaskWrapper.pTask(seq: 10, pTask: PTask(", 0), 0U);
  EXPECT_EQ(real(1).toString().rfind("TaskWrapper.task(seq: 10, task: Task(", 0), 0U);
  EXPECT_NE(real(1).toString().find(", subs: null)"), std::string::npos);
}

// ---- Nesting ----------------------------------------------------------------------------

TEST(NestSubItems, TaskItemsNestOneLevelInListOrder) {
  // 1 <- 2 <- 3, 1 <- 5, and a potential task under 4.
  const std::vector<TaskWrapper> flat{real(1),      real(2, 1), real(3, 2),
                                      potential(4), real(5, 1), potential(6, 4)};
  // The result is as long as the input: children are copied into their parent and also stay in the
  // list. Item 3 does not appear under item 1, since its parent is 2, and it is not put under 2,
  // which has a parent itself.
  const std::vector<TaskWrapper> nested = nestSubItems(flat);
  ASSERT_EQ(nested.size(), flat.size());
  EXPECT_EQ(nested[0], real(1).copyWithSubs(std::vector<TaskWrapper>{real(2, 1), real(5, 1)}));
  // An item with a parent keeps its place and never gets sub-items of its own.
  EXPECT_EQ(nested[1], real(2, 1));
  EXPECT_EQ(nested[2], real(3, 2));
  EXPECT_EQ(nested[3], potential(4).copyWithSubs(std::vector<TaskWrapper>{potential(6, 4)}));
  EXPECT_EQ(nested[4], real(5, 1));
  EXPECT_EQ(nested[5], potential(6, 4));
}

// Item 3 names parent 7, which is not in the list, and is kept as it is. Unchanged also means that
// subs stays none; an empty list would make the items unequal.
TEST(NestSubItems, ItemsWithoutUuidOrChildrenStayAsTheyAre) {
  const std::vector<TaskWrapper> flat{TaskWrapper::task(1, taskOf(std::nullopt)), real(2),
                                      real(3, 7)};
  EXPECT_EQ(nestSubItems(flat), flat);
  // The element type is spelled out because the function takes lists of plans too, and bare braces
  // would not say which is meant.
  EXPECT_TRUE(nestSubItems(std::vector<TaskWrapper>{}).empty());
  const std::vector<TaskWrapper> noParents{real(1), potential(2)};
  EXPECT_EQ(nestSubItems(noParents), noParents);
}

// For plans the count is updated together with the list. Plans 2 and 3 gain nothing and must equal
// their input.
TEST(NestSubItems, PlansGetTheirChildrenAndCount) {
  Plan child = planOf(2);
  child.link.parentId = idOf(1);
  const std::vector<Plan> nested = nestSubItems(std::vector<Plan>{planOf(1), child, planOf(3)});
  ASSERT_EQ(nested.size(), 3U);
  EXPECT_EQ(nested[0].subs, std::vector<Plan>{child});
  EXPECT_EQ(nested[0].numberOfSubs, 1);
  EXPECT_EQ(nested[1], child);
  EXPECT_EQ(nested[2], planOf(3));
}

}  // namespace
}  // namespace qm::model
