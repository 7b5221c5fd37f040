#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/sqlvalue.h"
#include "model/datetime.h"

namespace qm::data {

// A condition over the schedule columns of independent_tasks or potential_tasks that selects
// the tasks of one day, to be put into a statement's WHERE clause. `sql` refers to the columns
// as "table"."column" and has three `?` parameters, bound in this order: key, startMs, endMs.
//
// A day is the half-open interval from its 00:00:00 to the next day's 00:00:00 in the zone the
// caller names (local time for none or ""), so the last fraction of a second after 23:59:59
// still belongs to it. A task is on the day when
//   - it is floating and its local_date is the day's key, or
//   - it is absolute and its start_at_utc lies in the interval, or
//   - it is absolute with start_at_utc 0 and local_date the day's key: a zoned task with a date
//     and no start time, which has no instant of its own.
// The zone is the caller's (the settings' zone), not the task's.
struct DayPredicate {
  std::string sql;
  // dateKey of the day.
  std::string key;
  std::int64_t startMs = 0;
  // Exclusive: the next day's 00:00:00.
  std::int64_t endMs = 0;
};

// The day of `date` (its own year, month and day) in `zone`. Throws UnknownZoneError for a zone
// the zone database does not know.
DayPredicate dayPredicate(std::string_view table, const model::DateTime& date,
                          const std::optional<std::string>& zone);

// The text of DayPredicate::sql for a table alone, for statements built once and kept.
std::string dayPredicateSql(std::string_view table);

// The tasks without a date: local_date "" and start_at_utc 0. No parameters.
std::string noDatePredicate(std::string_view table);

// One list of tasks: a day, or the tasks without a date.
class TaskList {
 public:
  // The tasks without a date.
  TaskList() = default;
  // The day of `date` (its own year, month and day).
  static TaskList ofDay(const model::DateTime& date);
  static TaskList of(const std::optional<model::DateTime>& date);

  bool dated() const { return !m_key.empty(); }
  // The day's dateKey ("2026-12-15"), "" for the tasks without a date: what local_date holds.
  const std::string& key() const { return m_key; }
  // The day at local midnight, none for the tasks without a date.
  std::optional<model::DateTime> date() const;

  friend auto operator<=>(const TaskList&, const TaskList&) = default;

 private:
  std::string m_key;
  int m_year = 0;
  int m_month = 0;
  int m_day = 0;
};

// The three columns of a task row that place it on a list, as stored: another program may have
// written any kind of value there.
struct StoredPlace {
  SqlValue timeType;
  SqlValue localDate;
  SqlValue startAtUtc;
};

// The lists the day predicate (dayPredicateSql in `zone`) and noDatePredicate put the row on:
// none for a row no list reads, two for an absolute row whose start_at_utc 0 lies on a day of its
// own besides the one of its local_date (or besides the tasks without a date). Compares as
// SQLite does: NULL matches nothing, a text or a blob in start_at_utc lies above every number, a
// real number compares by its value. Throws UnknownZoneError for a zone the zone database does
// not know.
std::vector<TaskList> listsOfRow(const StoredPlace& row, const std::optional<std::string>& zone);

}  // namespace qm::data
