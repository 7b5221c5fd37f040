#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::infer {

// A day inside a period or an offset from a day: "Kd" / "Kday" (K days, letter case ignored)
// or "KMon" (the K-th such weekday). K is left out as often as not.
struct DaySpec {
  // 0 for a count of days, else the weekday 1 (Monday) to 7.
  int weekday = 0;
  // K as written; none when left out. A K too large for 64 bits reads as the largest value,
  // which no period or offset reaches.
  std::optional<std::int64_t> count{};

  friend bool operator==(const DaySpec&, const DaySpec&) = default;
};

// Weekdays are the short names ("Mon", "Tues", ...), and the full ones too when
// fullWeekdayNames; none for any other text.
std::optional<DaySpec> parseDaySpec(std::string_view text, bool fullWeekdayNames);

}  // namespace qm::infer
