#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/col.h"
#include "data/sqlread.h"
#include "data/sqlvalue.h"
#include "model/uuidbytes.h"

namespace qm::data {

// The typed readers shared by a live row (RowView) and a kept one (Row). `Derived` gives
// columnCount(), columnName(int), indexOf(name) (-1 when absent) and value(int). Asking for a
// column the result does not have throws std::out_of_range; a value that cannot be read as asked
// throws RowReadError.
template <class Derived>
class RowAccess {
 public:
  bool has(std::string_view name) const { return self().indexOf(name) >= 0; }
  SqlValueView view(Col col) const { return self().value(position(col)); }
  SqlValue get(Col col) const { return view(col).toValue(); }

  bool isNull(Col col) const { return view(col).type == SqlType::null; }
  std::int64_t integer(Col col) const {
    const int i = position(col);
    return readInteger(self().value(i), self().columnName(i));
  }
  std::optional<std::int64_t> optionalInteger(Col col) const {
    const int i = position(col);
    return readOptionalInteger(self().value(i), self().columnName(i));
  }
  double real(Col col) const {
    const int i = position(col);
    return readReal(self().value(i), self().columnName(i));
  }
  std::optional<double> optionalReal(Col col) const {
    const int i = position(col);
    return readOptionalReal(self().value(i), self().columnName(i));
  }
  std::string text(Col col) const {
    const int i = position(col);
    return readText(self().value(i), self().columnName(i));
  }
  std::optional<std::string> optionalText(Col col) const {
    const int i = position(col);
    return readOptionalText(self().value(i), self().columnName(i));
  }
  bool boolean(Col col) const {
    const int i = position(col);
    return readBool(self().value(i), self().columnName(i));
  }
  std::optional<bool> optionalBoolean(Col col) const {
    const int i = position(col);
    return readOptionalBool(self().value(i), self().columnName(i));
  }
  std::vector<std::uint8_t> blob(Col col) const {
    const int i = position(col);
    return readBytes(self().value(i), self().columnName(i));
  }
  // Exactly 16 bytes, else std::invalid_argument "UUID must be 16 bytes, got N".
  model::UuidBytes uuid(Col col) const {
    const int i = position(col);
    const SqlValueView v = self().value(i);
    if (v.type == SqlType::blob) {
      return model::UuidBytes(v.blob);
    }
    return model::UuidBytes(readBytes(v, self().columnName(i)));
  }
  std::optional<model::UuidBytes> optionalUuid(Col col) const {
    if (isNull(col)) {
      return std::nullopt;
    }
    return uuid(col);
  }

  // The position of a column, checked.
  int position(Col col) const {
    if (col.index < 0 && col.name.data() != nullptr) {
      const int i = self().indexOf(col.name);
      if (i < 0) {
        throw std::out_of_range("The result has no column " + std::string(col.name));
      }
      return i;
    }
    if (col.index < 0 || col.index >= self().columnCount()) {
      throw std::out_of_range("The result has no column at position " + std::to_string(col.index));
    }
    return col.index;
  }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace qm::data
