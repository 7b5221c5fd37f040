#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "infer/daycalendar.h"

namespace qm::infer {

// One date value of a date rule or a condition list, read once and then matched against days:
// "day", a weekday, a month, a solar term, "Y-M-D", "M-D", "D", "农历M-D", "农历M-D闰",
// "农历D" (and "农历D闰": that day of any leap month).
class DateValue {
 public:
  // None for a text that is not a date value (in a condition list it is then a tag).
  static std::optional<DateValue> parse(std::string_view text);

  bool matches(const DayInfo& day) const;

 private:
  enum class Kind { everyDay, weekday, month, solarTerm, calendar, lunar };

  Kind m_kind = Kind::everyDay;
  // weekday 1..7, month 1..12 or term index, by kind.
  int m_number = 0;
  // Calendar and lunar dates: the parts given (0 when left out).
  std::int64_t m_year = 0;
  std::int64_t m_month = 0;
  std::int64_t m_day = 0;
  bool m_leap = false;
};

}  // namespace qm::infer
