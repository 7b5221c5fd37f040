#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The add-task bar over today's list, empty and with a typed draft; the new-task form open in
// the bottom sheet for today (with a few options set) and for the tasks without a date.
std::vector<Shot> newItemShots();

}  // namespace qm::shots
