/*
 * Reads and writes the short date and clock texts and compares days. The readers are strict,
 * giving none instead of a guess, and build local values; parsePartialDate rests on split and
 * parseLenientInt, while parseClockTime leaves the reading to readClockTime. The formatters print
 * a value's own fields without converting its zone.
 */
#include "model/datefunctions.h"

#include <array>
#include <limits>
#include <vector>

#include "model/clocktime.h"
#include "model/timezones.h"

namespace qm::model {
namespace {

// Gives at least one part, even for an empty text, so callers may read the first without a check.
// Neighbouring separators give an empty part between them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void appendTwoDigits(std::string& out, int value) {
  if (value < 10) {
    out.push_back('0');
  }
  out += std::to_string(value);
}

}  // namespace

const DateTime& emptyDate() {
  // Built once, at the first call, and shared by reference from then on.
  static const DateTime value = DateTime::utc(0, 1, 1);
  return value;
}

bool isEmptyDate(const DateTime& value) {
  return value == emptyDate();
}

std::string dateKey(const DateTime& value) {
  std::string out = std::to_string(value.year());
  out.push_back('-');
  appendTwoDigits(out, value.month());
  out.push_back('-');
  appendTwoDigits(out, value.day());
  return out;
}

std::optional<std::int64_t> parseLenientInt(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    // The digits are gathered as a positive number and an overflow gives none. The negation at the
    // end therefore cannot overflow, but the most negative 64-bit value is refused, its magnitude
    // being one too large.
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

std::optional<DateTime> parsePartialDate(std::optional<std::string_view> text) {
  if (!text) {
    return std::nullopt;
  }
  // The separator is also the minus sign, so no part can be negative: "2025--3" splits into
  // "2025", an empty part and "3", and the empty month is refused.
  const auto parts = split(*text, '-');
  if (parts.size() > 3) {
    return std::nullopt;
  }
  const auto year = parseLenientInt(parts[0]);
  if (!year || *year < 1000 || *year > 9999) {
    return std::nullopt;
  }
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> day;
  if (parts.size() >= 2) {
    month = parseLenientInt(parts[1]);
    if (!month || *month < 1 || *month > 12) {
      return std::nullopt;
    }
  }
  if (parts.size() == 3) {
    static constexpr std::array<int, 12> kLimit{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    day = parseLenientInt(parts[2]);
    // Three parts mean that the month was read and checked above, so it is present and the index
    // stays within 0 to 11.
    if (!day || *day < 1 || *day > kLimit[static_cast<std::size_t>(*month - 1)]) {
      return std::nullopt;
    }
  }
  // The clock is read once, so that all the fields filled in below belong to the same moment.
  const DateTime now = DateTime::nowLocal();
  return DateTime::local(*year, month.value_or(now.month()), day.value_or(now.day()), now.hour(),
                         now.minute(), now.second());
}

std::optional<DateTime> parseClockTime(std::optional<std::string_view> text) {
  if (!text) {
    return std::nullopt;
  }
  const std::optional<ClockTime> clock = readClockTime(*text);
  if (!clock) {
    return std::nullopt;
  }
  // The date is only a carrier for the clock fields; callers should use the hour, minute and
  // second.
  return DateTime::local(0, 1, 1, clock->hour, clock->minute, clock->second);
}

std::string formatHms(const DateTime& value) {
  std::string out;
  appendTwoDigits(out, value.hour());
  out.push_back(':');
  appendTwoDigits(out, value.minute());
  out.push_back(':');
  appendTwoDigits(out, value.second());
  return out;
}

std::string formatHm(const DateTime& value) {
  std::string out;
  appendTwoDigits(out, value.hour());
  out.push_back(':');
  appendTwoDigits(out, value.minute());
  return out;
}

DateTime nowInZone(std::optional<std::string_view> zoneName) {
  if (zoneName && !zoneName->empty()) {
    // The instant is the same whatever the zone; only the fields it is shown with differ.
    return DateTime::zonedFromMicros(findZone(*zoneName), DateTime::nowUtc().microsSinceEpoch());
  }
  return DateTime::nowLocal();
}

bool isSameDay(const DateTime& a, const DateTime& b) {
  // Because own fields are compared, one instant held in two zones can count as two different
  // days.
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

}  // namespace qm::model
