#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

namespace qm::model {

// Deep equality of JSON values as value records need it: arrays element by element in order,
// objects by their keys and values whatever the key order (ordered_json's own == looks at the
// order), integers exactly, and an integer equal to a real number of the same value (1 == 1.0).
bool jsonDeepEqual(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

// A hash consistent with jsonDeepEqual: independent of the key order of objects.
std::size_t jsonHash(const nlohmann::ordered_json& value);

// The text form of a JSON value inside a record's text: texts without quotes, real numbers in
// their shortest form with ".0" for whole ones, "[a, b]" and "{key: value}" in stored order.
std::string jsonText(const nlohmann::ordered_json& value);

// A JSON value held by a record (a map field such as a plan state's diff). Compares, hashes and
// prints by the rules above, so a record holding one can default its ==. The value never changes
// once made, so copies share it: plans are copied often and their texts and lists are not.
class JsonValue {
 public:
  JsonValue() : m_value(null()) {}
  JsonValue(nlohmann::ordered_json value);  // NOLINT: implicit

  // The empty text and the empty object, the defaults of record fields; shared like null.
  static JsonValue emptyText();
  static JsonValue emptyObject();

  JsonValue(const JsonValue&) = default;
  JsonValue& operator=(const JsonValue&) = default;
  // A move shares like a copy, so a moved-from value still holds its JSON; being noexcept, it
  // lets lists of records move their items when they grow.
  JsonValue(JsonValue&& other) noexcept : m_value(other.m_value) {}
  JsonValue& operator=(JsonValue&& other) noexcept {
    m_value = other.m_value;
    return *this;
  }

  const nlohmann::ordered_json& json() const { return *m_value; }

  friend bool operator==(const JsonValue& a, const JsonValue& b) {
    return a.m_value == b.m_value || jsonDeepEqual(*a.m_value, *b.m_value);
  }
  std::size_t hash() const { return jsonHash(*m_value); }
  std::string toString() const { return jsonText(*m_value); }

 private:
  explicit JsonValue(std::shared_ptr<const nlohmann::ordered_json> value)
      : m_value(std::move(value)) {}
  static const std::shared_ptr<const nlohmann::ordered_json>& null();

  // Never empty.
  std::shared_ptr<const nlohmann::ordered_json> m_value;
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::JsonValue> {
  std::size_t operator()(const qm::model::JsonValue& value) const noexcept { return value.hash(); }
};
