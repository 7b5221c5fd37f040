#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "infer/civildate.h"
#include "infer/lunarcalendar.h"

namespace qm::infer {

// What the rules ask about one day.
struct DayInfo {
  std::int64_t days = 0;
  CivilDate date{};
  int weekday = 4;  // 1 Monday .. 7 Sunday
  std::optional<LunarDate> lunar{};
  // The solar term whose date (in UTC+8) this is.
  std::optional<int> solarTerm{};
};

// The days of one evaluation, each worked out once: the rules of many plans ask about the same
// few hundred days, and solar terms cost an ephemeris search.
class DayCalendar {
 public:
  // Throws std::out_of_range for a day beyond the calendar's bounds.
  const DayInfo& at(std::int64_t days);

 private:
  std::optional<int> termOn(std::int64_t days, int year);

  std::unordered_map<std::int64_t, DayInfo> m_days;
  // Per Gregorian year: the day of each term, or none outside the years terms are known for.
  std::unordered_map<int, std::optional<std::array<std::int64_t, 24>>> m_termDays;
};

}  // namespace qm::infer
