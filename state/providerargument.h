#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qm::state {

// What a family needs of its argument: equality (operator==), a hash and a text form. Plain
// values, optionals, pairs and tuples (records of several values) work as they are; a value class
// brings `std::size_t hash() const` or a std::hash specialisation, and `std::string toString()
// const`.

namespace detail {

template <class T>
struct IsRecord : std::false_type {};
template <class A, class B>
struct IsRecord<std::pair<A, B>> : std::true_type {};
template <class... Ts>
struct IsRecord<std::tuple<Ts...>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline void combineHash(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace detail

template <class T>
std::size_t argumentHash(const T& value) {
  if constexpr (detail::IsRecord<T>::value) {
    std::size_t seed = 0x51ed27;
    std::apply(
        [&seed](const auto&... parts) { (detail::combineHash(seed, argumentHash(parts)), ...); },
        value);
    return seed;
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? argumentHash(*value) ^ 0x2545f491U : 0x7a11;
  } else if constexpr (requires {
                         { value.hash() } -> std::convertible_to<std::size_t>;
                       }) {
    return value.hash();
  } else {
    return std::hash<T>{}(value);
  }
}

// The argument as it appears in a family member's text form. An absent value reads "null", a
// record "(a, b)".
template <class T>
std::string argumentText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? argumentText(*value) : std::string("null");
  } else if constexpr (detail::IsRecord<T>::value) {
    std::string out = "(";
    bool first = true;
    std::apply(
        [&](const auto&... parts) {
          ((out += (first ? "" : ", "), out += argumentText(parts), first = false), ...);
        },
        value);
    return out + ")";
  } else {
    static_assert(
        requires {
          { value.toString() } -> std::convertible_to<std::string>;
        },
        "a family argument needs a text form: std::string toString() const");
    return value.toString();
  }
}

// A family member's text form: the family's name, then the argument in parentheses; a record
// argument brings its own parentheses.
template <class T>
std::string familyMemberName(const std::string& familyName, const T& argument) {
  if constexpr (detail::IsRecord<T>::value) {
    return familyName + argumentText(argument);
  } else {
    return familyName + "(" + argumentText(argument) + ")";
  }
}

}  // namespace qm::state
