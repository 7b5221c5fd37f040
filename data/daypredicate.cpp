#include "data/daypredicate.h"

#include <cmath>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "data/column.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/partialdatetime.h"

namespace qm::data {

namespace {

std::string column(std::string_view table, std::string_view name) {
  return quoteIdentifier(table) + "." + quoteIdentifier(name);
}

// The day's interval in the zone: its 00:00:00 and the next day's.
std::pair<std::int64_t, std::int64_t> dayBounds(const model::DateTime& date,
                                                const std::optional<std::string>& zone) {
  const model::PartialDateTime day = model::PartialDateTime::fromParts(date, std::nullopt, zone);
  return {day.thisDayStartTs(), day.nextDayStartTs()};
}

// The fields of a date key as model::dateKey writes them, when `text` is exactly such a key:
// only then does the day query's `local_date = ?` match it for some day.
std::optional<model::DateTime> dayOfKey(std::string_view text) {
  const std::size_t firstDash = text.find('-', 1);
  if (firstDash == std::string_view::npos || firstDash > 10 || text.size() != firstDash + 6) {
    return std::nullopt;
  }
  std::int64_t year = 0;
  for (std::size_t i = text.front() == '-' ? 1 : 0; i < firstDash; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    year = year * 10 + (text[i] - '0');
  }
  const auto twoDigits = [&text](std::size_t at) -> int {
    const char a = text[at];
    const char b = text[at + 1];
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
  };
  const int month = twoDigits(firstDash + 1);
  const int day = twoDigits(firstDash + 4);
  if (text[firstDash + 3] != '-' || month < 1 || day < 1) {
    return std::nullopt;
  }
  try {
    const model::DateTime date =
        model::DateTime::local(text.front() == '-' ? -year : year, month, day);
    // A day past the month's end rolls over, and "0001" is no key: the round trip tells.
    if (model::dateKey(date) != text) {
      return std::nullopt;
    }
    return date;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whether a stored value equals the text under SQLite's rules: only a text can.
bool textEquals(const SqlValue& value, std::string_view text) {
  return value.type() == SqlType::text && value.text() == text;
}

// A stored start_at_utc as it compares with the integers of the day's bounds. NULL never
// compares; SQLite ranks a text or a blob above every number, so neither is 0 nor within a day.
struct StoredInstant {
  enum class Kind { none, integer, real };
  Kind kind = Kind::none;
  std::int64_t integer = 0;
  double real = 0;

  explicit StoredInstant(const SqlValue& value) {
    if (value.type() == SqlType::integer) {
      kind = Kind::integer;
      integer = value.integer();
    } else if (value.type() == SqlType::real) {
      kind = Kind::real;
      real = value.real();
    }
  }
  bool isZero() const {
    return (kind == Kind::integer && integer == 0) || (kind == Kind::real && real == 0.0);
  }
  // The bounds of a day stay far below 2^53, where a double holds every integer exactly.
  bool within(std::int64_t startMs, std::int64_t endMs) const {
    if (kind == Kind::integer) {
      return integer >= startMs && integer < endMs;
    }
    if (kind == Kind::real) {
      return real >= static_cast<double>(startMs) && real < static_cast<double>(endMs);
    }
    return false;
  }
  // The whole milliseconds of a number no day's bounds leave behind; none beyond them.
  std::optional<std::int64_t> millis() const {
    // Some 31,000 years either side of 1970: no date the program shows lies further out.
    constexpr double kFarthest = 1e15;
    if (kind == Kind::integer && integer > -kFarthest && integer < kFarthest) {
      return integer;
    }
    if (kind == Kind::real && real > -kFarthest && real < kFarthest) {
      return static_cast<std::int64_t>(std::floor(real));
    }
    return std::nullopt;
  }
};

// The day of the zone whose interval holds the instant: the instant's own date there, or a
// neighbour where a change of offset moved a day's start.
std::optional<TaskList> dayOfInstant(const StoredInstant& instant,
                                     const std::optional<std::string>& zone) {
  const std::optional<std::int64_t> ms = instant.millis();
  if (!ms) {
    return std::nullopt;
  }
  std::optional<model::PartialDateTime> at;
  try {
    at = model::PartialDateTime::fromEpochMs(*ms, zone);
  } catch (const model::UnknownZoneError&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (const int offset : {0, -1, 1}) {
    const model::DateTime day = model::DateTime::local(at->year(), at->month(), at->day() + offset);
    const auto [startMs, endMs] = dayBounds(day, zone);
    if (instant.within(startMs, endMs)) {
      return TaskList::ofDay(day);
    }
  }
  return std::nullopt;
}

}  // namespace

TaskList TaskList::ofDay(const model::DateTime& date) {
  TaskList list;
  list.m_key = model::dateKey(date);
  list.m_year = date.year();
  list.m_month = date.month();
  list.m_day = date.day();
  return list;
}

TaskList TaskList::of(const std::optional<model::DateTime>& date) {
  return date ? ofDay(*date) : TaskList();
}

std::optional<model::DateTime> TaskList::date() const {
  if (!dated()) {
    return std::nullopt;
  }
  return model::DateTime::local(m_year, m_month, m_day);
}

std::vector<TaskList> listsOfRow(const StoredPlace& row, const std::optional<std::string>& zone) {
  std::vector<TaskList> lists;
  const StoredInstant instant(row.startAtUtc);
  const bool floating = textEquals(row.timeType, "floating");
  const bool absolute = textEquals(row.timeType, "absolute");
  if (textEquals(row.localDate, "") && instant.isZero()) {
    lists.emplace_back();
  } else if (row.localDate.type() == SqlType::text &&
             (floating || (absolute && instant.isZero()))) {
    if (const std::optional<model::DateTime> day = dayOfKey(row.localDate.text())) {
      lists.push_back(TaskList::ofDay(*day));
    }
  }
  if (absolute) {
    if (const std::optional<TaskList> day = dayOfInstant(instant, zone);
        day && (lists.empty() || lists.front() != *day)) {
      lists.push_back(*day);
    }
  }
  return lists;
}

std::string dayPredicateSql(std::string_view table) {
  const std::string localDate = column(table, "local_date");
  const std::string timeType = column(table, "time_type");
  const std::string startAtUtc = column(table, "start_at_utc");
  // Two OR terms, one per index (local_date and start_at_utc), so that SQLite can answer each
  // from its own index instead of scanning the whole history.
  return "((" + localDate + " = ? AND (" + timeType + " = 'floating' OR (" + timeType +
         " = 'absolute' AND " + startAtUtc + " = 0))) OR (" + timeType + " = 'absolute' AND " +
         startAtUtc + " >= ? AND " + startAtUtc + " < ?))";
}

DayPredicate dayPredicate(std::string_view table, const model::DateTime& date,
                          const std::optional<std::string>& zone) {
  DayPredicate out;
  out.sql = dayPredicateSql(table);
  out.key = model::dateKey(date);
  std::tie(out.startMs, out.endMs) = dayBounds(date, zone);
  return out;
}

std::string noDatePredicate(std::string_view table) {
  std::string sql = "(";
  sql += column(table, "local_date");
  sql += " = '' AND ";
  sql += column(table, "start_at_utc");
  sql += " = 0)";
  return sql;
}

}  // namespace qm::data
