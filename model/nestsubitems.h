#pragma once

#include <vector>

#include "model/plan.h"
#include "model/taskwrapper.h"

namespace qm::model {

// Nests a flat list one level deep: every item without a parent whose id has children in the
// list (items whose parent id is that id) is replaced by a copy carrying them, in list order, as
// its sub-items. Children stay in the list as well, unchanged; an item with a parent never gets
// sub-items; an item without an id gets none either. Same length and order as the input.
std::vector<Plan> nestSubItems(std::vector<Plan> plans);
std::vector<TaskWrapper> nestSubItems(std::vector<TaskWrapper> items);

}  // namespace qm::model
