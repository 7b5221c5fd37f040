#pragma once

#include <cstdint>
#include <optional>

#include "infer/civildate.h"
#include "infer/dayspec.h"
#include "model/triggermodel.h"

namespace qm::infer {

// An advanced rule read once: periods of N days, weeks, months or years (or a named month of
// every year) tiled from `from` (or 1970-01-01, weeks from Monday 1970-01-05), and the day of
// each period on which it holds.
class PeriodRule {
 public:
  // Throws std::invalid_argument for values that cannot be read.
  static PeriodRule compile(const model::AdvancedRP& rule);

  bool holds(std::int64_t days) const;

 private:
  enum class Unit { day, week, month, year, namedMonth };
  struct Period {
    std::int64_t first = 0;
    std::int64_t last = 0;
  };

  std::optional<Period> periodOf(std::int64_t days) const;
  bool holdsInDefault(std::int64_t days, const Period& period) const;

  Unit m_unit = Unit::day;
  std::int64_t m_count = 1;
  int m_namedMonth = 0;
  std::optional<CivilDate> m_from{};
  // The first day on which the rule may hold.
  std::int64_t m_fromDays = 0;
  std::optional<DaySpec> m_on{};
  std::optional<DaySpec> m_last{};
};

// "YYYY", "YYYY-M" or "YYYY-M-D" (year 1000 to 9999): a missing month or day is the first one;
// 29 February of a common year is 1 March. None for anything else.
std::optional<CivilDate> parseFromDate(std::string_view text);

}  // namespace qm::infer
