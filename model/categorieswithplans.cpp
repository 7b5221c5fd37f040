/*
 * Groups plans under their category's link and gives the overview record its hash and text.
 */
#include "model/categorieswithplans.h"

#include "model/linkmodel.h"

namespace qm::model {

PlansByCategory groupPlansByCategory(const std::vector<Plan>& plans) {
  PlansByCategory out;
  for (const Plan& plan : plans) {
    // Indexing creates a group at its first plan, so a category without plans has no entry.
    out[linkIdOrNone(plan.category)].push_back(plan);
  }
  return out;
}

std::size_t CategoriesWithPlans::hash() const {
  return hashFields(categories, plans);
}

std::string CategoriesWithPlans::toString() const {
  return RecordText("CategoriesWithPlans")
      .field("categories", categories)
      .field("plans", plans)
      .finish();
}

}  // namespace qm::model
