#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/jsonread.h"

namespace qm::model {

// An sRGB colour with alpha, held as one 32-bit ARGB value (alpha in the top byte), which is also
// its JSON form.
struct Color {
  std::uint32_t argb = 0;

  int alpha() const { return static_cast<int>((argb >> 24) & 0xFF); }
  int red() const { return static_cast<int>((argb >> 16) & 0xFF); }
  int green() const { return static_cast<int>((argb >> 8) & 0xFF); }
  int blue() const { return static_cast<int>(argb & 0xFF); }
  // The channels as fractions of 1.
  double alphaF() const { return alpha() / 255.0; }
  double redF() const { return red() / 255.0; }
  double greenF() const { return green() / 255.0; }
  double blueF() const { return blue() / 255.0; }

  friend bool operator==(const Color&, const Color&) = default;
  std::size_t hash() const { return std::hash<std::uint32_t>{}(argb); }
  // "Color(0xffff0000)"
  std::string toString() const;
};

// Only a JSON integer gives a colour (its low 32 bits); anything else gives none.
std::optional<Color> colorFromJson(const Json& value);

}  // namespace qm::model

template <>
struct std::hash<qm::model::Color> {
  std::size_t operator()(const qm::model::Color& value) const noexcept { return value.hash(); }
};
