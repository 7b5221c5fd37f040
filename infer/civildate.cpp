#include "infer/civildate.h"

#include <stdexcept>

namespace qm::infer {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) {
    --q;
  }
  return q;
}

void checkMonth(int month) {
  if (month < 1 || month > 12) {
    throw std::out_of_range("Month out of range: " + std::to_string(month));
  }
}

}  // namespace

bool isLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
  checkMonth(month);
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidCivilDate(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidCivilDate(const CivilDate& date) {
  return isValidCivilDate(date.year, date.month, date.day);
}

// Howard Hinnant's days-from-civil: eras of 400 years, with years starting on 1 March so that
// the leap day is the last day of a year. Every input fits in 64 bits with room to spare.
std::int64_t daysFromCivil(int year, int month, int day) {
  checkMonth(month);
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + static_cast<std::int64_t>(day) - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

std::int64_t daysFromCivil(const CivilDate& date) {
  return daysFromCivil(date.year, date.month, date.day);
}

CivilDate civilFromDays(std::int64_t days) {
  if (days > kMaxCivilDays || days < -kMaxCivilDays) {
    throw std::out_of_range("Day number out of range: " + std::to_string(days));
  }
  const std::int64_t z = days + 719'468;
  const std::int64_t era = floorDiv(z, 146'097);
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

int weekdayFromDays(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  const std::int64_t shifted = days + 3;
  return static_cast<int>(shifted - floorDiv(shifted, 7) * 7) + 1;
}

int weekday(const CivilDate& date) {
  return weekdayFromDays(daysFromCivil(date));
}

IsoWeek isoWeekFromDays(std::int64_t days) {
  // The week belongs to the year of its Thursday.
  const std::int64_t thursday = days - weekdayFromDays(days) + 4;
  const int year = civilFromDays(thursday).year;
  const std::int64_t week = (thursday - daysFromCivil(year, 1, 1)) / 7 + 1;
  return {year, static_cast<int>(week)};
}

}  // namespace qm::infer
