/*
 * Checks how a computed state turns one plan into the next. applyPlanStateToPlan settles deletion
 * and the JSON patch, advancePlanIndex moves a fired plan on to its next description, and
 * stateChangesPlan answers beforehand whether the two steps would change the plan. The tests build
 * a plan from JSON text and a state around a patch, then often compare whole plans, so that an
 * unintended change to another field shows up too. The last test ties the prediction to what the
 * two steps really do.
 */
#include "engine/planstateapply.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/errors.h"
#include "model/planbounds.h"

namespace qm::engine {
namespace {

using namespace qm::model;

// The status is set to shouldOutput, so this state also counts as fired for advancePlanIndex. A
// diff of "{}" therefore gives a firing that patches nothing.
PlanState withDiff(const char* diff, std::optional<bool> needDel = std::nullopt) {
  PlanState state = PlanState::beenHandledDefault();
  state.status = PlanStatus::shouldOutput;
  state.needDel = needDel;
  state.diff = JsonValue(Json::parse(diff));
  return state;
}

// The sequence 7 and the zone are set outside the definition, so a test can tell that a patch to
// the definition leaves them alone.
Plan planWith(const char* definition) {
  Plan plan = Plan::create(PlanModel::fromJson(Json::parse(definition)), UuidBytes::random(), 7);
  plan.timezone = "Asia/Shanghai";
  return plan;
}

// Three triggers of different kinds, in a fixed order: list patches address them by position, so
// reordering them breaks the trigger tests.
constexpr const char* kDefinition =
    R"({"desc":"Run","trigger":[{"pattern":"DateRP","every":"Mon"},)"
    R"({"pattern":"AdvancedRP","every":"3day"},)"
    R"({"pattern":"DynCheckP","ask":{"about":"github_release","that":{"repo":"a/b"},"last_value":"v1"}}],)"
    R"("tag":[],"at":"08:00","off":false,"max_count":3,"comment":""})";

TEST(ApplyPlanState, DeletionWinsOverTheDiff) {
  const Plan plan = planWith(kDefinition);
  // The patch would set off to true. That off is still false afterwards shows the patch is not
  // applied once needDel is true.
  const Plan result = applyPlanStateToPlan(withDiff(R"({"off":true})", true), plan);
  EXPECT_TRUE(result.deleted);
  EXPECT_FALSE(result.model.off);
}

TEST(ApplyPlanState, NullRemovesAKeyAndValuesReplaceIt) {
  const Plan plan = planWith(kDefinition);
  const Plan result =
      applyPlanStateToPlan(withDiff(R"({"at":null,"off":true,"max_count":2})"), plan);
  // A null in the patch takes the key away, so "08:00" becomes no value at all, while max_count
  // goes from 3 to 2.
  EXPECT_EQ(result.model.at, std::nullopt);
  EXPECT_TRUE(result.model.off);
  EXPECT_EQ(result.model.maxCount, 2);
  EXPECT_EQ(result.uuid, plan.uuid);
  EXPECT_EQ(result.seq, 7);
  EXPECT_EQ(result.timezone, "Asia/Shanghai");
  EXPECT_EQ(applyPlanStateToPlan(withDiff("{}"), plan), plan);
}

TEST(ApplyPlanState, TriggerListPatchesKeepStoredTriggersAndQuestions) {
  const Plan plan = planWith(kDefinition);
  const Plan result = applyPlanStateToPlan(
      withDiff(
          R"({"trigger":["_",{"every":"5day"},{"ask":{"about":"x","that":{},"last_value":"v2"}},null]})"),
      plan);
  // The patch has four entries for three stored triggers. The null in fourth place has nothing to
  // remove and must not add an element.
  ASSERT_EQ(result.model.trigger.size(), 3U);
  // "_" keeps the stored trigger at that position as it is.
  EXPECT_EQ(result.model.trigger[0], plan.model.trigger[0]);
  // An object is merged into the stored trigger: only every is named, so the AdvancedRP pattern
  // survives and "3day" becomes "5day".
  EXPECT_EQ(result.model.trigger[1], TriggerModel::advancedRP("5day"));
  const DynCheckP* check = result.model.trigger[2].asDynCheckP();
  ASSERT_NE(check, nullptr);
  // Of a patched question only last_value is taken. The "x" and the empty object in the patch must
  // not replace what the plan asks about.
  EXPECT_EQ(check->ask.about, "github_release");
  EXPECT_EQ(check->ask.that, JsonValue(Json{{"repo", "a/b"}}));
  EXPECT_EQ(check->ask.lastValue, "v2");
}

TEST(ApplyPlanState, APatchThatWouldTakeThePlanPastTheBoundsIsNotApplied) {
  const Plan plan = planWith(kDefinition);
  PlanState grows = withDiff(R"({"off":true})");
  Json comment = Json::object();
  // The comment alone is as long as the bound on the whole definition, so together with the other
  // keys the patched plan must exceed it.
  comment["comment"] = std::string(kMaxPlanDefinitionBytes, 'c');
  grows.diff = JsonValue(comment);
  EXPECT_EQ(applyPlanStateToPlan(grows, plan), plan);

  Json many = Json::object();
  // One description too many. As with the size bound, the old plan comes back whole and nothing is
  // thrown.
  many["desc"] = std::vector<std::string>(kMaxPlanDescriptions + 1, "walk");
  grows.diff = JsonValue(many);
  EXPECT_EQ(applyPlanStateToPlan(grows, plan), plan);

  many["desc"] = std::vector<std::string>(kMaxPlanDescriptions, "walk");
  grows.diff = JsonValue(many);
  EXPECT_EQ(applyPlanStateToPlan(grows, plan).model.desc.json().size(), kMaxPlanDescriptions)
      << "up to the bound the patch is applied";
}

TEST(ApplyPlanState, AnUnreadablePatchFails) {
  const Plan plan = planWith(kDefinition);
  // The fourth "_" has no stored trigger to keep, so the patch cannot be read and throws, unlike a
  // null in the same place.
  EXPECT_THROW(applyPlanStateToPlan(withDiff(R"({"trigger":["_","_","_","_"]})"), plan),
               std::exception);
  EXPECT_THROW(applyPlanStateToPlan(withDiff(R"({"off":"yes"})"), plan), TypeError);
}

TEST(AdvancePlanIndex, RotatesIndexedListsAndConsumesUnindexedOnes) {
  // Without an index the list is a queue: firing drops the front entry, giving "b", then "c", and
  // once the list is used up behavior() falls back to the comment "done".
  PlanModel queued = PlanModel::create(Json::array({"a", "b", "c"}));
  queued.comment = "done";
  Plan plan = Plan::create(queued);
  const PlanState fired = withDiff("{}");
  for (const char* expected : {"b", "c", "done"}) {
    plan = advancePlanIndex({fired}, {plan}).at(0);
    EXPECT_EQ(plan.behavior(), expected);
  }
  // With nothing left to consume, a further firing must leave the plan equal.
  EXPECT_EQ(advancePlanIndex({fired}, {plan}).at(0), plan);

  struct Case {
    std::int64_t index;
    std::int64_t next;
  };
  // The index counts from 1, and the expected values equal index mod 3 plus 1: 3 wraps to 1, and
  // the out-of-range 0 and 7 come back into range as 1 and 2.
  for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{0, 1}, Case{7, 2}}) {
    Plan rotating = Plan::create(PlanModel::create(Json::array({"a", "b", "c"})));
    rotating.model.index = c.index;
    EXPECT_EQ(advancePlanIndex({fired}, {rotating}).at(0).model.index, c.next) << c.index;
  }
}

TEST(AdvancePlanIndex, LeavesSilentDeletedTextAndEmptyPlansAlone) {
  Plan list = Plan::create(PlanModel::create(Json::array({"a", "b"})));
  list.model.index = 1;
  PlanState silent = PlanState::beenHandledDefault();
  PlanState delayed = withDiff("{}");
  delayed.status = PlanStatus::shouldDelay;
  Plan deleted = list;
  deleted.deleted = true;
  Plan text = Plan::create(PlanModel::create(Json("x")));
  Plan empty = Plan::create(PlanModel::create(Json::array()));
  // An index on an empty list has nothing to rotate through, so it must stay 2.
  empty.model.index = 2;
  const PlanState fired = withDiff("{}");
  // States and plans pair up by position, and the results keep that order.
  const auto result =
      advancePlanIndex({silent, delayed, fired, fired, fired}, {list, list, deleted, text, empty});
  EXPECT_EQ(result[0], list);
  EXPECT_EQ(result[1], list);
  EXPECT_EQ(result[2], deleted);
  EXPECT_EQ(result[3], text);
  EXPECT_EQ(result[4], empty);
  // delayOutput counts as fired, unlike shouldDelay above: the index moves from 1 to 2.
  PlanState delayOutput = fired;
  delayOutput.status = PlanStatus::delayOutput;
  EXPECT_EQ(advancePlanIndex({delayOutput}, {list}).at(0).model.index, 2);
}

// A state said to leave the plan alone must give it back unchanged from both steps, and each
// kind of change must be seen.
TEST(StateChangesPlan, AgreesWithWhatTheTwoStepsDo) {
  struct Case {
    const char* name;
    PlanStatus status;
    std::optional<bool> needDel;
    const char* diff;  // nullptr for none
    const char* definition;
    bool deleted;
    bool changes;
  };
  // This list has an index and rotates; the next one has none, so firing it uses up its first
  // entry.
  const char* rotating =
      R"({"desc":["a","b"],"index":1,"trigger":[],"tag":[],"off":false,"comment":""})";
  const char* consumed = R"({"desc":["a","b"],"trigger":[],"tag":[],"off":false,"comment":""})";
  const char* empty = R"({"desc":[],"index":1,"trigger":[],"tag":[],"off":false,"comment":""})";
  const char* text = R"({"desc":"Run","trigger":[],"tag":[],"off":false,"comment":""})";
  // The first seven rows must leave the plan unchanged, the last four must change it. A patch that
  // is no object, such as "[1]", counts as no patch.
  const Case cases[] = {
      {"silent text", PlanStatus::beenHandled, std::nullopt, nullptr, text, false, false},
      {"fired text", PlanStatus::shouldOutput, std::nullopt, nullptr, text, false, false},
      {"empty patch", PlanStatus::shouldOutput, false, "{}", text, false, false},
      {"patch that is no object", PlanStatus::beenHandled, std::nullopt, "[1]", text, false, false},
      {"fired empty list", PlanStatus::delayOutput, std::nullopt, nullptr, empty, false, false},
      {"delayed rotating list", PlanStatus::shouldDelay, std::nullopt, nullptr, rotating, false,
       false},
      {"fired deleted plan", PlanStatus::shouldOutput, std::nullopt, nullptr, rotating, true,
       false},
      {"deletion", PlanStatus::beenHandled, true, nullptr, text, false, true},
      {"patch", PlanStatus::beenHandled, std::nullopt, R"({"off":true})", text, false, true},
      {"fired rotating list", PlanStatus::shouldOutput, std::nullopt, nullptr, rotating, false,
       true},
      {"delay fired list", PlanStatus::delayOutput, std::nullopt, nullptr, consumed, false, true},
  };
  for (const Case& c : cases) {
    PlanState state = PlanState::beenHandledDefault();
    state.status = c.status;
    state.needDel = c.needDel;
    if (c.diff) {
      state.diff = JsonValue(Json::parse(c.diff));
    }
    Plan plan = planWith(c.definition);
    plan.deleted = c.deleted;
    EXPECT_EQ(stateChangesPlan(state, plan), c.changes) << c.name;
    // The patch goes first and the advance works on its result.
    const Plan after = advancedPlan(state, applyPlanStateToPlan(state, plan));
    // The real outcome is checked against the same column as the prediction, so a wrong row cannot
    // pass by agreeing with stateChangesPlan alone.
    EXPECT_EQ(after == plan, !c.changes) << c.name;
    // The list form and the single-plan form must give the same result.
    EXPECT_EQ(advancePlanIndex({state}, {plan}).front(), advancedPlan(state, plan)) << c.name;
  }
}

}  // namespace
}  // namespace qm::engine
