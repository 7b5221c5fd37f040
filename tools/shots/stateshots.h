#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// States that no page shot shows by itself: every list page of a new profile with its empty
// state, in the window's usual size and at its narrowest, and the focus ring of each kind of
// control, at rest and focused.
std::vector<Shot> stateShots();

}  // namespace qm::shots
