/*
 * Runs four fixed plans through filterPlans under different search criteria and compares what
 * remains by description text and order. plans() builds the input, names() reduces a result to
 * readable strings, and each FilterCase pairs a SearchModel with the strings expected from it. Two
 * separate tests cover plans that were nested before filtering and the description text on which
 * the comparison rests.
 */
#include "model/filterplans.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "model/nestsubitems.h"

namespace qm::model {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The ids are drawn once per run and shared by the plans and the filters, so a case can ask for
// the account that plans() used. Only their equality matters, not their values.
const UuidBytes accountA = UuidBytes::random();
const UuidBytes accountB = UuidBytes::random();
// Named because two plans need it: it is the id of "Buy milk" and the parent of "Run".
const UuidBytes milkId = UuidBytes::random();

Plan makePlan(Json desc, std::vector<std::string> tags, std::string comment, UuidBytes uuid,
              std::optional<UuidBytes> parent, std::optional<UuidBytes> account) {
  PlanModel model = PlanModel::create(std::move(desc), std::move(tags));
  model.comment = std::move(comment);
  return Plan::create(std::move(model), uuid, 0, parent, account);
}

// Four plans: one with a text description, one with a list of descriptions and a comment, a
// sub-plan of the first, and one without links.
std::vector<Plan> plans() {
  // The expected lists follow this order, so moving a plan means changing them too. "Run" has
  // "shoes" only in its comment, which lets a case find a sub-plan by keyword.
  return {
      makePlan(Json("Buy milk"), {"home"}, "", milkId, std::nullopt, accountA),
      makePlan(Json::array({"Read", "Write essay"}), {"study", "work"}, "every evening",
               UuidBytes::random(), std::nullopt, accountB),
      makePlan(Json("Run"), {}, "Buy shoes first", UuidBytes::random(), milkId, std::nullopt),
      makePlan(Json("Call mom"), {"family"}, "", UuidBytes::random(), std::nullopt, std::nullopt),
  };
}

std::vector<std::string> names(const std::vector<Plan>& list) {
  std::vector<std::string> out;
  for (const Plan& plan : list) {
    // A plan gives exactly one entry, even when it has several descriptions.
    out.push_back(planDescriptionText(plan.model));
  }
  return out;
}

struct FilterCase {
  const char* name;
  SearchModel filter;
  std::vector<std::string> expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const FilterCase& c, std::ostream* out) {
  *out << c.name;
}

class FilterPlansTest : public ::testing::TestWithParam<FilterCase> {};

// The plans are built anew for each case, so no case sees another's result.
TEST_P(FilterPlansTest, KeepsThePlansThatPassInOrder) {
  const FilterCase& c = GetParam();
  EXPECT_THAT(names(filterPlans(plans(), c.filter)), ElementsAreArray(c.expected));
}

// Both descriptions of the second plan form one string with a line break between them.
const std::string essay = "Read\nWrite essay";

// Criteria left out of a filter keep their defaults, which is why "Run" is missing unless
// `includeChildren` is set. Different criteria must all hold, whereas one matching tag is enough.
// Keywords ignore case, so "MILK buy" finds "Buy milk", but tags do not: neither "Work" nor "wor"
// matches "work". The case name becomes part of the test name, so it must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterPlansTest,
    ::testing::Values(
        FilterCase{"DefaultHidesSubPlans", {}, {"Buy milk", essay, "Call mom"}},
        FilterCase{
            "IncludeChildren", {.includeChildren = true}, {"Buy milk", essay, "Run", "Call mom"}},
        FilterCase{"ProgressAccount", {.pgrId = accountA}, {"Buy milk"}},
        FilterCase{"KeywordWordsInAnyOrder", {.keyword = "MILK buy"}, {"Buy milk"}},
        FilterCase{"KeywordInALaterDescription", {.keyword = "essay"}, {essay}},
        FilterCase{"KeywordOverTheJoinedDescriptions", {.keyword = "read write"}, {essay}},
        FilterCase{"KeywordInTheComment", {.keyword = "evening"}, {essay}},
        // Each text on its own must hold every word.
        FilterCase{"KeywordSplitOverDescriptionAndComment", {.keyword = "essay evening"}, {}},
        FilterCase{"KeywordOfASubPlan", {.keyword = "shoes", .includeChildren = true}, {"Run"}},
        FilterCase{"EmptyKeywordIsNoCriterion", {.keyword = ""}, {"Buy milk", essay, "Call mom"}},
        FilterCase{"AnyOfTheTags",
                   {.tags = std::vector<std::string>{"work", "family"}},
                   {essay, "Call mom"}},
        FilterCase{"TagsCompareExactly", {.tags = std::vector<std::string>{"Work", "wor"}}, {}},
        FilterCase{"EmptyTagListIsNoCriterion",
                   {.tags = std::vector<std::string>{}},
                   {"Buy milk", essay, "Call mom"}},
        FilterCase{"PlanAndDeletedAreNotLookedAt",
                   {.planPk = UuidBytes::random(), .includeDeleted = true},
                   {"Buy milk", essay, "Call mom"}},
        FilterCase{
            "AllCriteriaTogether",
            {.keyword = "essay", .tags = std::vector<std::string>{"study"}, .pgrId = accountB},
            {essay}},
        FilterCase{"OneFailingCriterionIsEnough", {.keyword = "essay", .pgrId = accountA}, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The default filter hides a sub-plan standing in the flat list, but here "Run" already sits
// inside "Buy milk" and stays with it. The filter therefore judges the top level, and nesting has
// to come first.
TEST(FilterPlansNestedTest, AParentThatPassesKeepsItsSubPlans) {
  const std::vector<Plan> filtered = filterPlans(nestSubItems(plans()), SearchModel{});
  // Both assertions must stop the test, as the lines after them index the list and dereference the
  // optional.
  ASSERT_EQ(filtered.size(), 3u);
  ASSERT_TRUE(filtered[0].subs.has_value());
  EXPECT_THAT(names(*filtered[0].subs), ElementsAre("Run"));
}

// List elements are joined by line breaks, and those that are not text appear as their JSON: "a",
// 2, "b" gives three lines. An empty list gives an empty string.
TEST(PlanDescriptionTextTest, ReadsTextsListsAndOtherValues) {
  EXPECT_EQ(planDescriptionText(PlanModel::create(Json("a"))), "a");
  EXPECT_EQ(planDescriptionText(PlanModel::create(Json::array({"a", 2, "b"}))), "a\n2\nb");
  EXPECT_EQ(planDescriptionText(PlanModel::create(Json::array())), "");
  EXPECT_EQ(planDescriptionText(PlanModel::create(Json(7))), "7");
}

}  // namespace
}  // namespace qm::model
