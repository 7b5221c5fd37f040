#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/triggermodel.h"

namespace qm::model {

inline constexpr std::array<std::string_view, 7> weekdayShortNames{"Mon", "Tues", "Wed", "Thur",
                                                                   "Fri", "Sat",  "Sun"};
inline constexpr std::array<std::string_view, 7> weekdayFullNames{
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
inline constexpr std::array<std::string_view, 12> monthShortNames{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<std::string_view, 12> monthFullNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 24> solarTermNames{
    "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑", "大暑",
    "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};
inline constexpr std::array<std::string_view, 1> dynamicCheckNames{"github_release"};

struct MonthDay {
  std::optional<std::int64_t> year;
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> day;
  friend bool operator==(const MonthDay&, const MonthDay&) = default;
};

// "Y-M-D" (year 1000 to 9999, unless monthDayOnly), "M-D" or "D": the parts that were read;
// month lengths are not consulted. Unreadable texts give three nones.
MonthDay parseMonthDay(std::string_view text, bool monthDayOnly = false);

// The value classes of the trigger checks.
bool isDateValue(std::string_view value);
bool isPeriodValue(std::string_view value);
bool isDayValue(std::string_view value);
bool isTimeDayValue(std::string_view value);

// The messages of one trigger, without the position prefix; empty when valid.
std::vector<std::string> validateTrigger(const TriggerModel& trigger);

}  // namespace qm::model
