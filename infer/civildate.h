#pragma once

#include <compare>
#include <cstdint>

namespace qm::infer {

// A date of the proleptic Gregorian calendar. The calendar functions of the inference service
// count days as whole days since 1970-01-01 (day 0), so that a range of days is plain integers.
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// Days from 1970-01-01 are accepted within this bound either way (about 2.7 million years);
// beyond it civilFromDays throws std::out_of_range rather than overflow the year.
inline constexpr std::int64_t kMaxCivilDays = 1'000'000'000;

bool isLeapYear(int year);
// 28 to 31; throws std::out_of_range for a month outside 1..12.
int daysInMonth(int year, int month);
// True for a month 1..12 and a day that month has.
bool isValidCivilDate(int year, int month, int day);
bool isValidCivilDate(const CivilDate& date);

// Days since 1970-01-01. The day may run past the month (32 January is 1 February); throws
// std::out_of_range for a month outside 1..12.
std::int64_t daysFromCivil(int year, int month, int day);
std::int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(std::int64_t days);

// 1 for Monday to 7 for Sunday.
int weekdayFromDays(std::int64_t days);
int weekday(const CivilDate& date);

// The ISO 8601 week: weeks start on Monday, and week 1 is the one holding the year's first
// Thursday, so the first and last days of a year may belong to a week of the next or last year.
struct IsoWeek {
  int year = 1970;
  int week = 1;

  friend bool operator==(const IsoWeek&, const IsoWeek&) = default;
};
IsoWeek isoWeekFromDays(std::int64_t days);

}  // namespace qm::infer
