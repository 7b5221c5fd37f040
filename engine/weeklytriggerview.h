#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "model/valuerecord.h"

namespace qm::engine {

// A trigger read as "every N weeks on these weekdays". The default interval is 10, as the
// weekly editor starts from it.
struct WeeklyTriggerView {
  int interval = 10;
  // Monday first.
  std::array<bool, 7> days{};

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
