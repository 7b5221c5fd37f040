#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "model/datetime.h"
#include "model/valuerecord.h"

namespace qm::engine {

// A trigger read as "every N days", optionally from a start date.
struct DailyTriggerView {
  std::optional<model::DateTime> startDate{};
  int interval = 1;

  friend bool operator==(const DailyTriggerView&, const DailyTriggerView&) = default;
  std::string toString() const {
    return model::RecordText("DailyTriggerView")
        .field("startDate", startDate)
        .field("interval", interval)
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const DailyTriggerView& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
