#include "model/duration.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/timeunits.h"

namespace qm::model {
namespace {

__extension__ typedef __int128 Int128;

constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;

// ---- Characters ---------------------------------------------------------------------------

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::uint8_t byteAt(std::string_view s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

// The length in bytes of the white-space character at i, or 0. People paste texts from
// documents and type with Chinese input methods, so the Unicode spaces (no-break, ideographic,
// the typographic ones, the byte-order mark) count as well as ASCII white space.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) {
    return 0;
  }
  const std::uint8_t c = byteAt(s, i);
  if (c == ' ' || (c >= '\t' && c <= '\r')) {
    return 1;
  }
  const auto has = [&](std::size_t n) { return i + n <= s.size(); };
  if (c == 0xC2 && has(2) && byteAt(s, i + 1) == 0xA0) {
    return 2;  // U+00A0
  }
  if (c == 0xE1 && has(3) && byteAt(s, i + 1) == 0x9A && byteAt(s, i + 2) == 0x80) {
    return 3;  // U+1680
  }
  if (c == 0xE2 && has(3)) {
    const std::uint8_t b1 = byteAt(s, i + 1);
    const std::uint8_t b2 = byteAt(s, i + 2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
      return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (b1 == 0x81 && b2 == 0x9F) {
      return 3;  // U+205F
    }
  }
  if (c == 0xE3 && has(3) && byteAt(s, i + 1) == 0x80 && byteAt(s, i + 2) == 0x80) {
    return 3;  // U+3000
  }
  if (c == 0xEF && has(3) && byteAt(s, i + 1) == 0xBB && byteAt(s, i + 2) == 0xBF) {
    return 3;  // U+FEFF
  }
  return 0;
}

bool lineBreakAt(std::string_view s, std::size_t i) {
  const std::uint8_t c = byteAt(s, i);
  if (c == '\n' || c == '\r') {
    return true;
  }
  return c == 0xE2 && i + 3 <= s.size() && byteAt(s, i + 1) == 0x80 &&
         (byteAt(s, i + 2) == 0xA8 || byteAt(s, i + 2) == 0xA9);
}

std::size_t skipSpaces(std::string_view s, std::size_t i) {
  while (const std::size_t n = spaceAt(s, i)) {
    i += n;
  }
  return i;
}

// The text without its trailing white space.
std::string_view trimEnd(std::string_view s) {
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (const std::size_t n = spaceAt(s, i)) {
      i += n;
    } else {
      ++i;
      end = i;
    }
  }
  return s.substr(0, end);
}

std::size_t digitsEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && isDigit(s[i])) {
    ++i;
  }
  return i;
}

// Checked reading of ASCII digits; none when the value does not fit.
std::optional<std::int64_t> digitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) {
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  return value;
}

// ---- Natural-language forms ---------------------------------------------------------------

enum Unit : std::size_t { kWeeks, kDays, kHours, kMins, kSecs, kUnitCount };

constexpr std::array<double, kUnitCount> kMultiplier{604800, 86400, 3600, 60, 1};

// The unit words, longest first: a unit word can only be followed by white space, a separator,
// a number or the end, so the longest word that matches is the only one that can.
constexpr std::array<std::array<std::string_view, 5>, kUnitCount> kUnitWords{{
    {"weeks", "week", "wks", "wk", "w"},
    {"days", "day", "dys", "dy", "d"},
    {"hours", "hour", "hrs", "hr", "h"},
    {"minutes", "minute", "mins", "min", "m"},
    {"seconds", "second", "secs", "sec", "s"},
}};

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesWord(std::string_view s, std::size_t i, std::string_view word) {
  if (s.size() - i < word.size()) {
    return false;
  }
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (lowerAscii(s[i + k]) != word[k]) {
      return false;
    }
  }
  return true;
}

struct UnitWord {
  Unit unit;
  std::size_t length;
};

std::optional<UnitWord> unitWordAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) {
    return std::nullopt;
  }
  for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
    for (const std::string_view word : kUnitWords[unit]) {
      if (matchesWord(s, i, word)) {
        return UnitWord{static_cast<Unit>(unit), word.size()};
      }
    }
  }
  return std::nullopt;
}

// The field texts of a matched form, by unit.
using Fields = std::array<std::optional<std::string_view>, kUnitCount>;

// Reads "number unit" items from i: units in order, each at most once and none beyond lastUnit;
// after every unit but seconds one "," or "/" may follow, and white space anywhere between.
// Stops before the first item that is not such a unit and gives that position.
std::size_t scanUnits(std::string_view s, std::size_t i, Unit lastUnit, Fields& fields) {
  std::optional<Unit> previous;
  while (i < s.size()) {
    std::size_t numberEnd = i;
    while (numberEnd < s.size() && (isDigit(s[numberEnd]) || s[numberEnd] == '.')) {
      ++numberEnd;
    }
    if (numberEnd == i) {
      return i;
    }
    const std::size_t wordStart = skipSpaces(s, numberEnd);
    const auto word = unitWordAt(s, wordStart);
    if (!word || word->unit > lastUnit || (previous && word->unit <= *previous)) {
      return i;
    }
    fields[word->unit] = s.substr(i, numberEnd - i);
    previous = word->unit;
    std::size_t next = skipSpaces(s, wordStart + word->length);
    if (word->unit != kSecs && next < s.size() && (s[next] == ',' || s[next] == '/')) {
      next = skipSpaces(s, next + 1);
    }
    i = next;
  }
  return i;
}

// Reads `groups` digit groups joined by ":" from i, the last one optionally with "." and digits,
// into consecutive units from firstUnit; true when that reaches the end of the text.
bool scanClock(std::string_view s, std::size_t i, std::size_t groups, std::size_t firstUnit,
               Fields& fields) {
  for (std::size_t g = 0; g < groups; ++g) {
    if (g > 0) {
      if (i >= s.size() || s[i] != ':') {
        return false;
      }
      ++i;
    }
    const std::size_t start = i;
    i = digitsEnd(s, i);
    if (i == start) {
      return false;
    }
    if (g + 1 == groups && i < s.size() && s[i] == '.') {
      const std::size_t fractionStart = i + 1;
      i = digitsEnd(s, fractionStart);
      if (i == fractionStart) {
        return false;
      }
    }
    fields[firstUnit + g] = s.substr(start, i - start);
  }
  return i == s.size();
}

// The five forms in their order of precedence, against a text without surrounding white space.
std::optional<Fields> matchForms(std::string_view core) {
  {
    Fields fields;
    if (scanUnits(core, 0, kSecs, fields) == core.size()) {
      return fields;
    }
  }
  {
    Fields fields;
    if (scanClock(core, 0, 2, kMins, fields)) {
      return fields;
    }
  }
  {
    Fields fields;
    const std::size_t clockStart = scanUnits(core, 0, kDays, fields);
    if (scanClock(core, clockStart, 3, kHours, fields)) {
      return fields;
    }
  }
  {
    Fields fields;
    if (scanClock(core, 0, 4, kDays, fields)) {
      return fields;
    }
  }
  {
    Fields fields;
    if (!core.empty() && core[0] == ':' && scanClock(core, 1, 1, kSecs, fields)) {
      return fields;
    }
  }
  return std::nullopt;
}

// A number made of digits and points must be a decimal number: at least one digit, at most one
// point ("5." and ".5" are fine).
double parseDecimal(std::string_view text) {
  std::size_t points = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (isDigit(c)) {
      ++digits;
    } else {
      throw FormatException("Invalid double");
    }
  }
  if (points > 1 || digits == 0) {
    throw FormatException("Invalid double");
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Only absurdly long digit runs get here: too large is infinite, too small is zero.
    const std::size_t firstNonZero = text.find_first_not_of("0.");
    const std::size_t point = text.find('.');
    const bool large = firstNonZero != std::string_view::npos &&
                       (point == std::string_view::npos || firstNonZero < point);
    return large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    throw FormatException("Invalid double");
  }
  return value;
}

// ---- The written form ---------------------------------------------------------------------

enum class WrittenForm { notWritten, outOfRange, read };

// "-"? digits ":" digits ":" digits "." digits, the whole text.
WrittenForm parseWrittenForm(std::string_view text, Duration& out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    i = 1;
  }
  std::array<std::string_view, 4> groups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) {
      const char separator = g == 3 ? '.' : ':';
      if (i >= text.size() || text[i] != separator) {
        return WrittenForm::notWritten;
      }
      ++i;
    }
    const std::size_t start = i;
    i = digitsEnd(text, i);
    if (i == start) {
      return WrittenForm::notWritten;
    }
    groups[g] = text.substr(start, i - start);
  }
  if (i != text.size()) {
    return WrittenForm::notWritten;
  }
  // The fraction is a decimal fraction of a second; digits past the sixth are below a
  // microsecond and are cut.
  std::int64_t fraction = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    fraction = fraction * 10 + (k < groups[3].size() ? groups[3][k] - '0' : 0);
  }
  const auto hours = digitsValue(groups[0]);
  const auto minutes = digitsValue(groups[1]);
  const auto seconds = digitsValue(groups[2]);
  if (!hours || !minutes || !seconds) {
    return WrittenForm::outOfRange;
  }
  // The magnitude may reach 2^63 for the most negative duration, so it is summed unsigned.
  std::uint64_t magnitude = 0;
  std::uint64_t part = 0;
  const auto add = [&](std::uint64_t value, std::uint64_t factor) {
    return !__builtin_mul_overflow(value, factor, &part) &&
           !__builtin_add_overflow(magnitude, part, &magnitude);
  };
  if (!add(static_cast<std::uint64_t>(*hours), kMicrosPerHour) ||
      !add(static_cast<std::uint64_t>(*minutes), kMicrosPerMinute) ||
      !add(static_cast<std::uint64_t>(*seconds), kMicrosPerSecond) ||
      !add(static_cast<std::uint64_t>(fraction), 1)) {
    return WrittenForm::outOfRange;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) {
      return WrittenForm::outOfRange;
    }
    out = magnitude == 0 ? Duration(0) : Duration(-static_cast<std::int64_t>(magnitude - 1) - 1);
  } else {
    if (magnitude > kMax) {
      return WrittenForm::outOfRange;
    }
    out = Duration(static_cast<std::int64_t>(magnitude));
  }
  return WrittenForm::read;
}

}  // namespace

std::string formatDuration(Duration value) {
  const std::int64_t micros = value.count();
  const bool negative = micros < 0;
  // The absolute value of the most negative count does not fit a signed 64-bit number.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(micros + 1)) + 1 : static_cast<std::uint64_t>(micros);
  const std::uint64_t hours = magnitude / kMicrosPerHour;
  const std::uint64_t minutes = magnitude % kMicrosPerHour / kMicrosPerMinute;
  const std::uint64_t seconds = magnitude % kMicrosPerMinute / kMicrosPerSecond;
  const std::uint64_t fraction = magnitude % kMicrosPerSecond;
  std::string out;
  if (negative) {
    out.push_back('-');
  }
  out += std::to_string(hours);
  const auto appendPadded = [&out](std::uint64_t number, std::size_t width) {
    const std::string digits = std::to_string(number);
    out.append(width > digits.size() ? width - digits.size() : 0, '0');
    out += digits;
  };
  out.push_back(':');
  appendPadded(minutes, 2);
  out.push_back(':');
  appendPadded(seconds, 2);
  out.push_back('.');
  appendPadded(fraction, 6);
  return out;
}

std::optional<Duration> durationFromJson(const nlohmann::ordered_json& value) {
  if (value.is_number_unsigned()) {
    const auto seconds = value.get<std::uint64_t>();
    if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(seconds), kMicrosPerSecond, &micros)) {
      return std::nullopt;
    }
    return Duration(micros);
  }
  if (value.is_number_integer()) {
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(value.get<std::int64_t>(), kMicrosPerSecond, &micros)) {
      return std::nullopt;
    }
    return Duration(micros);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (!text.empty() && text[0] == 'P') {
      try {
        return parseIsoDuration(text);
      } catch (const std::exception&) {
        // Not ISO after all: the other forms may still read it.
      }
    }
    return parseDurationText(text);
  }
  return std::nullopt;
}

Duration parseIsoDuration(std::string_view text) {
  const std::size_t at =
      text.size() > kMaxDurationTextLength ? std::string_view::npos : text.find("PT");
  if (at == std::string_view::npos) {
    throw FormatException("Invalid ISO 8601 duration: " + std::string(text));
  }
  constexpr std::array<std::pair<char, std::int64_t>, 3> kGroups{
      {{'H', kMicrosPerHour}, {'M', kMicrosPerMinute}, {'S', kMicrosPerSecond}}};
  std::int64_t total = 0;
  std::size_t i = at + 2;
  for (const auto& [letter, factor] : kGroups) {
    const std::size_t end = digitsEnd(text, i);
    if (end == i || end >= text.size() || text[end] != letter) {
      continue;
    }
    const auto number = digitsValue(text.substr(i, end - i));
    std::int64_t part = 0;
    if (!number || __builtin_mul_overflow(*number, factor, &part) ||
        __builtin_add_overflow(total, part, &total)) {
      throw FormatException("ISO 8601 duration out of range: " + std::string(text));
    }
    i = end + 1;
  }
  return Duration(total);
}

std::optional<Duration> parseDurationText(std::string_view text) {
  if (text.empty() || text.size() > kMaxDurationTextLength) {
    return std::nullopt;
  }
  Duration written{};
  switch (parseWrittenForm(text, written)) {
    case WrittenForm::read:
      return written;
    case WrittenForm::outOfRange:
      return std::nullopt;
    case WrittenForm::notWritten:
      break;
  }
  const auto seconds = parseNaturalDuration(text);
  if (!seconds || std::isnan(*seconds) || *seconds <= 0) {
    return std::nullopt;
  }
  // Compared before converting, so a huge value never reaches an integer cast.
  const double rounded = std::round(*seconds);
  if (rounded >= 86400.0) {
    return kDurationTextCap;
  }
  return Duration(static_cast<std::int64_t>(rounded) * kMicrosPerSecond);
}

std::optional<double> parseNaturalDuration(std::string_view text) {
  if (text.size() > kMaxDurationTextLength) {
    return std::nullopt;
  }
  std::size_t i = skipSpaces(text, 0);
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '|' || text[i] == '-')) {
    sign = text[i] == '-' ? -1 : 1;
    i = skipSpaces(text, i + 1);
  }
  const std::string_view rest = text.substr(i);
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (lineBreakAt(rest, k)) {
      return std::nullopt;
    }
  }
  const std::string_view core = trimEnd(rest);
  if (core.empty()) {
    return std::nullopt;
  }
  const auto fields = matchForms(core);
  if (!fields) {
    return std::nullopt;
  }

  bool allIntegers = true;
  for (const auto& field : *fields) {
    if (field && !isIntegerText(*field)) {
      allIntegers = false;
    }
  }
  double value = 0;
  if (allIntegers) {
    // Exact in 128 bits: five fields below 2^63 times at most 604800 cannot overflow it.
    Int128 sum = 0;
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
      if ((*fields)[unit]) {
        sum += static_cast<Int128>(*parseLenientInt(*(*fields)[unit])) *
               static_cast<std::int64_t>(kMultiplier[unit]);
      }
    }
    value = static_cast<double>(sum);
  } else if (!(*fields)[kSecs] || isIntegerText(*(*fields)[kSecs])) {
    for (std::size_t unit = 0; unit < kSecs; ++unit) {
      if ((*fields)[unit]) {
        value += parseDecimal(*(*fields)[unit]) * kMultiplier[unit];
      }
    }
    if ((*fields)[kSecs]) {
      value += static_cast<double>(*parseLenientInt(*(*fields)[kSecs]));
    }
  } else {
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
      if ((*fields)[unit]) {
        value += parseDecimal(*(*fields)[unit]) * kMultiplier[unit];
      }
    }
  }
  const double result = sign * value;
  if (!std::isfinite(result)) {
    return std::nullopt;
  }
  return result;
}

bool isIntegerText(std::string_view text) {
  return parseLenientInt(text).has_value();
}

}  // namespace qm::model
