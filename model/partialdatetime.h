#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/datetime.h"

namespace qm::model {

// A task's schedule: a date part and a clock part, each present or absent as a whole, and an
// optional IANA zone. With a zone it is an absolute schedule in that zone; without one (none or
// the empty name) a floating wall-clock schedule read in local time.
class PartialDateTime {
 public:
  // Only the fields of the two values are used, never their zones.
  static PartialDateTime fromParts(const std::optional<DateTime>& date,
                                   const std::optional<DateTime>& time,
                                   std::optional<std::string> timezone);
  static PartialDateTime parse(std::optional<std::string_view> dateText,
                               std::optional<std::string_view> clockText,
                               std::optional<std::string> timezone);
  // The instant's fields in the zone, or in local time without a zone name.
  static PartialDateTime fromEpochMs(std::int64_t epochMs, std::optional<std::string> timezone);

  int year() const { return m_year; }
  int month() const { return m_month; }
  int day() const { return m_day; }
  int hour() const { return m_hour; }
  int minute() const { return m_minute; }
  int second() const { return m_second; }
  const std::optional<std::string>& timezone() const { return m_timezone; }
  bool hasDate() const { return m_hasDate; }
  bool hasTime() const { return m_hasTime; }
  bool hasZone() const { return m_timezone && !m_timezone->empty(); }

  // Epoch milliseconds of the day's 00:00:00 and of its last whole second, 23:59:59, in the zone
  // (local time without one). Throw StateError without a date.
  std::int64_t thisDayStartTs() const;
  std::int64_t thisDayEndTs() const;
  // Epoch milliseconds of the following day's 00:00:00: the exclusive end of the day, which
  // also covers the last fraction of a second after 23:59:59.
  std::int64_t nextDayStartTs() const;

  // All six fields as a zoned value, or a local one without a zone. Throws StateError without a
  // date.
  DateTime toDateTime() const;
  // None without a date and for the date of emptyDate(); else toDateTime().
  std::optional<DateTime> date() const;
  // The clock fields as a local value on the own date (year 0, 1 January without one).
  std::optional<DateTime> time() const;
  // The start_at_utc value of a task row: none without a date, and none for a zoned schedule
  // without a time; a floating date without a time counts from local midnight.
  std::optional<std::int64_t> toEpochMs() const;

 private:
  PartialDateTime() = default;
  const date::time_zone* zoneOrLocal() const;
  std::int64_t dayStartMs(std::int64_t dayOffset, int hour, int minute, int second) const;

  int m_year = 0;
  int m_month = 1;
  int m_day = 1;
  int m_hour = 0;
  int m_minute = 0;
  int m_second = 0;
  std::optional<std::string> m_timezone;
  bool m_hasDate = false;
  bool m_hasTime = false;
};

}  // namespace qm::model
