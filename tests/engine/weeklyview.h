#pragma once

#include <cstddef>
#include <vector>

#include "engine/weeklytriggerview.h"

namespace qm::test {

// A weekly view every `interval` weeks on the given days, 0 for Monday.
inline engine::WeeklyTriggerView weekly(int interval, std::vector<int> days) {
  engine::WeeklyTriggerView view{.interval = interval, .days = {}};
  for (const int day : days) {
    view.days[static_cast<std::size_t>(day)] = true;
  }
  return view;
}

}  // namespace qm::test
