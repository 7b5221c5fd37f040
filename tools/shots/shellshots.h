#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The shell: the window on its not-found page, the navigation menu (as it is now and with every
// destination), and the licences list and one licence.
std::vector<Shot> shellShots();

}  // namespace qm::shots
