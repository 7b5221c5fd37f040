#pragma once

#include <vector>

#include "model/plan.h"
#include "model/planstate.h"

namespace qm::engine {

// The plan with the state's changes: deleted when the service asks for it (its diff then
// ignored), else its definition patched by the diff as a merge patch. In a "trigger" list
// patch, "_" keeps the stored trigger at that position, an object without "pattern" takes the
// stored one's, and a dynamic check keeps its stored question. A patch that would leave the plan
// holding more than a plan may (model::planBoundProblems) is not applied: the plan stays as it
// was, with a warning in the log. Throws the definition readers' errors when the patched
// definition cannot be read.
model::Plan applyPlanStateToPlan(const model::PlanState& state, const model::Plan& plan);

// The plans with their description moved on where they fired (shouldOutput, delayOutput): a
// list with an index rotates it, a list without one drops the text just used.
std::vector<model::Plan> advancePlanIndex(const std::vector<model::PlanState>& states,
                                          const std::vector<model::Plan>& plans);
// The same for one plan.
model::Plan advancedPlan(const model::PlanState& state, model::Plan plan);

// Whether the state changes the plan at all (a deletion, a patch, or a description to move on);
// when not, both calls above give the plan unchanged.
bool stateChangesPlan(const model::PlanState& state, const model::Plan& plan);
// Whether the state asks no deletion and no patch: the plan it changes can then differ in its
// description and index alone.
bool stateOnlyMovesPlanOn(const model::PlanState& state);

}  // namespace qm::engine
