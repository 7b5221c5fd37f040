#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "model/errors.h"
#include "model/valuerecord.h"

namespace qm::data {

// One field of a partial row: present with a value (which may itself be none, for a field that
// may be none) or absent, the default. An insert leaves an absent column to its default; an
// update leaves it as stored.
template <class T>
class Value {
 public:
  Value() = default;

  // Present with the value; `= std::nullopt` on a field that may be none is a present none.
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U&&>)
      Value(U&& value)
      : m_value(std::in_place, std::forward<U>(value)) {}  // NOLINT: implicit

  static Value absent() { return Value(); }

  bool present() const { return m_value.has_value(); }
  // The value of a present field; StateError when absent.
  const T& value() const {
    if (!m_value) {
      throw model::StateError("Value.absent() has no value");
    }
    return *m_value;
  }

  friend bool operator==(const Value&, const Value&) = default;

  // "Value(" and the value's text form and ")", or "Value.absent()".
  std::string toString() const {
    return m_value ? "Value(" + model::toText(*m_value) + ")" : std::string("Value.absent()");
  }

 private:
  std::optional<T> m_value;
};

}  // namespace qm::data
