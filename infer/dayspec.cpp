/*
 * Splits a text into leading digits and the name after them, which must match as a whole: "3Mon"
 * gives count 3 and weekday 1, "3 Mon" gives none.
 */
#include "infer/dayspec.h"

#include <limits>
#include <string>

#include "model/planvalidation.h"

namespace qm::infer {

std::optional<DaySpec> parseDaySpec(std::string_view text, bool fullWeekdayNames) {
  std::size_t digits = 0;
  std::int64_t count = 0;
  bool overflow = false;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (__builtin_mul_overflow(count, 10, &count) ||
        __builtin_add_overflow(count, text[digits] - '0', &count)) {
      // The flag stays set while the remaining digits are still consumed, so the name is found and
      // the wrapped count is never used.
      overflow = true;
    }
    ++digits;
  }
  DaySpec daySpec;
  if (digits > 0) {
    daySpec.count = overflow ? std::numeric_limits<std::int64_t>::max() : count;
  }
  const std::string_view rest = text.substr(digits);
  std::string lower(rest);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (lower == "d" || lower == "day") {
    return daySpec;
  }
  for (std::size_t i = 0; i < model::weekdayShortNames.size(); ++i) {
    // Compares the text as written, not the lowered copy: "2DAY" is read, "2mon" is not.
    if (rest == model::weekdayShortNames[i] ||
        (fullWeekdayNames && rest == model::weekdayFullNames[i])) {
      daySpec.weekday = static_cast<int>(i) + 1;
      return daySpec;
    }
  }
  return std::nullopt;
}

}  // namespace qm::infer
