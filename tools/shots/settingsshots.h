#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The settings page in the window: each card, the messages of a failed save, the zone picker,
// and the window in the dark theme over a background image.
std::vector<Shot> settingsShots();

}  // namespace qm::shots
