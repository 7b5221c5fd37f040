#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/sqlvalue.h"

namespace qm::data {

// How a stored value is read as the kind its column declares. SQLite lets any column hold any
// storage class, so each reader accepts the classes that have an unambiguous reading and throws
// RowReadError (naming `column`) for the rest; NULL is an error for the plain readers and none
// for the optional ones.

// A whole number: an INTEGER as it is, a REAL truncated toward zero (when it is finite and in
// range), a TEXT that is a decimal integer in the 64-bit range.
std::int64_t readInteger(const SqlValueView& value, std::string_view column);
// A real number: a REAL, an INTEGER widened, a TEXT that is a decimal number.
double readReal(const SqlValueView& value, std::string_view column);
// A text: a TEXT as it is, a BLOB's bytes, a number in decimal.
std::string readText(const SqlValueView& value, std::string_view column);
// A byte string: a BLOB as it is, a TEXT's code units, a number's decimal text.
std::vector<std::uint8_t> readBytes(const SqlValueView& value, std::string_view column);
// A truth value: false for 0, true for every other value.
bool readBool(const SqlValueView& value, std::string_view column);

std::optional<std::int64_t> readOptionalInteger(const SqlValueView& value, std::string_view column);
std::optional<double> readOptionalReal(const SqlValueView& value, std::string_view column);
std::optional<std::string> readOptionalText(const SqlValueView& value, std::string_view column);
std::optional<bool> readOptionalBool(const SqlValueView& value, std::string_view column);

// Parses an optionally signed decimal integer that fits 64 bits; no blanks, nothing after it.
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace qm::data
