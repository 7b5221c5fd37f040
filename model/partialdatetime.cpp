/*
 * Builds a schedule from separate date and clock parts and turns it back into instants. The
 * factories all end in fromParts, which sets the flags for the parts present. An absent part keeps
 * its default numbers, so whether it exists must be read from the flags, not from the fields.
 * Zones are kept by name and looked up when an instant is needed.
 */
#include "model/partialdatetime.h"

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/timezones.h"

namespace qm::model {

PartialDateTime PartialDateTime::fromParts(const std::optional<DateTime>& date,
                                           const std::optional<DateTime>& time,
                                           std::optional<std::string> timezone) {
  PartialDateTime value;
  if (date) {
    value.m_year = date->year();
    value.m_month = date->month();
    value.m_day = date->day();
    value.m_hasDate = true;
  }
  if (time) {
    value.m_hour = time->hour();
    value.m_minute = time->minute();
    value.m_second = time->second();
    value.m_hasTime = true;
  }
  // An empty name is stored as given; hasZone is what treats it as no zone.
  value.m_timezone = std::move(timezone);
  return value;
}

PartialDateTime PartialDateTime::parse(std::optional<std::string_view> dateText,
                                       std::optional<std::string_view> clockText,
                                       std::optional<std::string> timezone) {
  return fromParts(parsePartialDate(dateText), parseClockTime(clockText), std::move(timezone));
}

PartialDateTime PartialDateTime::fromEpochMs(std::int64_t epochMs,
                                             std::optional<std::string> timezone) {
  const std::int64_t micros = DateTime::millisToMicros(epochMs);
  // An empty zone name is no zone: it is never looked up.
  const DateTime at = timezone && !timezone->empty()
                          ? DateTime::zonedFromMicros(findZone(*timezone), micros)
                          : DateTime::localFromMicros(micros);
  // Both parts come from the one converted value, so they agree on the zone's day. Epoch 0 in a
  // zone then one hour ahead of UTC gives 1 January 1970, 01:00:00.
  PartialDateTime value = fromParts(at, at, std::move(timezone));
  return value;
}

const date::time_zone* PartialDateTime::zoneOrLocal() const {
  return hasZone() ? findZone(*m_timezone) : localZone();
}

std::int64_t PartialDateTime::dayStartMs(std::int64_t dayOffset, int hour, int minute,
                                         int second) const {
  // The offset is added to the day number, not as 24 hours, so the next day's start stays at
  // midnight across a clock change. For 31 January an offset of 1 passes day 32, which relies on
  // DateTime::zoned to carry it into February.
  const DateTime at =
      DateTime::zoned(zoneOrLocal(), m_year, m_month, m_day + dayOffset, hour, minute, second);
  return at.millisSinceEpoch();
}

std::int64_t PartialDateTime::thisDayStartTs() const {
  if (!m_hasDate) {
    throw StateError("thisDayStartTs requires date");
  }
  return dayStartMs(0, 0, 0, 0);
}

std::int64_t PartialDateTime::thisDayEndTs() const {
  if (!m_hasDate) {
    throw StateError("thisDayEndTs requires date");
  }
  // Converted as a wall-clock time of its own: on a day that loses an hour it lies 82,799 seconds
  // after the start, not 86,399.
  return dayStartMs(0, 23, 59, 59);
}

std::int64_t PartialDateTime::nextDayStartTs() const {
  if (!m_hasDate) {
    throw StateError("nextDayStartTs requires date");
  }
  return dayStartMs(1, 0, 0, 0);
}

DateTime PartialDateTime::toDateTime() const {
  if (!m_hasDate) {
    throw StateError("toDateTime requires date");
  }
  // Without a clock part the hour, minute and second are still 0, so a date alone becomes
  // midnight.
  if (hasZone()) {
    return DateTime::zoned(findZone(*m_timezone), m_year, m_month, m_day, m_hour, m_minute,
                           m_second);
  }
  return DateTime::local(m_year, m_month, m_day, m_hour, m_minute, m_second);
}

std::optional<DateTime> PartialDateTime::date() const {
  // Year 0, 1 January counts as no date here even with the flag set; toDateTime and toEpochMs look
  // at the flag alone.
  if (!m_hasDate || (m_year == 0 && m_month == 1 && m_day == 1)) {
    return std::nullopt;
  }
  return toDateTime();
}

std::optional<DateTime> PartialDateTime::time() const {
  if (!m_hasTime) {
    return std::nullopt;
  }
  // Local even when a zone is set: 09:30 in another zone asks for 09:30 local time, so the result
  // is for its clock fields and not the schedule's instant.
  if (m_hasDate) {
    return DateTime::local(m_year, m_month, m_day, m_hour, m_minute, m_second);
  }
  return DateTime::local(0, 1, 1, m_hour, m_minute, m_second);
}

std::optional<std::int64_t> PartialDateTime::toEpochMs() const {
  if (!m_hasDate) {
    return std::nullopt;
  }
  if (hasZone()) {
    if (!m_hasTime) {
      return std::nullopt;
    }
    return toDateTime().millisSinceEpoch();
  }
  if (m_hasTime) {
    return toDateTime().millisSinceEpoch();
  }
  return DateTime::local(m_year, m_month, m_day).millisSinceEpoch();
}

}  // namespace qm::model
