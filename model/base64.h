#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::model {

enum class Base64Alphabet {
  standard,  // "+" and "/"
  urlSafe,   // "-" and "_"
  either,    // reads both; for texts that may come from either writer
};

std::string base64Encode(std::span<const std::uint8_t> bytes,
                         Base64Alphabet alphabet = Base64Alphabet::standard, bool pad = true);

// Padding is optional, but when present it must complete the last group. Characters outside the
// alphabet, or a length that no encoding produces, give none.
std::optional<std::vector<std::uint8_t>> base64Decode(
    std::string_view text, Base64Alphabet alphabet = Base64Alphabet::standard);

}  // namespace qm::model
