/*
 * Converts between calendar dates and day numbers counted from 1970-01-01, and derives weekdays
 * and ISO weeks from those numbers. The date overloads unpack their fields and call the plain
 * ones. Month checks throw before a month is used in a lookup or conversion.
 */
#include "infer/civildate.h"

#include <stdexcept>

#include "model/civildays.h"

namespace qm::infer {
namespace {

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
  // The month is tested first, so daysInMonth is not reached with one it would throw on.
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidCivilDate(const CivilDate& date) {
  return isValidCivilDate(date.year, date.month, date.day);
}

std::int64_t daysFromCivil(int year, int month, int day) {
  checkMonth(month);
  return model::civilToDays(year, month, day);
}

std::int64_t daysFromCivil(const CivilDate& date) {
  return daysFromCivil(date.year, date.month, date.day);
}

CivilDate civilFromDays(std::int64_t days) {
  if (days > kMaxCivilDays || days < -kMaxCivilDays) {
    throw std::out_of_range("Day number out of range: " + std::to_string(days));
  }
  const model::CivilDay civil = model::daysToCivil(days);
  return {static_cast<int>(civil.year), civil.month, civil.day};
}

// Adding 3 makes Monday remainder 0: day 0 gives 3 + 1 = 4, Thursday. The floored remainder keeps
// earlier days in range: day -4 gives 6 + 1 = 7, Sunday.
int weekdayFromDays(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  const std::int64_t shifted = days + 3;
  return static_cast<int>(model::floorMod(shifted, 7)) + 1;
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
