/*
 * Holds the number and date helpers behind the record text and hash templates. formatDouble prints
 * the shortest digits that read back as the same value, then adjusts them to one fixed style.
 */
#include "model/valuerecord.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qm::model {

std::string formatDouble(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  char buffer[400];
  const double magnitude = std::fabs(value);
  // Plain decimals between 1e-6 and 1e21, exponent form outside, as common number printers do.
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  if (error != std::errc()) {
    return std::to_string(value);
  }
  std::string text(buffer, end);
  if (exponent) {
    // "1.5e-07" -> "1.5e-7"
    const std::size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
      std::size_t digits = e + 2;
      // Leading zeros of the exponent go, but the last digit stays: in "1e-07" the scan starts at
      // index 3, erases one zero and stops at "1e-7".
      while (digits + 1 < text.size() && text[digits] == '0') {
        text.erase(digits, 1);
      }
    }
  } else if (text.find('.') == std::string::npos) {
    // Whole numbers get a fraction, so 5 prints as "5.0" and stays distinct from an integer.
    text += ".0";
  }
  return text;
}

std::string dateTimeText(const DateTime& value) {
  std::string text = value.toIsoString();
  const std::size_t t = text.find('T');
  if (t != std::string::npos) {
    text[t] = ' ';
  }
  return text;
}

std::size_t hashDouble(double value) {
  if (value == 0) {
    value = 0;  // -0.0 == 0.0
  }
  return std::hash<double>{}(value);
}

}  // namespace qm::model
