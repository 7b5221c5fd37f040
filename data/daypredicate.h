#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace qm::data
