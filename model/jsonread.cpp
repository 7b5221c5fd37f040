/*
 * Looks up keys in JSON objects and turns their values into plain C++ types, or throws an error
 * that names the key. Each typed reader starts at jsonGiven, whose nullptr stands for "not given",
 * and then checks the kind of the value. The optional readers turn nullptr into nullopt; the
 * required ones pass it to throwWrongJsonKind, which does not return, so code after a check may
 * use the pointer.
 */
#include "model/jsonread.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "model/errors.h"

namespace qm::model {

// A value that is not an object counts as having no keys, so a required key read from a list is
// reported as not given. The result points into the object and holds only while that object lives
// unchanged.
const Json* jsonGiven(const Json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return nullptr;
  }
  return &*it;
}

std::string jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::string:
      return "text";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "number";
    case Json::value_t::array:
      return "list";
    case Json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

void throwWrongJsonKind(std::string_view key, std::string_view expected, const Json* actual) {
  std::string message = "\"";
  message += key;
  message += "\" must be ";
  message += expected;
  message += ", got ";
  // JSON null under a required key also reads "nothing" here, since jsonGiven has already turned
  // it into nullptr.
  message += actual ? jsonKindName(*actual) : std::string("nothing");
  throw TypeError(message);
}

std::string requireJsonText(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value || !value->is_string()) {
    throwWrongJsonKind(key, "a text", value);
  }
  return value->get<std::string>();
}

std::optional<std::string> optionalJsonText(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    throwWrongJsonKind(key, "a text or null", value);
  }
  return value->get<std::string>();
}

bool requireJsonBool(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  // Kinds are not converted: 0, 1 and the text "true" are all refused.
  if (!value || !value->is_boolean()) {
    throwWrongJsonKind(key, "true or false", value);
  }
  return value->get<bool>();
}

std::optional<bool> optionalJsonBool(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_boolean()) {
    throwWrongJsonKind(key, "true, false or null", value);
  }
  return value->get<bool>();
}

std::optional<std::int64_t> truncatedInt(const Json& value) {
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_float()) {
    // Infinities and NaN come out of trunc as they went in, so the check below catches them. It
    // has to run before the cast, because converting a double outside the target range is
    // undefined behaviour.
    const double d = std::trunc(value.get<double>());
    // -2^63 is exact as a double; 2^63 is the first value that no longer fits.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<std::int64_t> optionalJsonTruncatedInt(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value) {
    return std::nullopt;
  }
  const auto result = truncatedInt(*value);
  if (!result) {
    throwWrongJsonKind(key, "a number within the 64-bit range or null", value);
  }
  return result;
}

std::int64_t requireJsonTruncatedInt(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  // A key not given and a value that gives no integer both end as an empty result; the pointer
  // still tells them apart in the message.
  const auto result = value ? truncatedInt(*value) : std::nullopt;
  if (!result) {
    throwWrongJsonKind(key, "a number within the 64-bit range", value);
  }
  return *result;
}

std::vector<std::string> requireJsonTextList(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value || !value->is_array()) {
    throwWrongJsonKind(key, "a list of texts", value);
  }
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_string()) {
      // The element is passed instead of the list, so ["a", 5] under "k" gives: "k" must be a list
      // of texts, got integer.
      throwWrongJsonKind(key, "a list of texts", &item);
    }
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Returns a reference into the given object, not a copy, so the caller must keep that object
// alive.
const Json& requireJsonObject(const Json& object, std::string_view key) {
  const Json* value = jsonGiven(object, key);
  if (!value || !value->is_object()) {
    throwWrongJsonKind(key, "an object", value);
  }
  return *value;
}

}  // namespace qm::model
