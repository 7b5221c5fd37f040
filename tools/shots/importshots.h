#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The text import page: the task import with an answer shown, the whole-data form with
// "From File" while it works, and a paste too large to show held (also at the narrowest window).
std::vector<Shot> importShots();

}  // namespace qm::shots
