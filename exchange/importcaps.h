#pragma once

#include <cstddef>
#include <optional>

#include "model/planbounds.h"

namespace qm::exchange {

// How much text each import reads, derived from the bounds of what it imports, so that whatever
// the program exports imports again.

// Task import: the lines or task JSON a user pastes (the program exports no task list for it).
inline constexpr std::size_t kMaxTaskImportTextBytes = std::size_t{64} * 1024 * 1024;

// Plan import: the largest export of a category, every plan there may be at its largest, in
// the compact list the export writes ("[" and "]", a "," between two plans).
inline constexpr std::size_t kMaxPlanImportTextBytes =
    model::kMaxPlans * (model::kMaxPlanDefinitionBytes + 1) + 1;

// The description list import: every description a plan may hold, one a line.
inline constexpr std::size_t kMaxDescriptionListTextBytes =
    model::kMaxPlanDefinitionBytes + model::kMaxPlanDescriptions;

}  // namespace qm::exchange
