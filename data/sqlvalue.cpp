/*
 * Turns values from the owning form into the borrowed view and back, and renders them for
 * messages. The storage class picks the one field of a view that is filled; the others keep their
 * defaults. A view from `of` points into the SqlValue's own string or vector, so it holds only
 * while that value lives unchanged, whereas toValue copies the text or bytes out.
 */
#include "data/sqlvalue.h"

#include <charconv>
#include <cstdio>

namespace qm::data {

std::string_view sqlTypeName(SqlType type) {
  switch (type) {
    case SqlType::null:
      return "NULL";
    case SqlType::integer:
      return "INTEGER";
    case SqlType::real:
      return "REAL";
    case SqlType::text:
      return "TEXT";
    case SqlType::blob:
      return "BLOB";
  }
  return "NULL";
}

std::string SqlValue::toString() const {
  switch (type()) {
    case SqlType::null:
      return "NULL";
    case SqlType::integer:
      return std::to_string(integer());
    case SqlType::real: {
      char buffer[32];
      // Gives the shortest digits that read back as the same double: 0.1 becomes 0.1, 2.0 becomes
      // 2. No terminator is written, so result.ptr marks the end.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, real());
      return std::string(buffer, result.ptr);
    }
    case SqlType::text:
      return "'" + text() + "'";
    case SqlType::blob: {
      std::string out = "X'";
      static const char* const digits = "0123456789abcdef";
      for (std::uint8_t byte : blob()) {
        // High half first: the byte 0x4f adds "4f".
        out += digits[byte >> 4];
        out += digits[byte & 0x0f];
      }
      return out + "'";
    }
  }
  return "NULL";
}

SqlValueView SqlValueView::of(const SqlValue& value) {
  SqlValueView view;
  view.type = value.type();
  switch (view.type) {
    case SqlType::null:
      break;
    case SqlType::integer:
      view.integer = value.integer();
      break;
    case SqlType::real:
      view.real = value.real();
      break;
    case SqlType::text:
      view.text = value.text();
      break;
    case SqlType::blob:
      view.blob = value.blob();
      break;
  }
  return view;
}

SqlValue SqlValueView::toValue() const {
  switch (type) {
    case SqlType::null:
      return SqlValue();
    case SqlType::integer:
      return SqlValue(integer);
    case SqlType::real:
      return SqlValue(real);
    case SqlType::text:
      return SqlValue(std::string(text));
    case SqlType::blob:
      return SqlValue(SqlValue::Blob(blob.begin(), blob.end()));
  }
  return SqlValue();
}

}  // namespace qm::data
