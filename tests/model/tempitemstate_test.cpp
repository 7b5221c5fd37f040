/*
 * Checks the draft of an item being edited, by value, hash, copy and text, and the grouping of
 * plans by category. The draft tests start from one filled or default value, change single fields
 * and compare the whole again. The grouping tests follow list positions through to the groups,
 * then use the result to compare the type that holds categories and plans together.
 */
#include "model/tempitemstate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "model/categorieswithplans.h"
#include "model/datefunctions.h"
#include "model/planmodel.h"

namespace qm::model {
namespace {

// The two ids are random, so two calls give unequal drafts. A test that needs equal ones has to
// copy a single result.
TempItemState fullDraft() {
  return TempItemState{
      .content = "Tea",
      .timeTaken = std::chrono::minutes(25),
      .selectedTime = DateTime::local(0, 1, 1, 9, 30),
      .selectedDate = DateTime::local(2026, 12, 14),
      .reminder = true,
      .categoryUuid = UuidBytes::random(),
      .progressId = UuidBytes::random(),
      .timezone = "Asia/Shanghai",
      .enableSync = false,
  };
}

// enableSync starts as true, not as none, so an untouched draft already carries a choice, while
// reminder carries none.
TEST(TempItemState, TheDefaultDraftIsEmptyWithSyncOn) {
  const TempItemState draft;
  EXPECT_EQ(draft.content, "");
  EXPECT_EQ(draft.enableSync, true);
  EXPECT_EQ(draft.selectedDate, std::nullopt);
  EXPECT_EQ(draft.reminder, std::nullopt);
  EXPECT_EQ(draft.toString(),
            "TempItemState(content: , timeTaken: null, selectedTime: null, selectedDate: null, "
            "reminder: null, categoryUuid: null, progressId: null, timezone: null, "
            "enableSync: true)");
}

TEST(TempItemState, EqualityAndHashGoFieldByField) {
  const TempItemState a = fullDraft();
  TempItemState b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<TempItemState>{}(a), std::hash<TempItemState>{}(b));
  // A date set to emptyDate() is still a different draft from one with a real date.
  b.selectedDate = emptyDate();
  EXPECT_NE(a, b);
  b = a;
  // The flag has three states: the full draft holds false, and clearing it to none must count as a
  // change.
  b.enableSync = std::nullopt;
  EXPECT_NE(a, b);
}

TEST(TempItemState, CopyKeepsWhatIsLeftOutAndClearsWhatIsGivenAsNone) {
  const TempItemState original = fullDraft();
  EXPECT_EQ(original.copyWith({}), original);

  const TempItemState cleared =
      original.copyWith({.timeTaken = std::nullopt, .categoryUuid = std::nullopt});
  EXPECT_EQ(cleared.timeTaken, std::nullopt);
  EXPECT_EQ(cleared.categoryUuid, std::nullopt);
  EXPECT_EQ(cleared.progressId, original.progressId);
  EXPECT_EQ(cleared.content, "Tea");

  // An empty string and false are real values here and must replace the old ones; only a field
  // that is left out is kept.
  const TempItemState changed = original.copyWith({.content = "", .reminder = false});
  EXPECT_EQ(changed.content, "");
  EXPECT_EQ(changed.reminder, false);
  EXPECT_EQ(changed.selectedTime, original.selectedTime);
}

Plan planIn(std::optional<UuidBytes> category, const std::string& desc) {
  Plan plan = Plan::create(PlanModel::create(Json(desc)));
  plan.category = category;
  return plan;
}

// The zero id joins the plans without a category, so the input a, b, c, d ends in two groups: a
// and c under none, b and d under work. Within a group the list order is kept.
TEST(CategoriesWithPlans, PlansAreGroupedByCategoryInListOrderAndZeroIsNoCategory) {
  const UuidBytes work = UuidBytes::random();
  const std::vector<Plan> plans = {planIn(std::nullopt, "a"), planIn(work, "b"),
                                   planIn(UuidBytes::zero(), "c"), planIn(work, "d")};
  const PlansByCategory grouped = groupPlansByCategory(plans);
  ASSERT_EQ(grouped.size(), 2U);
  ASSERT_EQ(grouped.at(std::nullopt).size(), 2U);
  EXPECT_EQ(grouped.at(std::nullopt)[0], plans[0]);
  EXPECT_EQ(grouped.at(std::nullopt)[1], plans[2]);
  ASSERT_EQ(grouped.at(work).size(), 2U);
  EXPECT_EQ(grouped.at(work)[0], plans[1]);
  EXPECT_EQ(grouped.at(work)[1], plans[3]);
  EXPECT_TRUE(groupPlansByCategory({}).empty());

  const CategoriesWithPlans a{.categories = {PlanCatg::empty()}, .plans = grouped};
  CategoriesWithPlans b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<CategoriesWithPlans>{}(a), std::hash<CategoriesWithPlans>{}(b));
  // Dropping one group from the copy must break equality, so the map of plans is compared and not
  // just the categories.
  b.plans.erase(work);
  EXPECT_NE(a, b);
  EXPECT_EQ(CategoriesWithPlans{}.toString(), "CategoriesWithPlans(categories: [], plans: {})");
}

}  // namespace
}  // namespace qm::model
