#pragma once

#include "model/jsonread.h"

namespace qm::model {
class DateTime;
struct SettingsModel;
}  // namespace qm::model

namespace qm::engine {

// The named times a start time is read with on the day of `now` ("sunrise", "tomorrow_dusk"):
// with the settings' latitude and longitude both set and valid, the sun times of that day and
// the next there, the day and the times in the settings' zone (the local zone without one), an
// event the sun skips that day (polar day or night) left out; else the fixed sample times.
model::Json timeWordTables(const model::SettingsModel& settings, const model::DateTime& now);

}  // namespace qm::engine
