#pragma once

#include <cstddef>

namespace qm::model {

// The most plans that are not deleted: creating, copying, restoring and importing plans stop
// there, and a day's generation makes at most one task of each.
inline constexpr std::size_t kMaxPlans = 100;

// What one plan may hold, checked by plan validation, so every door that makes or changes a plan
// (the editor, the description list import, plan import, copy) keeps it. The descriptions are
// counted one by one; the whole definition is measured as it is stored (its compact JSON text in
// UTF-8), which also bounds a category's export and so what a plan import must read.
inline constexpr std::size_t kMaxPlanDescriptions = 1'000;
inline constexpr std::size_t kMaxPlanDefinitionBytes = std::size_t{1024} * 1024;

}  // namespace qm::model
