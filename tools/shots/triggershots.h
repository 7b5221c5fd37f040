#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The trigger dialog with the editor of each easy form (and a refused Save, and a trigger no
// form can edit), and the add-trigger menu, each over a plain page.
std::vector<Shot> triggerShots();

}  // namespace qm::shots
