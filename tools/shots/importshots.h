#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The text import page: the task import with an answer shown, and the whole-data form with
// "From File" while it works.
std::vector<Shot> importShots();

}  // namespace qm::shots
