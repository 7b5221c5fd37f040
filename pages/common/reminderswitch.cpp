/*
 * Derives the row's icon from its value at construction, on a change by the user and in setValue,
 * so that the two stay in step.
 */
#include "pages/common/reminderswitch.h"

#include <QLabel>
#include <utility>

#include "pages/common/qtext.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

Icon alarmIcon(bool on) {
  return on ? Icon::alarmOn : Icon::alarmOff;
}

}  // namespace

ReminderSwitch::ReminderSwitch(const services::AppLocalizations& texts, bool value,
                               std::function<void(bool)> onChanged, QWidget* parent)
    : SwitchRow(
          alarmIcon(value), qs(texts.pick("提醒", "Reminder")), value,
          [this, onChanged = std::move(onChanged)](bool on) {
            // The icon changes before the owner is told, and also when there is no onChanged to
            // call.
            setIcon(alarmIcon(on));
            if (onChanged) {
              onChanged(on);
            }
          },
          "reminderSwitch", parent) {}

void ReminderSwitch::setValue(bool value) {
  setChecked(value);
  setIcon(alarmIcon(value));
}

}  // namespace qm::pages
