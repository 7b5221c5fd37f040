/*
 * Turns numbers into text: rounded tenths give the single decimal, and positions counted from the
 * right place the commas.
 */
#include "model/decimaltext.h"

#include <cmath>
#include <cstdint>

namespace qm::model {

std::string formatOneDecimal(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Infinity" : "Infinity";
  }
  const double tenths = std::round(value * 10);
  if (tenths == 0) {
    return "0.0";
  }
  if (std::fabs(tenths) >= 1e18) {
    // Beyond the exact integers: the plain form is as close as it gets.
    return std::to_string(value);
  }
  // The sign is put back separately, because -0.5 has whole part 0: tenths -5 gives "-", "0" and
  // "5".
  const auto whole = static_cast<std::int64_t>(std::fabs(tenths));
  return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

std::string formatGroupedCount(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // In "2000" three digits remain at i = 1, so the comma goes there.
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      out += ',';
    }
    out += digits[i];
  }
  return out;
}

}  // namespace qm::model
