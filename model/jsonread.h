#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::model {

// Typed reading of JSON object keys. A missing key and JSON null both count as "not given"; a
// required key that is not given, or a key holding the wrong kind of value, throws TypeError
// with a message that names the key and what it should hold.

using Json = nlohmann::ordered_json;

// The value under the key, or nullptr when the key is missing or null.
const Json* jsonGiven(const Json& object, std::string_view key);

// The JSON kind of a value as a short word ("null", "text", "integer", "number", ...).
std::string jsonKindName(const Json& value);

[[noreturn]] void throwWrongJsonKind(std::string_view key, std::string_view expected,
                                     const Json* actual);

std::string requireJsonText(const Json& object, std::string_view key);
std::optional<std::string> optionalJsonText(const Json& object, std::string_view key);
bool requireJsonBool(const Json& object, std::string_view key);
std::optional<bool> optionalJsonBool(const Json& object, std::string_view key);
// A number truncated toward zero (2.9 gives 2, -1.5 gives -1); a number outside the 64-bit
// range fails like a value of the wrong kind.
std::optional<std::int64_t> optionalJsonTruncatedInt(const Json& object, std::string_view key);
std::int64_t requireJsonTruncatedInt(const Json& object, std::string_view key);
// An array whose elements are all texts.
std::vector<std::string> requireJsonTextList(const Json& object, std::string_view key);
const Json& requireJsonObject(const Json& object, std::string_view key);

// A JSON number as a 64-bit integer, truncated toward zero; none for non-numbers and numbers
// out of range (NaN and infinities included).
std::optional<std::int64_t> truncatedInt(const Json& value);

}  // namespace qm::model
