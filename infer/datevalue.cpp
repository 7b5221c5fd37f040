/*
 * Reads a date value into a kind with its numbers, then tests days against it without touching the
 * text again. Parsing tries the fixed names first, then calendar dates, then lunar ones, and the
 * first form that fits wins. A part left out is kept as 0, which matching takes as any value.
 */
#include "infer/datevalue.h"

#include <string>

#include "infer/solarterms.h"
#include "model/planvalidation.h"

namespace qm::infer {
namespace {

// Counts from 1 so that 0 can mean the name is not in the list.
template <std::size_t N>
int positionIn(std::string_view value, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == value) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

}  // namespace

std::optional<DateValue> DateValue::parse(std::string_view text) {
  DateValue value;
  if (text == "day") {
    value.m_kind = Kind::everyDay;
    return value;
  }
  if (int w =
          positionIn(text, model::weekdayShortNames) + positionIn(text, model::weekdayFullNames);
      w > 0) {
    value.m_kind = Kind::weekday;
    value.m_number = w;
    return value;
  }
  if (int m = positionIn(text, model::monthShortNames) + positionIn(text, model::monthFullNames);
      m > 0) {
    value.m_kind = Kind::month;
    value.m_number = m;
    return value;
  }
  if (const auto term = solarTermIndex(text)) {
    value.m_kind = Kind::solarTerm;
    value.m_number = *term;
    return value;
  }
  // Only the day is required: "5-1" leaves the year 0 and so matches 1 May of every year.
  if (const model::MonthDay date = model::parseMonthDay(text); date.day) {
    value.m_kind = Kind::calendar;
    value.m_year = date.year.value_or(0);
    value.m_month = date.month.value_or(0);
    value.m_day = *date.day;
    return value;
  }
  // Lunar dates: spaces anywhere are ignored, as validation ignores them.
  std::string compact;
  for (const char c : text) {
    if (c != ' ') {
      compact.push_back(c);
    }
  }
  constexpr std::string_view kLunar = "农历";
  constexpr std::string_view kLeap = "闰";
  // This views compact's buffer, so compact must stay unchanged while rest is in use. "农历 4-8 闰"
  // is compacted, then trimmed at both ends to "4-8" with the leap flag set.
  std::string_view rest = compact;
  if (rest.substr(0, kLunar.size()) != kLunar) {
    return std::nullopt;
  }
  rest.remove_prefix(kLunar.size());
  // The size test must come first, since the subtraction would wrap on a shorter text and substr
  // would throw.
  if (rest.size() >= kLeap.size() && rest.substr(rest.size() - kLeap.size()) == kLeap) {
    rest.remove_suffix(kLeap.size());
    value.m_leap = true;
  }
  const model::MonthDay date = model::parseMonthDay(rest, true);
  if (!date.day) {
    return std::nullopt;
  }
  value.m_kind = Kind::lunar;
  value.m_month = date.month.value_or(0);
  value.m_day = *date.day;
  return value;
}

bool DateValue::matches(const DayInfo& day) const {
  switch (m_kind) {
    case Kind::everyDay:
      return true;
    case Kind::weekday:
      return day.weekday == m_number;
    case Kind::month:
      return day.date.month == m_number;
    case Kind::solarTerm:
      // A day without a solar term holds an empty optional, which equals no number, not even term
      // 0.
      return day.solarTerm == m_number;
    case Kind::calendar:
      return day.date.day == m_day && (m_month == 0 || day.date.month == m_month) &&
             (m_year == 0 || day.date.year == m_year);
    case Kind::lunar:
      if (!day.lunar || day.lunar->day != m_day) {
        return false;
      }
      if (m_month == 0) {
        // "农历D" is every lunar month, leap ones included; "农历D闰" only the leap ones.
        return !m_leap || day.lunar->isLeap;
      }
      // With a month given the leap flag must agree exactly, so "农历4-8" does not match the eighth
      // of a leap fourth month.
      return day.lunar->month == m_month && day.lunar->isLeap == m_leap;
  }
  return false;
}

}  // namespace qm::infer
