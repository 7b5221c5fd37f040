#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "services/preferencesstore.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The real tasks of the day of `date` (its own year, month and day) that are neither done nor
// deleted. The day is the one the day list shows: from its 00:00:00 to the next day's 00:00:00
// in `zone` (local time for none or ""), floating tasks by their local date, zoned tasks by
// their instant, or by their local date when they have no start time. Tasks without a date are
// never counted. Throws model::UnknownZoneError for a zone the zone database does not know.
std::int64_t countUnfinishedTasksOfDate(data::AppDatabase& database, const model::DateTime& date,
                                        const std::optional<std::string>& zone);

// Counts yesterday's unfinished tasks once a day, on the first start after the day start time
// (the marker "last_yesterday_tasks_check_date"). Holds its dependencies only; built per start
// by checkYesterdayTasksProvider.
class YesterdayTasksCheckService {
 public:
  YesterdayTasksCheckService(data::AppDatabase& database, services::PreferencesStore& preferences,
                             model::SettingsModel settings)
      : m_database(database), m_preferences(preferences), m_settings(std::move(settings)) {}

  // None while the current clock time in the settings' zone is not yet past the day start, and
  // once the check has run on the current day (the stored moment read in the settings' zone, so
  // the day is the user's, not UTC's). Otherwise the number of unfinished tasks of the calendar
  // day before today (0 included), after storing now as the marker. A stored marker that cannot
  // be read counts as none, with a warning, so it cannot hold the check back for good. A failure
  // throws and leaves the marker.
  std::optional<std::int64_t> run();

  const model::SettingsModel& settings() const { return m_settings; }

 private:
  data::AppDatabase& m_database;
  services::PreferencesStore& m_preferences;
  model::SettingsModel m_settings;
};

}  // namespace qm::engine
