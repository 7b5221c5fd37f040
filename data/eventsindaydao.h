#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "data/eventsinday.h"
#include "model/datetime.h"
#include "model/stream.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// The per-day markers of task generation. A day is addressed by the dateKey of the date given,
// and only rows with the empty timezone are written or read. Holds only the database.
class EventsInDayDao {
 public:
  explicit EventsInDayDao(AppDatabase& database) : m_db(database) {}

  std::optional<EventsInDayData> findByDate(const model::DateTime& date) const;
  // The same watched: none or the one row; several rows are an error of the stream.
  model::Stream<std::optional<EventsInDayData>> watchDayRecord(const model::DateTime& date) const;
  // Whether the day's tasks are still to be generated: true while the date has no row or its
  // row's plan states are not applied (plan_is_updated false), false once they are. Emits when
  // first listened to and after every write to the rows; several rows for the date are an error
  // of the stream.
  model::Stream<bool> notGeneratedOfDate(const model::DateTime& date) const;
  // The row of the date, inserted first when missing.
  EventsInDayData getOrCreate(const model::DateTime& date) const;
  // A new row for the date (plan_is_updated false) as stored, defaults filled in. Fails on the
  // unique (date, timezone) key when the date has a row.
  EventsInDayData insertForDate(const model::DateTime& date) const;
  // plan_is_updated true and sync_status "pending"; updated_at stays.
  void markPlanUpdated(const model::UuidBytes& uuid) const;

  // Where the next inference range starts: the first day after the newest day whose plan states
  // were applied, at its midnight in the zone, but no earlier than three days before now. The
  // current time in the zone (local time for none) when no such day is stored, its date cannot
  // be read, it lies before 1 March 2026, or no zone is given (none or the empty name). Throws
  // UnknownZoneError for a zone name the zone database does not know.
  model::DateTime lastGeneratedDayStart(std::optional<std::string_view> zoneName) const;

  // Every row, in no defined order.
  std::vector<EventsInDayData> getAll() const;

 private:
  AppDatabase& m_db;
};

}  // namespace qm::data
