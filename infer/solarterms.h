#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "infer/civildate.h"

namespace qm::infer {

// The 24 solar terms in the order of the year that starts at 立春. Term i is reached when the
// Sun's apparent longitude is 315 + 15 i degrees (modulo 360): 立春 315, 雨水 330, ... 春分 0,
// ... 冬至 270, 小寒 285, 大寒 300. Each term falls on one civil day of every Gregorian year, so
// a (year, index) pair names one event.
inline constexpr int kSolarTermCount = 24;
inline constexpr std::array<std::string_view, kSolarTermCount> kSolarTermNames = {
    "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑", "大暑",
    "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};

// Solar terms are computed for the Gregorian years 1000 to 3000; the functions answer none
// outside them (and for an index outside 0..23).
inline constexpr int kSolarTermFirstYear = 1000;
inline constexpr int kSolarTermLastYear = 3000;

// The term's longitude in degrees, 0 to 345. Throws std::out_of_range for a bad index.
int solarTermLongitude(int index);
// Throws std::out_of_range for a bad index.
std::string_view solarTermName(int index);
// The index of an exact name, or none.
std::optional<int> solarTermIndex(std::string_view name);

// The instant (microseconds since 1970-01-01 UTC) at which the Sun reaches the term's longitude
// within the Gregorian year, dated on China time (UTC+8).
std::optional<std::int64_t> solarTermMicros(int year, int index);
// The civil date of that instant in UTC+8.
std::optional<CivilDate> solarTermDate(int year, int index);
// The term whose UTC+8 date is the given day, if any (never two: terms are about 15 days apart).
std::optional<int> solarTermOnDays(std::int64_t days);
std::optional<int> solarTermOn(const CivilDate& date);

}  // namespace qm::infer
