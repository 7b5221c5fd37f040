#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/datetime.h"

namespace qm::model {

// The schedule of a stored real or potential task, as the records keep it.
struct ScheduleParts {
  // Zoned for an absolute schedule, local for a floating one; none without a date.
  std::optional<DateTime> date{};
  // The clock part as a local value; none without a time.
  std::optional<DateTime> startTime{};
  // The zone name; none for a floating schedule.
  std::optional<std::string> timezone{};

  friend bool operator==(const ScheduleParts&, const ScheduleParts&) = default;
};

// Reads the schedule columns of a task row (time_type, timezone, start_at_utc, local_date,
// local_time; an empty zone text counts as none). An "absolute" row with a zone and a non-zero
// instant takes its fields from the instant in that zone; any other absolute row from its date
// and time texts in its zone; a "floating" row from its texts in local time. A zone that the zone
// database does not know cannot place the instant: the row is read as floating, without zone,
// and a warning is logged, so one bad row never breaks a list. A local_time that is no clock
// time (readClockTime) is read as no start time, with a warning.
ScheduleParts readScheduleParts(std::string_view timeType, std::optional<std::string> timezone,
                                std::int64_t startAtUtc, std::optional<std::string_view> localDate,
                                std::optional<std::string_view> localTime);

}  // namespace qm::model
