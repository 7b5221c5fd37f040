#pragma once

#include <string>

#include "services/applocalizations.h"

// The actions a row of a task list or a plan list offers from its buttons and its menu.
namespace qm::engine {

enum class RowAction { remove, copy, purge, restore };

struct RowActionEntry {
  RowAction action;
  std::string label;
  // Drawn in the error colours.
  bool destructive = false;
  friend bool operator==(const RowActionEntry&, const RowActionEntry&) = default;
};

// The action with its label ("Delete", "Copy", "Del Forever", "Restore"); the two that take the
// item away are destructive.
RowActionEntry rowActionEntry(RowAction action, const services::AppLocalizations& l10n);

}  // namespace qm::engine
