#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The plans page: the overview of three categories with nested plans, one category's list, the
// category editor, the plan import page, the new-plan form and the multi-select page of plans.
std::vector<Shot> planShots();

}  // namespace qm::shots
