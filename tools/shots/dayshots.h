#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// My Day: today with done, timed, coloured, banner and nested tasks; a future day with the
// previews of plans; an empty day; the tasks without a date; a filtered day; the day selector.
std::vector<Shot> dayShots();

}  // namespace qm::shots
