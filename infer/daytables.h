#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "infer/daycalendar.h"
#include "infer/suntimes.h"
#include "model/jsonread.h"

namespace qm::infer {

// The named texts of each day of a range: "date", "weekday", "lunar", "solar_term" and the
// sun times of the day, the next and the day before, as the engine's "at" times and text
// templates read them.
class DayTables {
 public:
  // Sun times are worked out for the location in the zone; without a location they are fixed.
  DayTables(const date::time_zone* zone, std::optional<GeoLocation> location, std::int64_t firstDay,
            std::int64_t dayCount);

  model::Json tablesOf(std::int64_t day, DayCalendar& calendar) const;
  // The sun times of the day and of the next ("tomorrow_") only: what a start time is read with
  // where no calendar texts are wanted (the time-word dialog's preview).
  model::Json sunTablesOf(std::int64_t day) const;

 private:
  const SunTimes& sunOn(std::int64_t day) const;

  std::int64_t m_firstDay;
  // Days firstDay - 1 to the last day + 1.
  std::vector<SunTimes> m_sun;
};

}  // namespace qm::infer
