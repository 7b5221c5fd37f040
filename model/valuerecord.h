#pragma once

// The conventions every value record follows: deep equality (lists in order, maps whatever the
// key order, none never equal to an empty list), a hash consistent with it, the text form
// "Name(field: value, ...)" and a copy that tells "keep" from "clear".
//
// A record is an aggregate with public fields, one per header. Every field, and every entry of
// its XChanges struct, has a default member initializer ("{}" at least), so that designated
// initializers may leave fields out without -Wmissing-field-initializers.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/enums.h"
#include "model/jsonvalue.h"
#include "model/uuidbytes.h"

namespace qm::model {

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsChronoDuration : std::false_type {};
template <typename R, typename P>
struct IsChronoDuration<std::chrono::duration<R, P>> : std::true_type {};

template <typename T>
concept MapLike = requires(const T& map) {
  typename T::key_type;
  typename T::mapped_type;
  map.begin();
  map.end();
};

template <typename T>
inline constexpr bool kAlwaysFalse = false;

}  // namespace detail

// ---- Text form ----------------------------------------------------------------------------

// The shortest decimal that reads back as the same number, whole numbers with ".0" (1.0, 0.1,
// 1e+21, 1e-7, NaN, Infinity).
std::string formatDouble(double value);

// The standard text form of a date-time with a space in place of "T"
// ("2025-03-01 08:30:00.000+0800").
std::string dateTimeText(const DateTime& value);

// The text form of a value inside a record's text: texts as they are, none as null, lists
// "[a, b]", maps "{k: v}", enumeration members "Enum.member", UUIDs in hexadecimal, durations in
// their written form, nested records by their own toString().
template <typename T>
std::string toText(const T& value) {
  if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    return jsonText(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (NamedEnum<T>) {
    return enumText(value);
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return formatDouble(static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return dateTimeText(value);
  } else if constexpr (detail::IsChronoDuration<T>::value) {
    return formatDuration(Duration(value));
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? toText(*value) : std::string("null");
  } else if constexpr (detail::IsVector<T>::value) {
    std::string text = "[";
    bool first = true;
    for (const auto& element : value) {
      if (!first) {
        text += ", ";
      }
      first = false;
      text += toText(element);
    }
    text.push_back(']');
    return text;
  } else if constexpr (detail::MapLike<T>) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, mapped] : value) {
      if (!first) {
        text += ", ";
      }
      first = false;
      text += toText(key);
      text += ": ";
      text += toText(mapped);
    }
    text.push_back('}');
    return text;
  } else if constexpr (requires {
                         { value.toString() } -> std::convertible_to<std::string>;
                       }) {
    return value.toString();
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no text form for this type");
  }
}

// Builds "Name(field: value, field2: value2)":
//   return RecordText("SearchModel").field("keyword", keyword).field("tags", tags).finish();
class RecordText {
 public:
  explicit RecordText(std::string_view recordName) : m_text(recordName) { m_text.push_back('('); }

  template <typename T>
  RecordText& field(std::string_view name, const T& value) {
    if (m_hasFields) {
      m_text += ", ";
    }
    m_hasFields = true;
    m_text += name;
    m_text += ": ";
    m_text += toText(value);
    return *this;
  }

  std::string finish() {
    m_text.push_back(')');
    return std::move(m_text);
  }

 private:
  std::string m_text;
  bool m_hasFields = false;
};

// ---- Hash ---------------------------------------------------------------------------------

// Mixes value into seed (order matters).
constexpr std::size_t hashCombine(std::size_t seed, std::size_t value) {
  std::uint64_t x = static_cast<std::uint64_t>(value) + 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return static_cast<std::size_t>((static_cast<std::uint64_t>(seed) * 0x100000001b3ULL) ^ x);
}

// Equal numbers hash alike: -0.0 as 0.0.
std::size_t hashDouble(double value);

// A hash consistent with record equality: lists from their elements in order, maps from their
// entries whatever the order, none apart from every list; UUIDs, date-times and records through
// their std::hash.
template <typename T>
std::size_t hashOf(const T& value) {
  if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    return jsonHash(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? 0x51ed27U : 0x2f1a3bU;
  } else if constexpr (std::is_enum_v<T>) {
    return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::hash<T>{}(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return hashDouble(static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::hash<std::string_view>{}(std::string_view(value));
  } else if constexpr (detail::IsChronoDuration<T>::value) {
    return std::hash<typename T::rep>{}(value.count());
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? hashCombine(0x6a09e667U, hashOf(*value)) : std::size_t{0xbb67ae85U};
  } else if constexpr (detail::IsVector<T>::value) {
    std::size_t seed = hashCombine(0x3c6ef372U, value.size());
    for (const auto& element : value) {
      seed = hashCombine(seed, hashOf(element));
    }
    return seed;
  } else if constexpr (detail::MapLike<T>) {
    std::size_t sum = 0;
    for (const auto& [key, mapped] : value) {
      sum += hashCombine(hashOf(key), hashOf(mapped));
    }
    return hashCombine(hashCombine(0xa54ff53aU, value.size()), sum);
  } else if constexpr (requires { std::hash<T>{}(value); }) {
    return std::hash<T>{}(value);
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no hash for this type");
  }
}

// The hash of a record: its fields in declaration order.
template <typename... Fields>
std::size_t hashFields(const Fields&... fields) {
  std::size_t seed = 0;
  ((seed = hashCombine(seed, hashOf(fields))), ...);
  return seed;
}

// ---- Copy ---------------------------------------------------------------------------------

// The change of an optional field in a copy: left out it keeps the old value, std::nullopt
// clears it, a value (or an optional holding one) sets it. Unlike
// std::optional<std::optional<T>>, where "= std::nullopt" would silently mean "keep".
//
//   plan.copyWith({.index = std::nullopt, .comment = "x"});
//
// Empty braces ("= {}") also mean "keep"; write "std::vector<std::string>{}" for an empty list.
// Fields that may not be none take a plain std::optional<T> in the changes, where none keeps.
template <typename T>
class Update {
 public:
  Update() = default;
  Update(std::nullopt_t) : m_given(true) {}                      // NOLINT: implicit by design
  Update(T value) : m_given(true), m_value(std::move(value)) {}  // NOLINT
  Update(const std::optional<T>& value) : m_given(true), m_value(value) {}        // NOLINT
  Update(std::optional<T>&& value) : m_given(true), m_value(std::move(value)) {}  // NOLINT

  template <typename U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, T> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
           !std::is_same_v<std::remove_cvref_t<U>, Update> && std::is_constructible_v<T, U&&>)
      Update(U&& value)
      : m_given(true), m_value(T(std::forward<U>(value))) {}  // NOLINT

  bool keeps() const { return !m_given; }
  bool clears() const { return m_given && !m_value; }

  std::optional<T> applyTo(const std::optional<T>& current) const {
    return m_given ? m_value : current;
  }

 private:
  bool m_given = false;
  std::optional<T> m_value;
};

}  // namespace qm::model
