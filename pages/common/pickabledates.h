#pragma once

#include <optional>
#include <string_view>

#include "model/datetime.h"

namespace qm::pages {

// The bounds of every date picker: 1 January 2020 and 1 January 2050, local, made once.
const model::DateTime& firstPickableDate();
const model::DateTime& lastPickableDate();

// The new date of an item whose date was `current` after the user picked a day: that day at the
// time of day the current date has in the item's own zone (so 09:30 stays 09:30 when the day
// moves across a change to or from summer time), or at midnight without a current date. Zoned in
// the item's zone when it has one the zone data knows, local otherwise.
model::DateTime movedToDay(const std::optional<model::DateTime>& current, int year, int month,
                           int day, std::optional<std::string_view> zone);

// The picked clock time on the year, month and day `day` shows, seconds 0: in its zone for a
// zoned value, else a local date-time.
model::DateTime atClockTime(const model::DateTime& day, int hour, int minute);

}  // namespace qm::pages
