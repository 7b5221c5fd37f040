#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "model/datetime.h"
#include "model/valuerecord.h"

namespace qm::model {
class TriggerModel;
}

namespace qm::engine {

// A trigger read as "every N days", optionally from a start date.
struct DailyTriggerView {
  std::optional<model::DateTime> startDate{};
  int interval = 1;

  // Every day for an interval of 1 (dateRP every ["day"], the start day dropped), else every
  // "Nday" from the start day when there is one (advancedRP).
  model::TriggerModel toRule() const;
  // The form keeps its start day while the interval is 1, so turning back to a longer interval
  // brings it back.
  DailyTriggerView withInterval(int next) const {
    DailyTriggerView view = *this;
    view.interval = next;
    return view;
  }
  // The interval wheel's step: as above, and a form without a start day that turns from every
  // day to a longer interval starts from today, so that its days are counted from the day it
  // was made instead of from 1970. A start day cleared afterwards stays cleared.
  DailyTriggerView withInterval(int next, const model::DateTime& today) const;
  DailyTriggerView withStartDate(std::optional<model::DateTime> date) const {
    DailyTriggerView view = *this;
    view.startDate = date;
    return view;
  }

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
