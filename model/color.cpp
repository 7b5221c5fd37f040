/*
 * Writes a colour as fixed-width hexadecimal text and reads one from a JSON integer.
 */
#include "model/color.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace qm::model {

std::string Color::toString() const {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "Color(0x%08x)", static_cast<unsigned>(argb));
  return buffer;
}

std::optional<Color> colorFromJson(const Json& value) {
  if (value.is_number_integer()) {
    // The unsigned cast makes the mask well defined for negative numbers: -1 gives 0xffffffff,
    // opaque white.
    return Color{static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.get<std::int64_t>()) &
                                            0xFFFFFFFFULL)};
  }
  if (value.is_number_unsigned()) {
    return Color{static_cast<std::uint32_t>(value.get<std::uint64_t>() & 0xFFFFFFFFULL)};
  }
  return std::nullopt;
}

}  // namespace qm::model
