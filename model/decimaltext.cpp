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
  const auto whole = static_cast<std::int64_t>(std::fabs(tenths));
  return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

}  // namespace qm::model
