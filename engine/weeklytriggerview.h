#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/valuerecord.h"

namespace qm::model {
class TriggerModel;
}

namespace qm::engine {

// A trigger read as "every N weeks on these weekdays". The default interval is 10, as the
// weekly editor starts from it.
struct WeeklyTriggerView {
  int interval = 10;
  // Monday first.
  std::array<bool, 7> days{};

  // Every week on the chosen weekdays (dateRP every ["Mon", "Thur"]), or every N weeks on the
  // first of them (advancedRP every "Nweek" on "Mon"); none when no weekday is chosen.
  std::optional<model::TriggerModel> toRule() const;
  // A weekday switched on or off (0 Monday); a longer interval fires on one weekday only, so
  // switching one on there switches the others off.
  WeeklyTriggerView withWeekday(int weekday, bool on) const;
  // From every week to a longer interval only the first chosen weekday stays.
  WeeklyTriggerView withInterval(int next) const;

  friend bool operator==(const WeeklyTriggerView&, const WeeklyTriggerView&) = default;
  std::string toString() const {
    return model::RecordText("WeeklyTriggerView")
        .field("interval", interval)
        .field("days", std::vector<bool>(days.begin(), days.end()))
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const WeeklyTriggerView& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
