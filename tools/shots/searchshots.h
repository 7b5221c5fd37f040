#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The search page (with the default query, with results, scrolled so that its header has
// collapsed, without results) and the details panels of an account and of a plan.
std::vector<Shot> searchShots();

}  // namespace qm::shots
