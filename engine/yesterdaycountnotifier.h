#pragma once

#include <cstdint>
#include <optional>

#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// The number of yesterday's unfinished tasks found by the start-up check, for the My Day page to
// announce; none at first and again once the page has taken it.
class YesterdayCountNotifier : public state::Notifier<std::optional<std::int64_t>> {
 public:
  std::optional<std::int64_t> build(state::Ref&) override { return std::nullopt; }

  void set(std::optional<std::int64_t> count) { setState(count); }
  void reset() { setState(std::nullopt); }
};

}  // namespace qm::engine
