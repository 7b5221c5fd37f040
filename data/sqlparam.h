#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/sqlvalue.h"
#include "model/uuidbytes.h"

namespace qm::data {

class Statement;

// How a value of type T is bound to a `?` parameter: SqlParam<T>::bind(statement, index, value).
// Texts and bytes are bound without a copy, so the value must live until the statement has run;
// the Database calls keep their arguments alive for that long. Specialise it to bind a type of
// your own (the stored enumerations do so next to their converters).
template <class T, class Enable = void>
struct SqlParam;

// Binders every specialisation ends in; defined with the statement.
void bindNullParam(Statement& statement, int index);
void bindIntegerParam(Statement& statement, int index, std::int64_t value);
void bindRealParam(Statement& statement, int index, double value);
void bindTextParam(Statement& statement, int index, std::string_view value);
void bindBlobParam(Statement& statement, int index, std::span<const std::uint8_t> value);

template <>
struct SqlParam<bool> {
  static void bind(Statement& s, int i, bool v) { bindIntegerParam(s, i, v ? 1 : 0); }
};

template <class T>
struct SqlParam<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void bind(Statement& s, int i, T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (v > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
        throw std::out_of_range("Integer parameter does not fit 64 signed bits");
      }
    }
    bindIntegerParam(s, i, static_cast<std::int64_t>(v));
  }
};

template <class T>
struct SqlParam<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void bind(Statement& s, int i, T v) { bindRealParam(s, i, static_cast<double>(v)); }
};

template <>
struct SqlParam<std::string> {
  static void bind(Statement& s, int i, const std::string& v) { bindTextParam(s, i, v); }
};

template <>
struct SqlParam<std::string_view> {
  static void bind(Statement& s, int i, std::string_view v) { bindTextParam(s, i, v); }
};

template <>
struct SqlParam<const char*> {
  static void bind(Statement& s, int i, const char* v) {
    if (v == nullptr) {
      bindNullParam(s, i);
    } else {
      bindTextParam(s, i, v);
    }
  }
};

template <std::size_t N>
struct SqlParam<char[N]> {
  static void bind(Statement& s, int i, const char (&v)[N]) { bindTextParam(s, i, v); }
};

template <>
struct SqlParam<std::nullopt_t> {
  static void bind(Statement& s, int i, std::nullopt_t) { bindNullParam(s, i); }
};

template <>
struct SqlParam<std::nullptr_t> {
  static void bind(Statement& s, int i, std::nullptr_t) { bindNullParam(s, i); }
};

template <>
struct SqlParam<std::vector<std::uint8_t>> {
  static void bind(Statement& s, int i, const std::vector<std::uint8_t>& v) {
    bindBlobParam(s, i, v);
  }
};

template <>
struct SqlParam<std::span<const std::uint8_t>> {
  static void bind(Statement& s, int i, std::span<const std::uint8_t> v) { bindBlobParam(s, i, v); }
};

// A UUID is bound as its 16 bytes.
template <>
struct SqlParam<model::UuidBytes> {
  static void bind(Statement& s, int i, const model::UuidBytes& v) {
    bindBlobParam(s, i, v.bytes());
  }
};

template <>
struct SqlParam<SqlValue> {
  static void bind(Statement& s, int i, const SqlValue& v) {
    switch (v.type()) {
      case SqlType::null:
        bindNullParam(s, i);
        break;
      case SqlType::integer:
        bindIntegerParam(s, i, v.integer());
        break;
      case SqlType::real:
        bindRealParam(s, i, v.real());
        break;
      case SqlType::text:
        bindTextParam(s, i, v.text());
        break;
      case SqlType::blob:
        bindBlobParam(s, i, v.blob());
        break;
    }
  }
};

// None is NULL, a value is bound as itself.
template <class T>
struct SqlParam<std::optional<T>> {
  static void bind(Statement& s, int i, const std::optional<T>& v) {
    if (v) {
      SqlParam<std::remove_cv_t<T>>::bind(s, i, *v);
    } else {
      bindNullParam(s, i);
    }
  }
};

template <class T>
void bindParam(Statement& statement, int index, const T& value) {
  SqlParam<std::remove_cv_t<std::remove_reference_t<T>>>::bind(statement, index, value);
}

}  // namespace qm::data
