/*
 * Declares the events_in_day table from one column list, which the row struct, the companion for
 * partial writes and the table class all expand. A column added to or changed in that list
 * therefore reaches all three together.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// The per-day marker of task generation.
#define QM_DATA_EVENTS_IN_DAY_COLUMNS(C) \
  QM_DATA_SYNC_COLUMNS(C)                \
  C(timezone, T0, R, plain())            \
  C(date, T, R, plain())                 \
  C(planIsUpdated, B, R, plain())

struct EventsInDayData {
  QM_DATA_EVENTS_IN_DAY_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(EventsInDayData)
};

// EventsInDayDao passes the required columns to insert by position, timezone before date. Both
// take text, so swapping them in the list would still compile there and store them the wrong way
// round.
struct EventsInDayCompanion {
  QM_DATA_EVENTS_IN_DAY_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(EventsInDayCompanion, QM_DATA_EVENTS_IN_DAY_COLUMNS)
};

class EventsInDay : public TableOf<EventsInDay, EventsInDayData, EventsInDayCompanion> {
 public:
  static constexpr std::string_view sqlName = "events_in_day";
  static constexpr std::string_view rowName = "EventsInDayData";
  static constexpr std::string_view companionName = "EventsInDayCompanion";
  static constexpr bool hasRowid = true;
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  // One row per date and timezone text: a second insert of "2026-12-15" with the same timezone
  // fails.
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {{"date", "timezone"}}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(EventsInDayData, EventsInDayCompanion, QM_DATA_EVENTS_IN_DAY_COLUMNS)
};

QM_DATA_DEFINE_ROW(EventsInDayData, EventsInDayCompanion, EventsInDay,
                   QM_DATA_EVENTS_IN_DAY_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::EventsInDayData)
