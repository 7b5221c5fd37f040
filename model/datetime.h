#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace qm::model {

// An instant with microsecond precision together with the calendar in which its fields are read:
// the local zone (see localZone()), UTC, or a named IANA zone. Immutable.
//
// Building from fields rolls out-of-range values over as calendar arithmetic does (month 13 is
// January of the next year, 29 February of a common year is 1 March, minute 60 the next hour).
// A wall-clock time that a zone skips resolves to the earliest valid instant (the moment of the
// change); one that occurs twice resolves to its first occurrence.
class DateTime {
 public:
  enum class Kind : std::uint8_t { local, utc, zoned };

  // The UTC instant of year 0, 1 January, 00:00:00 (the value of emptyDate()).
  DateTime();

  static DateTime utc(std::int64_t year, std::int64_t month = 1, std::int64_t day = 1,
                      std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0,
                      std::int64_t millisecond = 0, std::int64_t microsecond = 0);
  static DateTime local(std::int64_t year, std::int64_t month = 1, std::int64_t day = 1,
                        std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0,
                        std::int64_t millisecond = 0, std::int64_t microsecond = 0);
  // Throws UnknownZoneError for a name the zone database does not know.
  static DateTime zoned(std::string_view zoneName, std::int64_t year, std::int64_t month = 1,
                        std::int64_t day = 1, std::int64_t hour = 0, std::int64_t minute = 0,
                        std::int64_t second = 0, std::int64_t millisecond = 0,
                        std::int64_t microsecond = 0);
  static DateTime zoned(const date::time_zone* zone, std::int64_t year, std::int64_t month = 1,
                        std::int64_t day = 1, std::int64_t hour = 0, std::int64_t minute = 0,
                        std::int64_t second = 0, std::int64_t millisecond = 0,
                        std::int64_t microsecond = 0);

  static DateTime utcFromMicros(std::int64_t micros);
  static DateTime localFromMicros(std::int64_t micros);
  static DateTime zonedFromMicros(const date::time_zone* zone, std::int64_t micros);
  static DateTime zonedFromMicros(std::string_view zoneName, std::int64_t micros);
  static DateTime utcFromMillis(std::int64_t millis) {
    return utcFromMicros(millisToMicros(millis));
  }
  static DateTime localFromMillis(std::int64_t millis) {
    return localFromMicros(millisToMicros(millis));
  }

  // The current instant of the process clock.
  static DateTime nowUtc();
  static DateTime nowLocal();

  // Reads the ISO-8601 forms the system writes and common variants: "YYYY-MM-DD", optionally
  // followed by "T" or " " and "HH", "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (1 to 6 fraction
  // digits count; more are cut), optionally followed by "Z", "+HH", "+HHMM" or "+HH:MM". A text
  // with a zone designator gives a UTC value, one without gives a local value. Anything else,
  // or a field out of range, gives none.
  static std::optional<DateTime> parseIso(std::string_view text);

  Kind kind() const { return m_kind; }
  bool isUtc() const { return m_kind == Kind::utc; }
  bool isLocal() const { return m_kind == Kind::local; }
  bool isZoned() const { return m_kind == Kind::zoned; }
  // The zone whose wall clock gives the fields (the UTC zone for UTC values).
  const date::time_zone* zone() const { return m_zone; }
  // The IANA name of a zoned value's zone; empty for local and UTC values.
  std::string zoneName() const;

  std::int64_t microsSinceEpoch() const { return m_micros; }
  // Rounded down, towards minus infinity.
  std::int64_t millisSinceEpoch() const;

  int year() const { return m_year; }
  int month() const { return m_month; }
  int day() const { return m_day; }
  int hour() const { return m_hour; }
  int minute() const { return m_minute; }
  int second() const { return m_second; }
  int millisecond() const { return m_microOfSecond / 1000; }
  int microsecond() const { return m_microOfSecond % 1000; }
  // 1 for Monday to 7 for Sunday.
  int weekday() const { return m_weekday; }
  // The zone's offset from UTC at this instant, in seconds.
  int offsetSeconds() const { return m_offsetSeconds; }

  DateTime toUtc() const;
  DateTime toLocal() const;
  DateTime toZone(const date::time_zone* zone) const;

  // The same kind of value, moved by an exact number of microseconds.
  DateTime plusMicros(std::int64_t micros) const;
  // The same kind of value at the same wall-clock time on a day that many calendar days away.
  DateTime plusDays(std::int64_t days) const;

  // The standard text form: "2025-03-01T08:30:00.000+0800" for a zoned value, "...Z" for UTC,
  // no suffix for a local value; three more fraction digits only for non-zero microseconds.
  std::string toIsoString() const;

  // Equal when they are the same instant of the same kind (and, for zoned values, the same zone).
  friend bool operator==(const DateTime& a, const DateTime& b);
  // Ordered by instant alone: equivalent instants of different kinds are not equal.
  friend std::weak_ordering operator<=>(const DateTime& a, const DateTime& b) {
    return a.m_micros <=> b.m_micros;
  }

  std::size_t hash() const;

  static std::int64_t millisToMicros(std::int64_t millis);

 private:
  DateTime(std::int64_t micros, Kind kind, const date::time_zone* zone);

  std::int64_t m_micros = 0;
  const date::time_zone* m_zone = nullptr;
  Kind m_kind = Kind::utc;
  std::int32_t m_year = 0;
  std::uint8_t m_month = 1;
  std::uint8_t m_day = 1;
  std::uint8_t m_hour = 0;
  std::uint8_t m_minute = 0;
  std::uint8_t m_second = 0;
  std::uint8_t m_weekday = 1;
  std::int32_t m_microOfSecond = 0;
  std::int32_t m_offsetSeconds = 0;
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::DateTime> {
  std::size_t operator()(const qm::model::DateTime& value) const noexcept { return value.hash(); }
};
