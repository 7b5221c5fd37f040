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

// A trigger read as a yearly rule: every N years on the nth unit from the start (mode 1) or the
// end (mode -1) of the year, or on a fixed date (mode 2: 0-based month and day).
struct YearlyTriggerView {
  int interval = 1;
  int mode = 1;
  int nth = 1;
  std::string unit = "day";
  int month = 0;
  int day = 0;

  // A fixed date of every year (dateRP every ["3-15"]), or the nth day or weekday from the
  // start (on) or the end (last) of every N years (advancedRP every "Nyear", on or last "10day").
  model::TriggerModel toRule() const;
  // How far the nth counts: a year has up to 366 days or 53 of a weekday.
  static int largestNth(std::string_view unit);

  // A fixed date repeats every period: its interval does not turn.
  YearlyTriggerView withInterval(int next) const;
  YearlyTriggerView withMode(int next) const {
    YearlyTriggerView view = *this;
    view.mode = next;
    return view;
  }
  YearlyTriggerView withNth(int next) const {
    YearlyTriggerView view = *this;
    view.nth = next;
    return view;
  }
  // The nth stays as it is, even beyond the new unit's count, until withNthInRange.
  YearlyTriggerView withUnit(std::string next) const {
    YearlyTriggerView view = *this;
    view.unit = std::move(next);
    return view;
  }
  YearlyTriggerView withMonth(int next) const {
    YearlyTriggerView view = *this;
    view.month = next;
    return view;
  }
  YearlyTriggerView withDay(int next) const {
    YearlyTriggerView view = *this;
    view.day = next;
    return view;
  }
  // An nth beyond its unit's count brought to the last one.
  YearlyTriggerView withNthInRange() const;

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
