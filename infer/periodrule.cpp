/*
 * Decides whether a repeating rule holds on a given day. compile() reads the rule's texts once
 * into a unit, a count and optional day choices, and throws for what it cannot read. holds() then
 * finds the period around the day with periodOf() and compares the day with the one picked there,
 * by dayOfSpec() for "on" and "last" or by holdsInDefault() when neither is given. Days are plain
 * day numbers, and weekdays run from 1 for Monday to 7 for Sunday.
 */
#include "infer/periodrule.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/civildays.h"
#include "model/datefunctions.h"
#include "model/planvalidation.h"

namespace qm::infer {
namespace {

using model::floorDiv;

// Periods longer than this many units reach past the calendar's bounds either way, so a larger
// count changes nothing and keeps the arithmetic far from overflow.
constexpr std::int64_t kCountCap = 2'000'000'000;
// Beyond any day the calendar holds: the last day of a period that never ends.
constexpr std::int64_t kNever = 4 * kMaxCivilDays;

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// Counting months from year 0 lets whole months be added without a carry into the year: January
// 2024 is 2024 * 12 + 0 = 24288.
std::int64_t monthIndex(const CivilDate& date) {
  return static_cast<std::int64_t>(date.year) * 12 + (date.month - 1);
}

// The first day of the month with the index, or kNever past the calendar's bounds.
std::int64_t firstDayOfMonthIndex(std::int64_t index) {
  // floorDiv rounds down, so index - year * 12 stays within 0 to 11 for negative indexes too. The
  // year is bounded before it is narrowed to int.
  const std::int64_t year = floorDiv(index, 12);
  if (year > 2'000'000 || year < -2'000'000) {
    return year > 0 ? kNever : -kNever;
  }
  return daysFromCivil(static_cast<int>(year), static_cast<int>(index - year * 12) + 1, 1);
}

// The day of the K-th (from the start, or from the end when backwards) day or weekday of the
// period; none when the period is too short.
std::optional<std::int64_t> dayOfSpec(const DaySpec& daySpec, std::int64_t first, std::int64_t last,
                                      bool backwards) {
  const std::int64_t k = std::max<std::int64_t>(daySpec.count.value_or(1), 1);
  const std::int64_t length = last - first + 1;
  if (daySpec.weekday == 0) {
    if (k > length) {
      return std::nullopt;
    }
    return backwards ? last - (k - 1) : first + (k - 1);
  }
  // A weekday occurs at most length / 7 + 1 times, 5 in 31 days. Turning down larger counts here
  // keeps 7 * (k - 1) no longer than the period; the bounds test below settles the borderline
  // count.
  if (k > length / 7 + 1) {
    return std::nullopt;
  }
  std::int64_t day;
  if (backwards) {
    // The remainder is the distance back to the wanted weekday: from a last day of Wednesday (3)
    // to Friday (5) it is (3 - 5 + 7) % 7 = 5 days. The added 7 keeps the dividend from going
    // negative.
    day = last - (weekdayFromDays(last) - daySpec.weekday + 7) % 7 - 7 * (k - 1);
  } else {
    day = first + (daySpec.weekday - weekdayFromDays(first) + 7) % 7 + 7 * (k - 1);
  }
  if (day < first || day > last) {
    return std::nullopt;
  }
  return day;
}

}  // namespace

std::optional<CivilDate> parseFromDate(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) {
      break;
    }
    start = dash + 1;
  }
  if (parts.size() > 3) {
    return std::nullopt;
  }
  const auto year = model::parseLenientInt(parts[0]);
  if (!year || *year < 1000 || *year > 9999) {
    return std::nullopt;
  }
  std::int64_t month = 1;
  std::int64_t day = 1;
  if (parts.size() >= 2) {
    const auto m = model::parseLenientInt(parts[1]);
    if (!m || *m < 1 || *m > 12) {
      return std::nullopt;
    }
    month = *m;
  }
  if (parts.size() == 3) {
    // February allows 29 whatever the year; the trip through a day number and back then turns
    // 2023-02-29 into 2023-03-01.
    static constexpr int kLimit[12]{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto d = model::parseLenientInt(parts[2]);
    if (!d || *d < 1 || *d > kLimit[month - 1]) {
      return std::nullopt;
    }
    day = *d;
  }
  return civilFromDays(
      daysFromCivil(static_cast<int>(*year), static_cast<int>(month), static_cast<int>(day)));
}

PeriodRule PeriodRule::compile(const model::AdvancedRP& rule) {
  PeriodRule compiled;
  const std::string& every = rule.every;
  int named = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    if (every == model::monthShortNames[i] || every == model::monthFullNames[i]) {
      named = static_cast<int>(i) + 1;
    }
  }
  if (named > 0) {
    compiled.m_unit = Unit::namedMonth;
    compiled.m_namedMonth = named;
  } else if (every == "month" || every == "year") {
    compiled.m_unit = every == "month" ? Unit::month : Unit::year;
  } else {
    if (!model::isPeriodValue(every)) {
      throw std::invalid_argument("\"every\" must be a valid period value");
    }
    std::size_t digits = 0;
    while (digits < every.size() && every[digits] >= '0' && every[digits] <= '9') {
      ++digits;
    }
    const auto count = model::parseLenientInt(every.substr(0, digits));
    // Digits that parseLenientInt cannot turn into a number count as the cap, not as an error.
    compiled.m_count = std::min(count.value_or(kCountCap), kCountCap);
    std::string unit = lowerAscii(std::string_view(every).substr(digits));
    if (unit.size() > 1 && unit.back() == 's') {
      unit.pop_back();
    }
    if (unit == "d" || unit == "day") {
      compiled.m_unit = Unit::day;
    } else if (unit == "w" || unit == "week") {
      compiled.m_unit = Unit::week;
    } else if (unit == "month") {
      compiled.m_unit = Unit::month;
    } else {
      // Whatever isPeriodValue accepts and no branch above names is taken as years, so a unit
      // newly accepted there needs a branch of its own here.
      compiled.m_unit = Unit::year;
    }
  }
  if (rule.from) {
    compiled.m_from = parseFromDate(*rule.from);
    if (!compiled.m_from) {
      throw std::invalid_argument("\"from\" must be a valid date");
    }
    compiled.m_fromDays = daysFromCivil(*compiled.m_from);
  } else {
    compiled.m_fromDays = 0;
  }
  if (rule.on) {
    compiled.m_on = parseDaySpec(*rule.on, true);
    if (!compiled.m_on) {
      throw std::invalid_argument("\"on\" must be a valid day value");
    }
  }
  if (rule.last) {
    compiled.m_last = parseDaySpec(*rule.last, true);
    if (!compiled.m_last) {
      throw std::invalid_argument("\"last\" must be a valid day value");
    }
  }
  return compiled;
}

std::optional<PeriodRule::Period> PeriodRule::periodOf(std::int64_t days) const {
  const CivilDate date = civilFromDays(days);
  switch (m_unit) {
    case Unit::day: {
      // Relies on holds() having turned away days before m_fromDays: the division cuts toward
      // zero, so a day shortly before it would fall into the first period.
      const std::int64_t k = (days - m_fromDays) / m_count;
      const std::int64_t first = m_fromDays + k * m_count;
      return Period{first, std::min(first + m_count - 1, kNever)};
    }
    case Unit::week: {
      // Weeks run Monday to Sunday; the first period is the week that holds `from`.
      const std::int64_t base =
          m_from ? m_fromDays - (weekdayFromDays(m_fromDays) - 1) : daysFromCivil(1970, 1, 5);
      // Without "from", 1 to 4 January 1970 pass the test in holds() but come before the first
      // Monday, and so belong to no period.
      if (days < base) {
        return std::nullopt;
      }
      const std::int64_t length = 7 * m_count;
      const std::int64_t first = base + (days - base) / length * length;
      return Period{first, std::min(first + length - 1, kNever)};
    }
    case Unit::month:
    case Unit::year: {
      // Years are counted as 12 months from January. With "from" in January 2024 and "every" of 3
      // months, May has offset 4, 4 / 3 * 3 is 3, and the period runs from April to the end of
      // June.
      const std::int64_t perUnit = m_unit == Unit::month ? 1 : 12;
      const std::int64_t base =
          m_from ? (m_unit == Unit::month ? monthIndex(*m_from)
                                          : static_cast<std::int64_t>(m_from->year) * 12)
                 : static_cast<std::int64_t>(1970) * 12;
      const std::int64_t length = perUnit * m_count;
      const std::int64_t offset = monthIndex(date) - base;
      if (offset < 0) {
        return std::nullopt;
      }
      const std::int64_t firstMonth = base + offset / length * length;
      // An end past the bounds is kept as exactly kNever, because holds() compares with that value
      // before it counts back from the end.
      const std::int64_t next = firstDayOfMonthIndex(firstMonth + length);
      return Period{firstDayOfMonthIndex(firstMonth), next == kNever ? kNever : next - 1};
    }
    case Unit::namedMonth: {
      if (date.month != m_namedMonth) {
        return std::nullopt;
      }
      const std::int64_t first = daysFromCivil(date.year, date.month, 1);
      return Period{first, first + daysInMonth(date.year, date.month) - 1};
    }
  }
  return std::nullopt;
}

// Without "from" the rule's day is the period's first; with it, the day that matches "from" inside
// the period.
bool PeriodRule::holdsInDefault(std::int64_t days, const Period& period) const {
  if (!m_from) {
    return days == period.first;
  }
  const CivilDate date = civilFromDays(days);
  switch (m_unit) {
    case Unit::day:
      return days == period.first;
    case Unit::week:
      // For a "from" on a Wednesday the distance is 3 - 1 = 2 days, so a period of several weeks
      // holds on the Wednesday of its first week and not on later ones.
      return days - period.first == weekdayFromDays(m_fromDays) - 1;
    case Unit::month:
    case Unit::namedMonth:
      // In the period's first month only; a month without that day has no such day.
      return date.day == m_from->day && days - period.first < 31 &&
             civilFromDays(period.first).month == date.month;
    case Unit::year:
      // With a count of 2 from 2023-05-10, the day 2024-05-10 lies in the same period but in its
      // second year, so it does not hold; 2025-05-10 does.
      return civilFromDays(period.first).year == date.year && date.month == m_from->month &&
             date.day == m_from->day;
  }
  return false;
}

bool PeriodRule::holds(std::int64_t days) const {
  // A week, month or year period can begin before "from"; this keeps its earlier days out.
  if (days < m_fromDays) {
    return false;
  }
  const auto period = periodOf(days);
  if (!period) {
    return false;
  }
  if (!m_on && !m_last) {
    return holdsInDefault(days, *period);
  }
  // An empty optional equals no day number, so a period too short for the count simply does not
  // hold. When "on" and "last" are both given, either one is enough.
  if (m_on && dayOfSpec(*m_on, period->first, period->last, false) == days) {
    return true;
  }
  return m_last && period->last != kNever &&
         dayOfSpec(*m_last, period->first, period->last, true) == days;
}

}  // namespace qm::infer
