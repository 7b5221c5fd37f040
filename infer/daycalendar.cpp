/*
 * Works out a day's facts on first request and keeps them, along with a table of solar term days
 * for each year asked about. Later requests for that day or year are answered from the maps.
 */
#include "infer/daycalendar.h"

#include <stdexcept>

#include "infer/solarterms.h"

namespace qm::infer {

// The reference stays valid as more days are added, because unordered_map does not move its
// elements; it ends with the calendar.
const DayInfo& DayCalendar::at(std::int64_t days) {
  const auto found = m_days.find(days);
  if (found != m_days.end()) {
    return found->second;
  }
  if (days > kMaxCivilDays || days < -kMaxCivilDays) {
    throw std::out_of_range("Day " + std::to_string(days) + " is outside the calendar");
  }
  DayInfo info;
  info.days = days;
  info.date = civilFromDays(days);
  info.weekday = weekdayFromDays(days);
  info.lunar = lunarFromDays(days);
  info.solarTerm = termOn(days, info.date.year);
  return m_days.emplace(days, info).first->second;
}

std::optional<int> DayCalendar::termOn(std::int64_t days, int year) {
  auto found = m_termDays.find(year);
  if (found == m_termDays.end()) {
    std::optional<std::array<std::int64_t, 24>> termDays;
    if (year >= kSolarTermFirstYear && year <= kSolarTermLastYear) {
      termDays.emplace();
      for (int i = 0; i < kSolarTermCount; ++i) {
        // A term without a date gets a number just below the lowest day at() accepts, so no day
        // matches it.
        const auto date = solarTermDate(year, i);
        (*termDays)[static_cast<std::size_t>(i)] = date ? daysFromCivil(*date) : -kMaxCivilDays - 1;
      }
    }
    found = m_termDays.emplace(year, termDays).first;
  }
  if (!found->second) {
    return std::nullopt;
  }
  for (int i = 0; i < kSolarTermCount; ++i) {
    if ((*found->second)[static_cast<std::size_t>(i)] == days) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace qm::infer
