#pragma once

class QIcon;

namespace qm::app {

// The program's icon in every size drawn for it (from the program's resources): the window's
// and the task switcher's, also when the program is not installed.
QIcon applicationIcon();

}  // namespace qm::app
