#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The editor sections and fields of a task, a plan and a potential task side by side, the
// dialogs they open, and the filter sheet, bar and banner.
std::vector<Shot> sectionShots();

}  // namespace qm::shots
