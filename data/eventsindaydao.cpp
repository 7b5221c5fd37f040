#include "data/eventsindaydao.h"

#include <cstdint>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/mapstream.h"
#include "model/timezones.h"

namespace qm::data {
namespace {

constexpr std::string_view kFindByDate =
    "SELECT * FROM events_in_day WHERE date = ? AND timezone = ''";

// The range never reaches further back than this.
constexpr std::int64_t kFloorMicros = std::int64_t{72} * 3600 * 1000 * 1000;

}  // namespace

std::optional<EventsInDayData> EventsInDayDao::findByDate(const model::DateTime& date) const {
  return m_db.selectSingle(m_db.eventsInDay(), kFindByDate, model::dateKey(date));
}

model::Stream<std::optional<EventsInDayData>> EventsInDayDao::watchDayRecord(
    const model::DateTime& date) const {
  AppDatabase* db = &m_db;
  return m_db.watchStream({"events_in_day"}, [db, key = model::dateKey(date)] {
    return db->selectSingle(db->eventsInDay(), kFindByDate, key);
  });
}

model::Stream<bool> EventsInDayDao::notGeneratedOfDate(const model::DateTime& date) const {
  return model::mapStream(watchDayRecord(date), [](const std::optional<EventsInDayData>& row) {
    return !row || !row->planIsUpdated;
  });
}

EventsInDayData EventsInDayDao::getOrCreate(const model::DateTime& date) const {
  if (auto row = findByDate(date)) {
    return std::move(*row);
  }
  return insertForDate(date);
}

EventsInDayData EventsInDayDao::insertForDate(const model::DateTime& date) const {
  EventsInDayCompanion rest;
  rest.enableSync = true;
  rest.syncStatus = model::SyncStatus::pending;
  rest.lastModifiedBy = std::string();
  const std::int64_t rowid =
      m_db.insert(m_db.eventsInDay(),
                  EventsInDayCompanion::insert(model::UuidBytes::random(), std::string(),
                                               model::dateKey(date), false, std::move(rest)));
  auto row =
      m_db.selectSingle(m_db.eventsInDay(), "SELECT * FROM events_in_day WHERE rowid = ?", rowid);
  return std::move(row.value());
}

void EventsInDayDao::markPlanUpdated(const model::UuidBytes& uuid) const {
  EventsInDayCompanion row;
  row.planIsUpdated = true;
  row.syncStatus = model::SyncStatus::pending;
  m_db.update(m_db.eventsInDay(), row, "uuid = ?", uuid);
}

model::DateTime EventsInDayDao::lastGeneratedDayStart(
    std::optional<std::string_view> zoneName) const {
  const std::optional<std::string> stored = m_db.queryScalar<std::string>(
      // `+` keeps the filters off the planner's index choice, so it walks the (date, timezone)
      // key from the latest day and stops at the first match instead of sorting every day.
      "SELECT date FROM events_in_day WHERE +plan_is_updated = 1 AND +timezone = ''"
      " ORDER BY date DESC LIMIT 1");
  if (!stored) {
    return model::nowInZone(zoneName);
  }
  const std::optional<model::DateTime> day = model::DateTime::parseIso(*stored);
  if (!day || *day < model::DateTime::local(2026, 3, 1)) {
    return model::nowInZone(zoneName);
  }
  // The empty name is the local zone, as everywhere else.
  if (!zoneName || zoneName->empty()) {
    return model::nowInZone(std::nullopt);
  }
  const date::time_zone* zone = model::findZone(*zoneName);
  // Midnight of the next calendar day (day + 1 rolls over into the next month): a day of 23 or
  // 25 hours is not a span of 24, and a zone that skips midnight starts the day at its first
  // valid moment.
  const model::DateTime next =
      model::DateTime::zoned(zone, day->year(), day->month(), day->day() + 1);
  const model::DateTime floor =
      model::DateTime::zonedFromMicros(zone, model::nowMicros()).plusMicros(-kFloorMicros);
  return next < floor ? floor : next;
}

std::vector<EventsInDayData> EventsInDayDao::getAll() const {
  return m_db.select(m_db.eventsInDay(), "SELECT * FROM events_in_day");
}

}  // namespace qm::data
