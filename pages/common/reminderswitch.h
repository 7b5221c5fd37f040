#pragma once

#include <functional>

#include "pages/common/listrow.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The "Reminder" switch row; its icon is an alarm while on and a muted alarm while off. A change
// by the user goes to onChanged; the owner stores it and gives the row its new value.
class ReminderSwitch final : public SwitchRow {
  Q_OBJECT

 public:
  ReminderSwitch(const services::AppLocalizations& texts, bool value,
                 std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  void setValue(bool value);
};

}  // namespace qm::pages
