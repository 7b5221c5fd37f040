/*
 * Carries the editor's Save and Copy to the database through PlanInfosDao, and reads back stored
 * plans and their descendants. Save takes both sides of the update from the controller, the plan
 * as received and the plan as edited. It must therefore run before the controller's markSaved(),
 * which would make the edited plan the received one.
 */
#include "engine/planeditsave.h"

#include <deque>
#include <set>
#include <stdexcept>
#include <utility>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "engine/orderkeys.h"
#include "engine/planeditcontroller.h"
#include "model/planholding.h"

namespace qm::engine {

void savePlanEntry(const data::PlanInfosDao& plans, const model::Plan& stored,
                   const model::Plan& edited) {
  // A plan without a parent never matches here, since an empty optional is unequal to any uuid.
  if (edited.link.parentId == edited.uuid) {
    return;
  }
  plans.updatePlan(stored, edited);
}

void savePlanFromEditor(data::AppDatabase& database, const PlanEditController& controller) {
  const data::PlanInfosDao plans(database);
  const model::Plan saved = controller.toPlan();
  database.transaction([&] {
    savePlanEntry(plans, controller.plan(), saved);
    if (!controller.categoryChanged()) {
      return;
    }
    for (const model::Plan& sub : plans.getSubPlans(saved.uuid)) {
      // sub stays untouched as the stored side of the update, so the category is the only
      // difference between the two.
      model::Plan moved = sub;
      moved.category = saved.category;
      savePlanEntry(plans, sub, moved);
    }
  });
}

model::UuidBytes copyPlanFromEditor(data::AppDatabase& database, const PlanEditController& copy) {
  const std::optional<model::PlanCatg>& category = copy.selectedCategory();
  const model::Plan plan = model::Plan::create(
      copy.value(), model::UuidBytes::zero(), seqPlus(copy.plan().seq, 2), copy.parentId(),
      copy.progressId(), model::DateTime(),
      category ? std::optional<model::UuidBytes>(category->uuid) : std::nullopt);
  // Has to come before insertPlan, so that a copy out of bounds throws while nothing is written.
  model::requireWithinPlanBounds(plan.model);
  return data::PlanInfosDao(database).insertPlan(plan);
}

std::string storedPlanJson(data::AppDatabase& database, const model::UuidBytes& uuid) {
  const std::optional<model::Plan> stored = data::PlanInfosDao(database).getPlanByUuid(uuid);
  if (!stored) {
    throw std::runtime_error("Plan not found");
  }
  return stored->model.toJsonString();
}

std::vector<model::UuidBytes> subPlanTree(const data::PlanInfosDao& plans,
                                          const model::UuidBytes& uuid) {
  std::vector<model::UuidBytes> found;
  // Seeding the set with the starting plan keeps it out of its own result when a ring leads back
  // to it.
  std::set<model::UuidBytes> seen{uuid};
  std::deque<model::UuidBytes> waiting{uuid};
  while (!waiting.empty()) {
    // Copied, not referenced, because pop_front destroys the element.
    const model::UuidBytes parent = waiting.front();
    waiting.pop_front();
    for (const model::Plan& sub : plans.getSubPlans(parent)) {
      // Only a uuid not met before is listed and queued, which bounds the walk. With B and C under
      // A, and D under B, the result for A is B, C, D.
      if (seen.insert(sub.uuid).second) {
        found.push_back(sub.uuid);
        waiting.push_back(sub.uuid);
      }
    }
  }
  return found;
}

}  // namespace qm::engine
