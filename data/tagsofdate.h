#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"

namespace qm::data {

class AppDatabase;

// The tags a day's tag picker offers, distinct and sorted by UTF-16 code units
// (case-sensitive):
//   - the tags of the day's real tasks that are not deleted, or of the tasks without a date when
//     no date is given;
//   - with a date, also the tags of the plans of the day's potential tasks, soft-deleted
//     potential tasks and plans included (from each plan's definition).
// `zone` is the settings' zone that bounds the day (local time for none). Throws
// UnknownZoneError for a zone the zone database does not know.
std::vector<std::string> tagsOfDate(AppDatabase& database,
                                    const std::optional<model::DateTime>& date,
                                    const std::optional<std::string>& zone);

}  // namespace qm::data
