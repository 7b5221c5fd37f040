#pragma once

#include <cstdint>

namespace qm::model {

// Proleptic Gregorian day arithmetic shared by the date-time values and the inference calendars:
// eras of 400 years, with years starting on 1 March so that the leap day is a year's last day.

// Division and remainder rounding towards minus infinity.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);
std::int64_t floorMod(std::int64_t a, std::int64_t b);

// Days since 1970-01-01 of a date with month 1 to 12; a day beyond the month's end rolls over.
// Inputs within a few million years cannot overflow.
std::int64_t civilToDays(std::int64_t year, std::int64_t month, std::int64_t day);

struct CivilDay {
  std::int64_t year;
  int month;
  int day;
};

CivilDay daysToCivil(std::int64_t days);

}  // namespace qm::model
