#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The plan editor: a weekly plan with two triggers, a plan of a lunar date with a list of
// descriptions, a sub-plan, and the weekly plan's lower sections opened.
std::vector<Shot> planEditShots();

}  // namespace qm::shots
