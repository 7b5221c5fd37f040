#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The shared pieces: every dialog and picker, the overlays and the editor frame with a sample
// body.
std::vector<Shot> commonShots();

}  // namespace qm::shots
