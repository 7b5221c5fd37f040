#pragma once

#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::shots {

// The window with the notice of a refused database file in place of its pages: a file that is
// no database, one from a newer version, one that may not be written.
std::vector<Shot> databaseProblemShots();

}  // namespace qm::shots
