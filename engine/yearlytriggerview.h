#pragma once

#include <ostream>
#include <string>

#include "model/valuerecord.h"

namespace qm::engine {

// A trigger read as a yearly rule: every N years on the nth unit from the start (mode 1) or the
// end (mode -1) of the year, or on a fixed date (mode 2: 0-based month and day).
struct YearlyTriggerView {
  int interval = 1;
  int mode = 1;
  int nth = 1;
  std::string unit = "day";
  int month = 0;
  int day = 0;

  friend bool operator==(const YearlyTriggerView&, const YearlyTriggerView&) = default;
  std::string toString() const {
    return model::RecordText("YearlyTriggerView")
        .field("interval", interval)
        .field("mode", mode)
        .field("nth", nth)
        .field("unit", unit)
        .field("month", month)
        .field("day", day)
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const YearlyTriggerView& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
