#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/plan.h"
#include "model/plancatg.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

// Plans by the uuid of their category; none holds the plans without a category.
using PlansByCategory = std::map<std::optional<UuidBytes>, std::vector<Plan>>;

// The plans grouped by category, each group in the order of the list. A category of all-zero
// bytes is no category, like every other link.
PlansByCategory groupPlansByCategory(const std::vector<Plan>& plans);

// What the plans overview shows: the categories in their order and the plans of each.
struct CategoriesWithPlans {
  std::vector<PlanCatg> categories{};
  PlansByCategory plans{};

  friend bool operator==(const CategoriesWithPlans&, const CategoriesWithPlans&) = default;
  std::size_t hash() const;
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const CategoriesWithPlans& value) {
    return out << value.toString();
  }
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::CategoriesWithPlans> {
  std::size_t operator()(const qm::model::CategoriesWithPlans& value) const noexcept {
    return value.hash();
  }
};
