#pragma once

#include <string>
#include <vector>

#include "services/applocalizations.h"

namespace qm::engine {

// What the My Day menu knows when it opens.
struct DayMenuContext {
  // A day is shown, not the tasks without a date.
  bool dayShown = true;
  // The filtered list has data and at least one item (loading and errors count as none).
  bool hasItems = false;
  // The shown day's potential-task check has data and it is false (loading counts as none).
  bool hasPotentialTasks = false;
};

struct DayMenuEntry {
  // "import", "export", "multi-select" or "delete_ptasks".
  std::string value;
  std::string label;
  friend bool operator==(const DayMenuEntry&, const DayMenuEntry&) = default;
};

// The entries offered, in menu order.
std::vector<DayMenuEntry> dayMenuEntries(const DayMenuContext& context,
                                         const services::AppLocalizations& l10n);

}  // namespace qm::engine
