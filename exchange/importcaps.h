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

// Whole-data import, pasted: a paste is copied, measured and handed over on the window's thread
// (about 0.6 s for 100 MiB here), so it takes at most what the largest other import does. A
// profile's export has no bound (its tasks have none); it is written to a file when large, and
// a file is read off the window's thread at any size memory holds.
inline constexpr std::size_t kMaxFullImportPasteBytes = kMaxPlanImportTextBytes;

// The description list import: every description a plan may hold, one a line.
inline constexpr std::size_t kMaxDescriptionListTextBytes =
    model::kMaxPlanDefinitionBytes + model::kMaxPlanDescriptions;

}  // namespace qm::exchange
