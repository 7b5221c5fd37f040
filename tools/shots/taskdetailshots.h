#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The task page (fresh with its reminder diagnosis, edited, in the trash) and the potential-task
// page with its sub-tasks, opened from the rows of My Day.
std::vector<Shot> taskDetailShots();

}  // namespace qm::shots
