#pragma once

#include <ostream>
#include <string>

#include "model/valuerecord.h"

namespace qm::engine {

// A trigger read as a monthly rule.
//   interval: above 0 a number of months; 0 down to -11 one month of the year (0 January,
//             -11 December).
//   mode:     1 the nth unit from the start of the month, -1 from its end, 2 a fixed day.
//   unit:     "day" (or another day unit) or a weekday name as written in the rule.
//   day:      0-based day of the month, for mode 2.
struct MonthlyTriggerView {
  int interval = 1;
  int mode = 1;
  int nth = 1;
  std::string unit = "day";
  int day = 0;

  friend bool operator==(const MonthlyTriggerView&, const MonthlyTriggerView&) = default;
  std::string toString() const {
    return model::RecordText("MonthlyTriggerView")
        .field("interval", interval)
        .field("mode", mode)
        .field("nth", nth)
        .field("unit", unit)
        .field("day", day)
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const MonthlyTriggerView& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
