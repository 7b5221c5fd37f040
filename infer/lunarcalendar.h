#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infer/civildate.h"

namespace qm::infer {

// A date of the Chinese lunisolar calendar: the lunar year (the one that starts at its new year,
// not the Gregorian one), the month 1..12, the day 1..30, and whether the month is the leap
// month that follows month `month`.
struct LunarDate {
  int year = 0;
  int month = 1;
  int day = 1;
  bool isLeap = false;

  friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// The calendar is known for the Gregorian days from 1900-01-01 to 2100-12-31; day conversions
// answer none outside them. 1900-01-01 lies in the twelfth month of lunar year 1899, so the
// year functions answer for the lunar years 1899 to 2100.
inline constexpr CivilDate kLunarFirstCivilDate{1900, 1, 1};
inline constexpr CivilDate kLunarLastCivilDate{2100, 12, 31};
inline constexpr int kLunarFirstYear = 1899;
inline constexpr int kLunarLastYear = 2100;

std::optional<LunarDate> lunarFromDays(std::int64_t days);
std::optional<LunarDate> lunarFromCivil(const CivilDate& date);
// None for a date the calendar does not have (a leap month in a year without it, day 30 of a
// 29-day month) and for one outside the known days.
std::optional<std::int64_t> daysFromLunar(const LunarDate& date);
std::optional<CivilDate> civilFromLunar(const LunarDate& date);

// The leap month of a lunar year, 0 for a year without one; none outside the known years.
std::optional<int> lunarLeapMonth(int year);
// 29 or 30; none for a month the year does not have or a year outside the known ones.
std::optional<int> lunarMonthLength(int year, int month, bool isLeap);
// The day number of the first day of month 1.
std::optional<std::int64_t> lunarNewYearDays(int year);

// Month names are "一月" to "十二月" (with "闰" in front for a leap month); day names "初一"
// to "初十", "十一" to "十九", "二十", "廿一" to "廿九" and "三十". Out-of-range values throw
// std::out_of_range.
std::string lunarMonthName(int month, bool isLeap);
std::string_view lunarDayName(int day);
// "农历八月十五", "农历闰四月初八".
std::string lunarDateText(const LunarDate& date);

}  // namespace qm::infer
