#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// Pages and dialogs of the other shots as they stand after the window was shrunk from its
// default width to the narrowest one while they were open: NAME-shrunk, light and dark.
std::vector<Shot> shrunkShots(const std::vector<Shot>& shots);

}  // namespace qm::shots
