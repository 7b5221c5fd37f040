#pragma once

#include <functional>

namespace qm::pages {

// Leaves the editor for a related page: the editor asks about unsaved changes first, then runs
// the step that opens that page.
using LeaveEditor = std::function<void(std::function<void()> next)>;

}  // namespace qm::pages
