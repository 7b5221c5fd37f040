#include "engine/yesterdaytaskscheckservice.h"

#include <string_view>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/maintenancemarkers.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/timezones.h"
#include "services/daystart.h"

namespace qm::engine {

namespace {

using model::hasZone;

// The marker's moment as a value of the settings' zone (local time without one), or none when
// there is no marker or it cannot be read.
std::optional<model::DateTime> readCheckMarker(const services::PreferencesStore& store,
                                               const std::optional<std::string>& zone) {
  std::optional<std::string> text;
  try {
    text = store.getString(lastYesterdayTasksCheckDateKey);
  } catch (const model::TypeError&) {
    model::logWarning(std::string("The maintenance marker ") +
                      std::string(lastYesterdayTasksCheckDateKey) +
                      " is not a text; the yesterday check runs as if it had never run");
    return std::nullopt;
  }
  if (!text) {
    return std::nullopt;
  }
  const std::optional<model::DateTime> stored = model::DateTime::parseIso(*text);
  if (!stored) {
    model::logWarning(std::string("The maintenance marker ") +
                      std::string(lastYesterdayTasksCheckDateKey) + " \"" + *text +
                      "\" is not a date-time; the yesterday check runs as if it had never run");
    return std::nullopt;
  }
  return hasZone(zone) ? stored->toZone(model::findZone(*zone)) : stored->toLocal();
}

}  // namespace

std::int64_t countUnfinishedTasksOfDate(data::AppDatabase& database, const model::DateTime& date,
                                        const std::optional<std::string>& zone) {
  const data::DayPredicate day = data::IndependentTasksDao::dayPredicate(date, zone);
  const std::string sql =
      "SELECT count(*) FROM independent_tasks WHERE deleted = 0 AND done = 0 AND (" + day.sql + ")";
  return database.queryScalar<std::int64_t>(sql, day.key, day.startMs, day.endMs).value_or(0);
}

std::optional<std::int64_t> YesterdayTasksCheckService::run() {
  const std::optional<std::string>& zone = m_settings.timezone;
  const model::DateTime now =
      model::nowInZone(hasZone(zone) ? std::optional<std::string_view>(*zone) : std::nullopt);
  if (!services::isAfterDayStart(m_settings, now)) {
    return std::nullopt;
  }
  if (const auto last = readCheckMarker(m_preferences, zone);
      last && model::dateKey(*last) == model::dateKey(now)) {
    return std::nullopt;
  }
  // The calendar day before, not 24 hours back: on the long day at the end of daylight saving
  // time the last hour minus 24 hours is still today.
  const std::int64_t count = countUnfinishedTasksOfDate(m_database, now.plusDays(-1), zone);
  m_preferences.setString(lastYesterdayTasksCheckDateKey, now.toIsoString());
  return count;
}

}  // namespace qm::engine
