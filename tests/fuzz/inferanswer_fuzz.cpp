// An inference server's answer body as the day generation reads it: the days and plan states,
// the local plans merged back in, and each state's changes applied to a stored plan. What our
// own service would write for the days read must read back as the same days.
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/inferclient.h"
#include "engine/planstateapply.h"
#include "infer/protocol.h"
#include "model/errors.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/triggermodel.h"
#include "tests/fuzz/fuzztarget.h"

namespace {

using qm::model::Json;
using qm::model::NewScheduleAndState;
using qm::model::Plan;
using qm::model::PlanState;

// A stored plan with a description list, an index and one trigger of each kind, so that the
// patches of an answer have something to change.
const Plan& storedPlan() {
  static const Plan plan = Plan::create(qm::model::PlanModel::fromJson(Json::parse(R"({
    "desc": ["read", "write", "rest"], "index": 2,
    "trigger": [
      {"pattern": "DateRP", "every": ["Mon", "Wed"]},
      {"pattern": "AdvancedRP", "every": "3day", "from": "2025-03-01", "on": "2Mon"},
      {"pattern": "DependP", "if": "gym", "after": "1d"},
      {"pattern": "DynCheckP", "ask": {"about": "github_release", "that": {"repo": "owner/repo"}, "last_value": "v1"}}
    ],
    "tag": ["work"], "at": "09:00", "off": false, "max_count": 5, "sleep": 2,
    "comment": "note"
  })")));
  return plan;
}

template <class Read>
bool readsOrFails(Read&& read) {
  try {
    read();
    return true;
  } catch (const qm::model::FormatException&) {
  } catch (const qm::model::TypeError&) {
  } catch (const qm::model::StateError&) {
  } catch (const qm::model::JsonReadException&) {
  } catch (const std::invalid_argument&) {
  }
  return false;
}

void applyToStoredPlan(const PlanState& state) {
  const Plan& plan = storedPlan();
  const bool changes = qm::engine::stateChangesPlan(state, plan);
  Plan patched;
  if (!readsOrFails([&] { patched = qm::engine::applyPlanStateToPlan(state, plan); })) {
    return;
  }
  const Plan advanced = qm::engine::advancedPlan(state, patched);
  if (!changes && !(patched == plan && advanced == plan)) {
    qm::fuzz::fault("a state said to leave the plan alone changed it",
                    qm::infer::planStateToJson(state).dump());
  }
  (void)advanced.model.validate();
  (void)advanced.model.behavior();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = qm::fuzz::textOf(data, size);
  (void)qm::engine::inferErrorDetail(body);

  std::vector<NewScheduleAndState> days;
  if (!readsOrFails([&] { days = qm::engine::parseInferAnswerBody(body); })) {
    return 0;
  }

  const std::string written = qm::infer::inferAnswerToJson(days).dump();
  std::vector<NewScheduleAndState> reread;
  try {
    reread = qm::engine::parseInferAnswerBody(written);
  } catch (const std::exception& e) {
    qm::fuzz::fault("an answer written for the days read cannot be read back", e.what());
  }
  if (reread != days) {
    qm::fuzz::fault("an answer written for the days read reads back as other days", written);
  }

  // One plan answered locally before the plans the first day answers for.
  std::vector<bool> handledLocally(days.front().planStates.size() + 1, false);
  handledLocally.front() = true;
  std::vector<NewScheduleAndState> merged;
  if (!readsOrFails([&] { merged = qm::engine::mergeInferResults(days, handledLocally); })) {
    return 0;
  }
  for (const NewScheduleAndState& day : merged) {
    if (day.planStates.size() != handledLocally.size()) {
      qm::fuzz::fault("a merged day does not hold one state per plan", day.date);
    }
    for (const PlanState& state : day.planStates) {
      applyToStoredPlan(state);
    }
  }
  return 0;
}
