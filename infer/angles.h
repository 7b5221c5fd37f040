#pragma once

#include <numbers>

namespace qm::infer {

// Degrees to radians and back, for the astronomy of the sun.
inline constexpr double kRadians = std::numbers::pi / 180.0;
inline constexpr double kDegrees = 180.0 / std::numbers::pi;

}  // namespace qm::infer
