/*
 * Picks the table of named times for the current day: computed sun times when the settings give a
 * usable location, the default table otherwise.
 */
#include "engine/timewordtables.h"

#include <nlohmann/json.hpp>

#include "infer/civildate.h"
#include "infer/daytables.h"
#include "infer/suntimes.h"
#include "model/attime.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"

namespace qm::engine {
namespace {

// An unset, empty or unknown zone name falls back to the local zone, so a bad setting does not
// stop the table from being built.
const date::time_zone* zoneOf(const model::SettingsModel& settings) {
  if (settings.timezone && !settings.timezone->empty()) {
    if (const auto* zone = model::tryFindZone(*settings.timezone)) {
      return zone;
    }
  }
  return model::localZone();
}

}  // namespace

model::Json timeWordTables(const model::SettingsModel& settings, const model::DateTime& now) {
  const auto location = settings.location();
  if (!location) {
    return model::defaultTimeWordTable();
  }
  const infer::GeoLocation place{(*location)[0], (*location)[1]};
  if (!infer::isValidLocation(place)) {
    return model::defaultTimeWordTable();
  }
  const date::time_zone* zone = zoneOf(settings);
  // The day must be taken in the target zone: at 23:30 UTC a zone nine hours ahead is already at
  // 08:30 on the next day.
  const model::DateTime today = now.toZone(zone);
  const std::int64_t day = infer::daysFromCivil(today.year(), today.month(), today.day());
  return infer::DayTables(zone, place, day, 1).sunTablesOf(day);
}

}  // namespace qm::engine
