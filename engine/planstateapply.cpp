/*
 * Works out what a PlanState does to its plan, in two independent steps: applyPlanStateToPlan
 * deletes or patches, and advancedPlan moves a list description on after the plan has fired. Each
 * returns a new plan and stores nothing. stateChangesPlan and stateOnlyMovesPlanOn answer
 * beforehand what those steps would do, using the same conditions, so a change to one side has to
 * be made on the other too.
 */
#include "engine/planstateapply.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "model/logger.h"
#include "model/planholding.h"
#include "model/planstatus.h"

namespace qm::engine {
namespace {

using model::Json;

// Entries are matched by their position in the patch, not in the result. With stored [A, B, C],
// the patch ["_", null, "_"] gives [A, C]: the null drops B without shifting C. Stored triggers
// past the end of the patch are dropped.
Json patchTriggers(const Json& patch, const Json& stored) {
  Json triggers = Json::array();
  for (std::size_t j = 0; j < patch.size(); ++j) {
    const Json& item = patch[j];
    const Json* original = stored.is_array() && j < stored.size() ? &stored[j] : nullptr;
    if (item.is_null()) {
      continue;
    }
    if (item.is_string() && item.get_ref<const std::string&>() == "_" && original) {
      triggers.push_back(*original);
      continue;
    }
    if (!item.is_object()) {
      triggers.push_back(item);
      continue;
    }
    Json copy = item;
    if (original && original->is_object()) {
      if (!copy.contains("pattern") && original->contains("pattern")) {
        copy["pattern"] = (*original)["pattern"];
      }
      const auto ask = copy.find("ask");
      const auto storedPattern = original->find("pattern");
      // The stored pattern decides whether this is a dynamic check, whatever pattern the patch
      // brings.
      if (ask != copy.end() && ask->is_object() && storedPattern != original->end() &&
          *storedPattern == "DynCheckP" && original->contains("ask") &&
          (*original)["ask"].is_object()) {
        // A key the stored question lacks becomes null, so the patch's own value for it does not
        // survive.
        const Json& storedAsk = (*original)["ask"];
        // The question stays the user's; only the service's bookkeeping comes from the patch.
        (*ask)["about"] = storedAsk.value("about", Json(nullptr));
        (*ask)["that"] = storedAsk.value("that", Json(nullptr));
      }
    }
    triggers.push_back(std::move(copy));
  }
  return triggers;
}

}  // namespace

namespace {

// A diff that is not an object, or is an empty one, counts as no patch.
bool hasPatch(const model::PlanState& state) {
  return state.diff && state.diff->json().is_object() && !state.diff->json().empty();
}

}  // namespace

model::Plan applyPlanStateToPlan(const model::PlanState& state, const model::Plan& plan) {
  if (state.needDel == true) {
    model::Plan deleted = plan;
    deleted.deleted = true;
    return deleted;
  }
  if (!hasPatch(state)) {
    return plan;
  }
  Json definition = plan.model.toJson();
  // Without a "trigger" key this yields null, which patchTriggers treats as having no stored
  // triggers.
  const Json storedTriggers = definition["trigger"];
  // Works on top-level keys only: null removes the key, and an object replaces the stored value
  // whole.
  for (const auto& [key, value] : state.diff->json().items()) {
    if (value.is_null()) {
      definition.erase(key);
    } else if (key == "trigger" && value.is_array()) {
      definition["trigger"] = patchTriggers(value, storedTriggers);
    } else {
      definition[key] = value;
    }
  }
  model::Plan patched = plan;
  patched.model = model::PlanModel::fromJson(definition);
  if (const auto problems = model::planBoundProblems(patched.model); !problems.empty()) {
    // A server's patch may not make a plan hold more than the editor lets anyone store.
    model::logWarning("A plan's patch from the inference service was not applied: " +
                      problems.front().english);
    return plan;
  }
  return patched;
}

std::vector<model::Plan> advancePlanIndex(const std::vector<model::PlanState>& states,
                                          const std::vector<model::Plan>& plans) {
  // States and plans are paired by position, so lists of different lengths are refused before any
  // plan is advanced.
  if (states.size() != plans.size()) {
    throw std::invalid_argument("advancePlanIndex needs one state per plan");
  }
  std::vector<model::Plan> out;
  out.reserve(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    out.push_back(advancedPlan(states[i], plans[i]));
  }
  return out;
}

model::Plan advancedPlan(const model::PlanState& state, model::Plan plan) {
  const Json& desc = plan.model.desc.json();
  if (plan.deleted || !model::isOutputStatus(state.status) || !desc.is_array() || desc.empty()) {
    // An empty list has nothing to rotate through; its index is left alone.
    return plan;
  }
  if (!plan.model.index) {
    // Built aside because desc refers into the plan being changed. ["A", "B"] becomes ["B"], and
    // the last text leaves an empty list, which the guard above then skips.
    Json rest = desc;
    rest.erase(rest.begin());
    plan.model.desc = model::JsonValue(std::move(rest));
  } else {
    const auto length = static_cast<std::int64_t>(desc.size());
    const std::int64_t current = *plan.model.index;
    // The index runs from 1 to length and wraps. For three items, 2 gives 3, 3 gives (3 % 3) + 1 =
    // 1, and an index of 5 left from a longer list gives (5 % 3) + 1 = 3.
    plan.model.index = current >= length ? (current % length) + 1 : current + 1;
  }
  return plan;
}

bool stateChangesPlan(const model::PlanState& state, const model::Plan& plan) {
  if (state.needDel == true || hasPatch(state)) {
    return true;
  }
  const Json& desc = plan.model.desc.json();
  // The exact opposite of the guard in advancedPlan; the two must stay in step.
  return !plan.deleted && model::isOutputStatus(state.status) && desc.is_array() && !desc.empty();
}

// Ignores the status, so it is also true for a state that changes nothing.
bool stateOnlyMovesPlanOn(const model::PlanState& state) {
  return state.needDel != true && !hasPatch(state);
}

}  // namespace qm::engine
