/*
 * Converts between calendar fields, microsecond counts and ISO-8601 text. Factories given fields
 * send them through wallMicros, which normalises them and checks the range, and for a zone on
 * through wallToInstant; those given a count go straight to the private constructor. That
 * constructor derives the offset, calendar fields and weekday from the instant, so the cached
 * fields cannot drift from m_micros. Arithmetic and conversions build a new value the same way.
 * parseIso refuses out-of-range fields before it uses these routes, because they would roll them
 * over.
 */
#include "model/datetime.h"

#include <date/tz.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "model/civildays.h"
#include "model/clock.h"
#include "model/timeunits.h"
#include "model/timezones.h"

namespace qm::model {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// The range of instants we accept: about 273,790 years either side of 1970.
constexpr std::int64_t kMaxMicros = 8'640'000'000'000'000'000;
// Year 0 starts 719,528 days before 1970: 719,468 back to its 1 March, and 60 more for its January
// and 29-day February.
constexpr std::int64_t kYear0Micros = -719'528 * kMicrosPerDay;

[[noreturn]] void outOfRange() {
  throw std::out_of_range("Date-time is out of range");
}

// Gives acc + value * factor and throws if either step leaves 64 bits, so a huge field cannot wrap
// round into a plausible date.
std::int64_t checkedMulAdd(std::int64_t acc, std::int64_t value, std::int64_t factor) {
  std::int64_t product = 0;
  std::int64_t sum = 0;
  if (__builtin_mul_overflow(value, factor, &product) ||
      __builtin_add_overflow(acc, product, &sum)) {
    outOfRange();
  }
  return sum;
}

// Wall-clock microseconds since 1970-01-01T00:00 of fields that may be out of range.
std::int64_t wallMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                        std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                        std::int64_t microsecond) {
  // Bounding years and months first keeps year * 12 + month far from overflow. The limit is wider
  // than the accepted range of instants, which the last check enforces.
  constexpr std::int64_t kYearLimit = 300'000;
  if (year > kYearLimit || year < -kYearLimit || month > 12 * kYearLimit ||
      month < -12 * kYearLimit) {
    outOfRange();
  }
  // Months are counted from zero so that floor division carries them both ways: 2024 with month 14
  // gives 24,301, which is February 2025, and month 0 gives December 2023.
  const std::int64_t totalMonths = year * 12 + (month - 1);
  const std::int64_t y = floorDiv(totalMonths, 12);
  const std::int64_t m = floorMod(totalMonths, 12) + 1;
  // The day is an offset from the first of the month, so day 0 is the last day of the month
  // before.
  std::int64_t days = civilToDays(y, m, 1);
  if (__builtin_add_overflow(days, day - 1, &days)) {
    outOfRange();
  }
  // Smaller fields may be negative too: hour -1 on the 1st is 23:00 of the previous day.
  std::int64_t us = checkedMulAdd(0, days, kMicrosPerDay);
  us = checkedMulAdd(us, hour, 3'600 * kMicrosPerSecond);
  us = checkedMulAdd(us, minute, 60 * kMicrosPerSecond);
  us = checkedMulAdd(us, second, kMicrosPerSecond);
  us = checkedMulAdd(us, millisecond, 1'000);
  us = checkedMulAdd(us, microsecond, 1);
  // The constructor checks the instant again, as a zone's offset can push an accepted wall time
  // past the limit.
  if (us > kMaxMicros || us < -kMaxMicros) {
    outOfRange();
  }
  return us;
}

using Micros = std::chrono::microseconds;

// The choose argument matters: without it to_sys throws for skipped and repeated times. In New
// York, 02:30 on 10 March 2024 becomes 07:00 UTC, shown as 03:00.
std::int64_t wallToInstant(const date::time_zone* zone, std::int64_t wall) {
  const date::local_time<Micros> local{Micros{wall}};
  // Skipped wall times give the moment of the change; repeated ones their first occurrence.
  return zone->to_sys(local, date::choose::earliest).time_since_epoch().count();
}

int offsetAt(const date::time_zone* zone, std::int64_t micros) {
  // Rounding down puts an instant before 1970 in the second that contains it: -1 microsecond is in
  // second -1. Truncation would give second 0, which could lie beyond an offset change.
  const auto seconds = date::sys_seconds{std::chrono::seconds{floorDiv(micros, kMicrosPerSecond)}};
  return static_cast<int>(zone->get_info(seconds).offset.count());
}

// The value must be 0 to 99; a larger one would give a character that is not a digit.
void appendTwo(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// A tiny cursor over ISO-8601 text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}
  bool atEnd() const { return m_pos >= m_text.size(); }
  char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
  bool accept(char c) {
    // peek() also gives '\0' at the end, so the atEnd() test keeps accept('\0') from stepping past
    // the text.
    if (peek() == c && !atEnd()) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool isDigit() const { return !atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; }
  // Exactly n digits.
  std::optional<int> digits(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (!isDigit()) {
        // Digits already read stay consumed, so the caller has to give up rather than try another
        // form from here.
        return std::nullopt;
      }
      value = value * 10 + (m_text[m_pos++] - '0');
    }
    return value;
  }
  // Between min and max digits, as many as there are.
  std::optional<std::int64_t> digitRun(int min, int max, int* count) {
    // Digits past max stay unread. The count tells the caller what the value hides: "05" and "5"
    // both give 5.
    std::int64_t value = 0;
    int n = 0;
    while (n < max && isDigit()) {
      value = value * 10 + (m_text[m_pos++] - '0');
      ++n;
    }
    *count = n;
    if (n < min) {
      return std::nullopt;
    }
    return value;
  }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

int daysInMonth(std::int64_t year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The remainder tests also hold for negative years: -4 is a leap year. The month must be 1 to
  // 12, as it indexes the table.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

DateTime::DateTime() : DateTime(kYear0Micros, Kind::utc, nullptr) {}

DateTime::DateTime(std::int64_t micros, Kind kind, const date::time_zone* zone)
    : m_micros(micros), m_zone(zone), m_kind(kind) {
  if (micros > kMaxMicros || micros < -kMaxMicros) {
    outOfRange();
  }
  // UTC callers pass a null zone; it is replaced here so that zone() has one to return.
  if (kind == Kind::utc) {
    m_zone = utcZone();
  }
  m_offsetSeconds = kind == Kind::utc ? 0 : offsetAt(m_zone, micros);
  // kMaxMicros leaves thousands of years of room below the 64-bit limit, so adding an offset
  // cannot overflow.
  const std::int64_t wall = micros + static_cast<std::int64_t>(m_offsetSeconds) * kMicrosPerSecond;
  // Floor division keeps ofDay from going negative: -1 microsecond in UTC is day -1 at
  // 23:59:59.999999.
  const std::int64_t days = floorDiv(wall, kMicrosPerDay);
  const std::int64_t ofDay = wall - days * kMicrosPerDay;
  const CivilDay civil = daysToCivil(days);
  m_year = static_cast<std::int32_t>(civil.year);
  m_month = static_cast<std::uint8_t>(civil.month);
  m_day = static_cast<std::uint8_t>(civil.day);
  const std::int64_t secondsOfDay = ofDay / kMicrosPerSecond;
  m_hour = static_cast<std::uint8_t>(secondsOfDay / 3600);
  m_minute = static_cast<std::uint8_t>(secondsOfDay / 60 % 60);
  m_second = static_cast<std::uint8_t>(secondsOfDay % 60);
  m_microOfSecond = static_cast<std::int32_t>(ofDay % kMicrosPerSecond);
  // Day 0 gives 3 + 1 = 4; day -4 gives floorMod(-1, 7) + 1 = 7, a Sunday.
  m_weekday = static_cast<std::uint8_t>(floorMod(days + 3, 7) + 1);  // 1970-01-01 was a Thursday
}

DateTime DateTime::utc(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                       std::int64_t microsecond) {
  return DateTime(wallMicros(year, month, day, hour, minute, second, millisecond, microsecond),
                  Kind::utc, nullptr);
}

DateTime DateTime::local(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                         std::int64_t microsecond) {
  // Read once, so the zone that converts the wall time is also the one the value keeps.
  const date::time_zone* zone = localZone();
  const std::int64_t wall =
      wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  return DateTime(wallToInstant(zone, wall), Kind::local, zone);
}

DateTime DateTime::zoned(std::string_view zoneName, std::int64_t year, std::int64_t month,
                         std::int64_t day, std::int64_t hour, std::int64_t minute,
                         std::int64_t second, std::int64_t millisecond, std::int64_t microsecond) {
  return zoned(findZone(zoneName), year, month, day, hour, minute, second, millisecond,
               microsecond);
}

DateTime DateTime::zoned(const date::time_zone* zone, std::int64_t year, std::int64_t month,
                         std::int64_t day, std::int64_t hour, std::int64_t minute,
                         std::int64_t second, std::int64_t millisecond, std::int64_t microsecond) {
  const std::int64_t wall =
      wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  return DateTime(wallToInstant(zone, wall), Kind::zoned, zone);
}

DateTime DateTime::utcFromMicros(std::int64_t micros) {
  return DateTime(micros, Kind::utc, nullptr);
}

DateTime DateTime::localFromMicros(std::int64_t micros) {
  return DateTime(micros, Kind::local, localZone());
}

DateTime DateTime::zonedFromMicros(const date::time_zone* zone, std::int64_t micros) {
  return DateTime(micros, Kind::zoned, zone);
}

DateTime DateTime::zonedFromMicros(std::string_view zoneName, std::int64_t micros) {
  return zonedFromMicros(findZone(zoneName), micros);
}

DateTime DateTime::nowUtc() {
  return utcFromMicros(nowMicros());
}
DateTime DateTime::nowLocal() {
  return localFromMicros(nowMicros());
}

std::int64_t DateTime::millisToMicros(std::int64_t millis) {
  std::int64_t micros = 0;
  // This catches only 64-bit overflow; the narrower range of instants is checked by the
  // constructor.
  if (__builtin_mul_overflow(millis, 1000, &micros)) {
    outOfRange();
  }
  return micros;
}

std::string DateTime::zoneName() const {
  return m_kind == Kind::zoned ? std::string(m_zone->name()) : std::string();
}

std::int64_t DateTime::millisSinceEpoch() const {
  return floorDiv(m_micros, 1000);
}

DateTime DateTime::toUtc() const {
  return DateTime(m_micros, Kind::utc, nullptr);
}
DateTime DateTime::toLocal() const {
  // Takes the local zone afresh, while plusMicros and plusDays keep the zone already stored.
  return DateTime(m_micros, Kind::local, localZone());
}
DateTime DateTime::toZone(const date::time_zone* zone) const {
  return DateTime(m_micros, Kind::zoned, zone);
}

DateTime DateTime::plusMicros(std::int64_t micros) const {
  std::int64_t moved = 0;
  if (__builtin_add_overflow(m_micros, micros, &moved)) {
    outOfRange();
  }
  // The offset is worked out anew, so 24 hours added across a spring change shows a wall time one
  // hour later.
  return DateTime(moved, m_kind, m_zone);
}

DateTime DateTime::plusDays(std::int64_t days) const {
  // m_microOfSecond already includes the milliseconds, so zero is passed for them to avoid
  // counting them twice.
  const std::int64_t wall =
      wallMicros(m_year, m_month, m_day, m_hour, m_minute, m_second, 0, m_microOfSecond);
  const std::int64_t movedWall = checkedMulAdd(wall, days, kMicrosPerDay);
  if (m_kind == Kind::utc) {
    return DateTime(movedWall, Kind::utc, nullptr);
  }
  // The new day can have another offset, so the moved wall time is resolved again and the elapsed
  // time need not be a multiple of 24 hours.
  return DateTime(wallToInstant(m_zone, movedWall), m_kind, m_zone);
}

std::string DateTime::toIsoString() const {
  std::string out;
  out.reserve(32);
  // Other years get a sign and six digits, such as "+012025" or "-000001", which parseIso reads
  // back.
  if (m_year >= 0 && m_year <= 9999) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(m_year));
    out += buf;
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%06d", m_year < 0 ? '-' : '+',
                  static_cast<int>(m_year < 0 ? -m_year : m_year));
    out += buf;
  }
  out.push_back('-');
  appendTwo(out, m_month);
  out.push_back('-');
  appendTwo(out, m_day);
  out.push_back('T');
  appendTwo(out, m_hour);
  out.push_back(':');
  appendTwo(out, m_minute);
  out.push_back(':');
  appendTwo(out, m_second);
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, ".%03d", millisecond());
  out += fraction;
  // microsecond() is the part below a millisecond: 8,250 microseconds give ".008" and then "250".
  if (microsecond() != 0) {
    std::snprintf(fraction, sizeof fraction, "%03d", microsecond());
    out += fraction;
  }
  if (m_kind == Kind::utc) {
    out.push_back('Z');
  } else if (m_kind == Kind::zoned) {
    // Splitting the absolute value keeps the minutes positive: -12,600 seconds gives "-0330".
    const int offset = m_offsetSeconds;
    const int absolute = offset < 0 ? -offset : offset;
    out.push_back(offset < 0 ? '-' : '+');
    appendTwo(out, absolute / 3600);
    appendTwo(out, absolute / 60 % 60);
  }
  return out;
}

std::optional<DateTime> DateTime::parseIso(std::string_view text) {
  Scanner s(text);
  int sign = 1;
  if (s.accept('+')) {
    sign = 1;
  } else if (s.accept('-')) {
    sign = -1;
  }
  int yearDigits = 0;
  const auto year = s.digitRun(4, 6, &yearDigits);
  if (!year) {
    return std::nullopt;
  }
  const bool dashed = s.accept('-');
  const auto month = s.digits(2);
  // A dash after the year demands one before the day, so "2025-0301" gives none.
  if (!month || (dashed && !s.accept('-'))) {
    return std::nullopt;
  }
  const auto day = s.digits(2);
  if (!day) {
    return std::nullopt;
  }
  const std::int64_t y = sign * *year;
  // The month is tested before daysInMonth uses it as an index. Without this check 2023-02-29
  // would become 1 March.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(y, *month)) {
    return std::nullopt;
  }
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t fractionMicros = 0;
  bool hasZone = false;
  int offsetMinutes = 0;
  // A date alone keeps the defaults and means local midnight. A zone designator is read only after
  // a time.
  if (s.accept('T') || s.accept('t') || s.accept(' ')) {
    const auto h = s.digits(2);
    if (!h) {
      return std::nullopt;
    }
    hour = *h;
    const bool colon = s.accept(':');
    if (s.isDigit()) {
      const auto m = s.digits(2);
      if (!m) {
        return std::nullopt;
      }
      minute = *m;
      const bool colon2 = s.accept(':');
      if (s.isDigit()) {
        const auto sec = s.digits(2);
        if (!sec) {
          return std::nullopt;
        }
        second = *sec;
        if (s.accept('.') || s.accept(',')) {
          int count = 0;
          const auto frac = s.digitRun(1, 6, &count);
          if (!frac) {
            return std::nullopt;
          }
          fractionMicros = *frac;
          // Scales to six places: ".5" has one digit, so 5 is multiplied by ten five times to give
          // 500,000.
          for (int i = count; i < 6; ++i) {
            fractionMicros *= 10;
          }
          // Extra digits are stepped over without rounding; left unread, they would fail the
          // end-of-text test.
          while (s.isDigit()) {
            s.digits(1);
          }
        }
      } else if (colon2) {
        return std::nullopt;
      }
    } else if (colon) {
      return std::nullopt;
    }
    // wallMicros would roll 24:00 or 23:59:60 into the next day; here both give none.
    if (hour > 23 || minute > 59 || second > 59) {
      return std::nullopt;
    }
    s.accept(' ');
    if (s.accept('Z') || s.accept('z')) {
      hasZone = true;
    } else if (s.peek() == '+' || s.peek() == '-') {
      // The sign is noted before the next line steps over it.
      const int offsetSign = s.peek() == '-' ? -1 : 1;
      s.accept(s.peek());
      const auto oh = s.digits(2);
      if (!oh) {
        return std::nullopt;
      }
      int om = 0;
      const bool offsetColon = s.accept(':');
      if (s.isDigit()) {
        const auto m = s.digits(2);
        if (!m) {
          return std::nullopt;
        }
        om = *m;
      } else if (offsetColon) {
        return std::nullopt;
      }
      if (*oh > 23 || om > 59) {
        return std::nullopt;
      }
      hasZone = true;
      // The sign covers hours and minutes together: "-03:30" is -210.
      offsetMinutes = offsetSign * (*oh * 60 + om);
    }
  }
  if (!s.atEnd()) {
    return std::nullopt;
  }
  // Six year digits reach 999,999, far past the accepted range, so a range error is turned into
  // none.
  try {
    if (hasZone) {
      const std::int64_t wall =
          wallMicros(y, *month, *day, hour, minute, second, 0, fractionMicros);
      // Zones east of UTC are ahead, so the offset is subtracted: 08:30+08:00 is 00:30 UTC.
      return utcFromMicros(wall - static_cast<std::int64_t>(offsetMinutes) * 60 * kMicrosPerSecond);
    }
    return local(y, *month, *day, hour, minute, second, 0, fractionMicros);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

bool operator==(const DateTime& a, const DateTime& b) {
  if (a.m_micros != b.m_micros || a.m_kind != b.m_kind) {
    return false;
  }
  // Zones match by name when their pointers differ. Local values are not compared by zone at all.
  return a.m_kind != DateTime::Kind::zoned || a.m_zone == b.m_zone ||
         a.m_zone->name() == b.m_zone->name();
}

std::size_t DateTime::hash() const {
  // The zone is left out: values equal by zone name through different pointers must hash alike.
  // The same instant in two named zones therefore collides, which is allowed.
  const std::size_t h = std::hash<std::int64_t>{}(m_micros);
  return h ^ (static_cast<std::size_t>(m_kind) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace qm::model
