#pragma once

#include <ostream>
#include <string>

#include "model/valuerecord.h"

namespace qm::engine {

// A dependency rule read as "when ifName", or count units after (direction 1) or before
// (direction -1) it.
struct WhatIfTriggerView {
  std::string ifName{};
  int direction = 0;
  int count = 1;
  std::string unit = "day";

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
