#pragma once

#include "model/datetime.h"
#include "model/settingsmodel.h"

namespace qm::services {

// 06:00:00 on year 0, 1 January, local time: the start of a day when the settings set none.
model::DateTime defaultDayStartTime();

// Compares only the clock parts (hour, minute, second, millisecond, microsecond): negative,
// zero or positive.
int compareClockTime(const model::DateTime& a, const model::DateTime& b);

// Whether the clock part of `time` is strictly after the day start of the settings (or the
// default): at exactly the start the day has not begun. Callers pass the current time in the
// settings' time zone; the date is ignored.
bool isAfterDayStart(const model::SettingsModel& settings, const model::DateTime& time);

}  // namespace qm::services
