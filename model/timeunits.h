#pragma once

#include <cstdint>

namespace qm::model {

// Microseconds, the unit of the model's instants and durations.
inline constexpr std::int64_t kMicrosPerSecond = 1'000'000;

}  // namespace qm::model
