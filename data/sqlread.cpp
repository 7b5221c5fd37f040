/*
 * Converts stored SQL values into the C++ types the row readers ask for. SQLite lets a column hold
 * a value of another type, so each reader switches on the actual type and converts where it can;
 * what it cannot convert ends in a RowReadError naming the column. The plain readers refuse NULL
 * first, and the optional ones turn NULL into none and leave the rest to their plain counterpart.
 */
#include "data/sqlread.h"

#include <charconv>
#include <cmath>

#include "data/errors.h"

namespace qm::data {
namespace {

// Never returns, which is why the readers can end in a call to it without returning a value.
[[noreturn]] void fail(std::string_view column, std::string_view what) {
  throw RowReadError("Cannot read column " + std::string(column) + ": " + std::string(what));
}

void requireNotNull(const SqlValueView& value, std::string_view column) {
  if (value.type == SqlType::null) {
    fail(column, "it holds NULL but is not nullable");
  }
}

// A blob's bytes are taken as text unchanged. The result views the value's memory and must not
// outlive it.
std::string_view textOf(const SqlValueView& value) {
  if (value.type == SqlType::blob) {
    return std::string_view(reinterpret_cast<const char*>(value.blob.data()), value.blob.size());
  }
  return value.text;
}

// to_chars writes the shortest text that reads back as the same double, so 2.5 gives "2.5". It
// adds no terminator, hence the end pointer; 32 bytes are enough for any double in this form.
std::string formatReal(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// Accepts a whole decimal number and nothing around it: "42", "-7" and "+5" parse, while "", " 5",
// "12a" and a number beyond 64 bits give none.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars does not take a leading plus, so it is skipped here. The check after it refuses a
  // lone "+" and also "+-5", which would otherwise read as -5.
  if (*begin == '+') {
    ++begin;
    if (begin == end || *begin == '-') {
      return std::nullopt;
    }
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(begin, end, value);
  // The end pointer must be checked too: for "12a" from_chars succeeds with 12 and stops at the
  // letter.
  if (result.ec != std::errc() || result.ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::int64_t readInteger(const SqlValueView& value, std::string_view column) {
  requireNotNull(value, column);
  switch (value.type) {
    case SqlType::integer:
      return value.integer;
    case SqlType::real: {
      // The fraction is dropped toward zero, so 3.9 gives 3 and -3.9 gives -3. The range check
      // must come before the cast, which is undefined for a double that does not fit.
      const double truncated = std::trunc(value.real);
      // 2^63 is exactly representable; every double below it in magnitude converts safely.
      if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 ||
          truncated < -9223372036854775808.0) {
        fail(column, "the real number " + formatReal(value.real) + " is no 64-bit integer");
      }
      return static_cast<std::int64_t>(truncated);
    }
    case SqlType::text:
    case SqlType::blob: {
      if (auto parsed = parseInteger(textOf(value))) {
        return *parsed;
      }
      fail(column, "the text \"" + std::string(textOf(value)) + "\" is not an integer");
    }
    case SqlType::null:
      break;
  }
  // NULL was refused at the top, so only a type outside the enumeration could lead here.
  fail(column, "unreadable value");
}

double readReal(const SqlValueView& value, std::string_view column) {
  requireNotNull(value, column);
  switch (value.type) {
    case SqlType::real:
      return value.real;
    case SqlType::integer:
      // Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold them all.
      return static_cast<double>(value.integer);
    case SqlType::text:
    case SqlType::blob: {
      const std::string_view text = textOf(value);
      double parsed = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
      // The whole text must be used up, so "1.5kg" fails instead of reading as 1.5.
      if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        fail(column, "the text \"" + std::string(text) + "\" is not a number");
      }
      return parsed;
    }
    case SqlType::null:
      break;
  }
  fail(column, "unreadable value");
}

std::string readText(const SqlValueView& value, std::string_view column) {
  requireNotNull(value, column);
  switch (value.type) {
    case SqlType::text:
    case SqlType::blob:
      return std::string(textOf(value));
    case SqlType::integer:
      return std::to_string(value.integer);
    case SqlType::real:
      return formatReal(value.real);
    case SqlType::null:
      break;
  }
  fail(column, "unreadable value");
}

// A blob is copied as it is; other values give the bytes of their text form, so the integer 12
// becomes the two characters "1" and "2".
std::vector<std::uint8_t> readBytes(const SqlValueView& value, std::string_view column) {
  requireNotNull(value, column);
  if (value.type == SqlType::blob) {
    return {value.blob.begin(), value.blob.end()};
  }
  const std::string text = readText(value, column);
  return {text.begin(), text.end()};
}

bool readBool(const SqlValueView& value, std::string_view column) {
  requireNotNull(value, column);
  switch (value.type) {
    case SqlType::integer:
      return value.integer != 0;
    case SqlType::real:
      return value.real != 0;
    case SqlType::text:
    case SqlType::blob: {
      // Text is false only when it parses as an integer equal to zero: "0" and "+0" are false,
      // while "2" and any text that is no integer are true. Unlike readInteger, unparsable text
      // does not throw here.
      const auto parsed = parseInteger(textOf(value));
      return !parsed || *parsed != 0;
    }
    case SqlType::null:
      break;
  }
  return true;
}

std::optional<std::int64_t> readOptionalInteger(const SqlValueView& value,
                                                std::string_view column) {
  // Only NULL means none. A value that is present but unreadable still throws from the plain
  // reader, so damage is not mistaken for absence.
  if (value.type == SqlType::null) {
    return std::nullopt;
  }
  return readInteger(value, column);
}

std::optional<double> readOptionalReal(const SqlValueView& value, std::string_view column) {
  if (value.type == SqlType::null) {
    return std::nullopt;
  }
  return readReal(value, column);
}

std::optional<std::string> readOptionalText(const SqlValueView& value, std::string_view column) {
  if (value.type == SqlType::null) {
    return std::nullopt;
  }
  return readText(value, column);
}

std::optional<bool> readOptionalBool(const SqlValueView& value, std::string_view column) {
  if (value.type == SqlType::null) {
    return std::nullopt;
  }
  return readBool(value, column);
}

}  // namespace qm::data
