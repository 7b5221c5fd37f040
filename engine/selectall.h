#pragma once

#include <set>
#include <vector>

#include "model/uuidbytes.h"

namespace qm::engine {

// Whether the selection holds every item listed now. Counts alone would take a selection that
// kept the uuid of an item gone from the list for a full one; an empty list is never all
// selected.
bool selectsAll(const std::vector<model::UuidBytes>& listed,
                const std::set<model::UuidBytes>& selected);

// The selection after the select-all toggle is pressed over the items listed now: nothing when
// all of them were selected, else exactly the listed ones.
std::set<model::UuidBytes> toggledSelectAll(const std::vector<model::UuidBytes>& listed,
                                            const std::set<model::UuidBytes>& selected);

}  // namespace qm::engine
