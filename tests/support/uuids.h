#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/uuidbytes.h"

namespace qm::test {

// Id number `last`: fifteen zero bytes and `last`, so ids sort by their number. (The section
// fixture's uuidOf sets a first byte as well; the names keep the two apart.)
inline model::UuidBytes uuidNo(std::uint8_t last) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[15] = last;
  return model::UuidBytes(bytes);
}

// An id whose bytes count up from `first`, so that no byte of it is zero by accident.
inline model::UuidBytes countingUuid(std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(first + i);
  }
  return model::UuidBytes(bytes);
}

}  // namespace qm::test
