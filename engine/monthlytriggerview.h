#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "model/valuerecord.h"

namespace qm::model {
class TriggerModel;
}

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

  // A fixed day of every month (dateRP every ["15"]), or the nth day or weekday from the start
  // (on) or the end (last) of every N months or of one named month of every year (advancedRP
  // every "2month" or "Mar", on or last "2Mon"). An interval below -11 names December.
  model::TriggerModel toRule() const;
  // How far the nth counts: a month has up to 31 days or 5 of a weekday.
  static int largestNth(std::string_view unit);

  // A fixed date repeats every period: its interval does not turn.
  MonthlyTriggerView withInterval(int next) const;
  MonthlyTriggerView withMode(int next) const {
    MonthlyTriggerView view = *this;
    view.mode = next;
    return view;
  }
  MonthlyTriggerView withNth(int next) const {
    MonthlyTriggerView view = *this;
    view.nth = next;
    return view;
  }
  // The nth stays as it is, even beyond the new unit's count, until withNthInRange.
  MonthlyTriggerView withUnit(std::string next) const {
    MonthlyTriggerView view = *this;
    view.unit = std::move(next);
    return view;
  }
  MonthlyTriggerView withDay(int next) const {
    MonthlyTriggerView view = *this;
    view.day = next;
    return view;
  }
  // An nth beyond its unit's count brought to the last one.
  MonthlyTriggerView withNthInRange() const;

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
