#include "engine/planoperations.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"

namespace qm::engine {
namespace {

using model::Json;
using model::Plan;
using model::PlanCatg;
using model::PlanModel;
using model::UuidBytes;

UuidBytes id(std::uint8_t last) {
  std::vector<std::uint8_t> bytes(16, 0x11);
  bytes.back() = last;
  return UuidBytes(bytes);
}

// A stored plan with every field set, so that a lost field shows.
Plan storedPlan(Json desc) {
  PlanModel planModel = PlanModel::create(std::move(desc), {"home"}, "08:00");
  planModel.index = 2;
  planModel.comment = "note";
  Plan plan =
      Plan::create(planModel, id(1), 40, id(2), id(3), model::DateTime::utc(2026, 1, 2), id(4));
  plan.deleted = true;
  plan.updatedAt = model::DateTime::utc(2026, 2, 3);
  plan.timezone = "Asia/Shanghai";
  plan.sync.version = 7;
  plan.numberOfSubs = 1;
  plan.subs = std::vector<Plan>{Plan::create(PlanModel::create(Json("child")), id(9))};
  return plan;
}

TEST(ClonePlan, PrefixesATextOrTheFirstTextOfAListAndKeepsOtherDescriptions) {
  struct Case {
    const char* name;
    Json desc;
    Json expected;
  };
  const Case cases[] = {
      {"text", Json("walk"), Json("Clone - walk")},
      {"list", Json::array({"walk", "run"}), Json::array({"Clone - walk", "run"})},
      {"empty text", Json(""), Json("Clone - ")},
      {"empty list", Json::array(), Json::array()},
      {"list starting with a number", Json::array({1, "run"}), Json::array({1, "run"})},
      {"number", Json(3), Json(3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clonePlan(storedPlan(c.desc)).model.desc, model::JsonValue(c.expected)) << c.name;
  }
}

TEST(ClonePlan, IsANewUndeletedPlanTwoKeysLaterWithEverythingElseKept) {
  const Plan source = storedPlan(Json::array({"walk", "run"}));
  const Plan clone = clonePlan(source);
  EXPECT_EQ(clone.uuid, UuidBytes::zero());
  EXPECT_EQ(clone.seq, 42);
  EXPECT_FALSE(clone.deleted);

  Plan expected = source;
  expected.model.desc = Json::array({"Clone - walk", "run"});
  expected.uuid = UuidBytes::zero();
  expected.seq = 42;
  expected.deleted = false;
  EXPECT_EQ(clone, expected);
  EXPECT_EQ(clone.model.index, 2);
}

TEST(ClonePlan, AKeyAtTheTopOfTheRangeDoesNotWrapAround) {
  Plan source = storedPlan(Json("walk"));
  source.seq = std::numeric_limits<std::int64_t>::max() - 1;
  EXPECT_EQ(clonePlan(source).seq, std::numeric_limits<std::int64_t>::max());
}

PlanCatg category(std::uint8_t last, std::string name) {
  return PlanCatg{.uuid = id(last), .name = std::move(name), .desc = "d", .seq = 3};
}

PlanEditorState editorOf(const Plan& plan) {
  return PlanEditorState{.plan = plan,
                         .selectedCategory = category(4, "home"),
                         .parentId = plan.link.parentId,
                         .progressId = plan.link.progressId,
                         .model = plan.model};
}

TEST(PlanForCopy, ClonesThePlanAsOpenedIntoTheSelectedCategory) {
  const Plan plan = storedPlan(Json("walk"));
  PlanEditorState source = editorOf(plan);
  source.model.comment = "unsaved edit";
  source.selectedCategory = category(5, "work");
  source.parentId = std::nullopt;
  source.progressId = id(8);

  const PlanEditorState copy = planForCopy(source);
  Plan expectedPlan = clonePlan(plan);
  expectedPlan.category = id(5);
  EXPECT_EQ(copy.plan, expectedPlan);
  EXPECT_EQ(copy.model, expectedPlan.model) << "unsaved edits are not copied";
  EXPECT_EQ(copy.selectedCategory, category(5, "work"));
  EXPECT_EQ(copy.parentId, id(2)) << "the links are the clone's";
  EXPECT_EQ(copy.progressId, id(3));

  source.selectedCategory = std::nullopt;
  EXPECT_EQ(planForCopy(source).plan.category, std::nullopt);
}

TEST(ToPlan, TakesTheEditedModelAndLinksAndKeepsASubPlansCategory) {
  struct Case {
    const char* name;
    std::optional<UuidBytes> parentId;
    std::optional<PlanCatg> selected;
    std::optional<UuidBytes> expectedCategory;
  };
  const Case cases[] = {
      {"top-level plan takes the selected category", std::nullopt, category(5, "work"), id(5)},
      {"top-level plan without selection has none", std::nullopt, std::nullopt, std::nullopt},
      {"sub-plan keeps its own category", id(6), category(5, "work"), id(4)},
      {"sub-plan without selection keeps it too", id(6), std::nullopt, id(4)},
  };
  const Plan plan = storedPlan(Json("walk"));
  for (const Case& c : cases) {
    PlanEditorState state = editorOf(plan);
    state.model.comment = "edited";
    state.parentId = c.parentId;
    state.progressId = std::nullopt;
    state.selectedCategory = c.selected;

    Plan expected = plan;
    expected.model.comment = "edited";
    expected.link = model::LinkModel{.parentId = c.parentId, .progressId = std::nullopt};
    expected.category = c.expectedCategory;
    EXPECT_EQ(toPlan(state), expected) << c.name;
  }
}

TEST(CategoryChanged, ComparesTheSelectedUuidWithThePlansCategory) {
  struct Case {
    const char* name;
    std::optional<UuidBytes> planCategory;
    std::optional<PlanCatg> selected;
    bool expected;
  };
  const Case cases[] = {
      {"same category", id(4), category(4, "other name"), false},
      {"other category", id(4), category(5, "work"), true},
      {"selection cleared", id(4), std::nullopt, true},
      {"neither", std::nullopt, std::nullopt, false},
      {"chosen for a plan without one", std::nullopt, category(5, "work"), true},
  };
  for (const Case& c : cases) {
    Plan plan = storedPlan(Json("walk"));
    plan.category = c.planCategory;
    PlanEditorState state = editorOf(plan);
    state.selectedCategory = c.selected;
    EXPECT_EQ(categoryChanged(state), c.expected) << c.name;
  }
}

TEST(CopyValues, TasksGetThePrefixAndTheNextKeyCategoriesAndAccountsKeepTheirNames) {
  model::Task task;
  task.uuid = id(1);
  task.planPk = id(2);
  task.content = "read";
  task.seq = 10;
  task.done = true;
  task.completedAt = model::DateTime::utc(2026, 3, 1);
  task.updatedAt = model::DateTime::utc(2026, 3, 2);
  task.tag = {"x"};
  model::Task expectedTask = task;
  expectedTask.uuid = std::nullopt;
  expectedTask.content = "Clone - read";
  expectedTask.seq = 11;
  expectedTask.done = false;
  expectedTask.completedAt = std::nullopt;
  expectedTask.updatedAt = std::nullopt;
  EXPECT_EQ(taskForCopy(task), expectedTask);

  model::PTask pTask{.uuid = id(3), .planPk = id(2), .seq = 20, .content = "run", .changed = true};
  model::PTask expectedPTask = pTask;
  expectedPTask.uuid = std::nullopt;
  expectedPTask.content = "Clone - run";
  expectedPTask.seq = 21;
  EXPECT_EQ(pTaskForCopy(pTask), expectedPTask);

  const PlanCatg loaded = category(4, "home");
  PlanCatg expectedCategory = loaded;
  expectedCategory.uuid = UuidBytes::zero();
  EXPECT_EQ(categoryForCopy(loaded), expectedCategory);

  model::ProgressDebtModel account = model::newProgressAccountModel(
      id(5), model::ProgressDebtMode::count, "pages", 7, model::SyncModel::initial());
  model::ProgressDebtModel expectedAccount = account;
  expectedAccount.uuid = std::nullopt;
  EXPECT_EQ(progressForCopy(account), expectedAccount);
}

}  // namespace
}  // namespace qm::engine
