#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The progress accounts: the list with balances in both states, its add sheet, an account's
// editor with today's summary, and the change log.
std::vector<Shot> progressShots();

}  // namespace qm::shots
