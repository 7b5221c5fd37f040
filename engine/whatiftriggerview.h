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

// A dependency rule read as "when ifName", or count units after (direction 1) or before
// (direction -1) it.
struct WhatIfTriggerView {
  std::string ifName{};
  int direction = 0;
  int count = 1;
  std::string unit = "day";

  // When the condition holds (dependP if "rain"), or the span after or before it (after or
  // before "3day").
  model::TriggerModel toRule() const;
  // How far the span counts: up to 99 days or 15 weeks of a weekday.
  static int largestCount(std::string_view unit);

  WhatIfTriggerView withIfName(std::string next) const {
    WhatIfTriggerView view = *this;
    view.ifName = std::move(next);
    return view;
  }
  // Firing when the condition holds keeps the span in the form, for a later after or before.
  WhatIfTriggerView withDirection(int next) const {
    WhatIfTriggerView view = *this;
    view.direction = next;
    return view;
  }
  WhatIfTriggerView withCount(int next) const {
    WhatIfTriggerView view = *this;
    view.count = next;
    return view;
  }
  // The count stays as it is, even beyond the new unit's, until withCountInRange.
  WhatIfTriggerView withUnit(std::string next) const {
    WhatIfTriggerView view = *this;
    view.unit = std::move(next);
    return view;
  }
  // A count beyond its unit's brought to the last one.
  WhatIfTriggerView withCountInRange() const;

  friend bool operator==(const WhatIfTriggerView&, const WhatIfTriggerView&) = default;
  std::string toString() const {
    return model::RecordText("WhatIfTriggerView")
        .field("ifName", ifName)
        .field("direction", direction)
        .field("count", count)
        .field("unit", unit)
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const WhatIfTriggerView& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
