#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::data {

// The five storage classes of SQLite.
enum class SqlType { null, integer, real, text, blob };

std::string_view sqlTypeName(SqlType type);  // "NULL", "INTEGER", "REAL", "TEXT", "BLOB"

// A value as SQLite stores it, owning its text or bytes. Used where values are kept beyond the
// statement that produced them (materialised query results, column maps of rows).
class SqlValue {
 public:
  using Blob = std::vector<std::uint8_t>;

  SqlValue() = default;
  SqlValue(std::nullopt_t) {}
  SqlValue(std::int64_t value) : m_value(value) {}
  SqlValue(int value) : m_value(static_cast<std::int64_t>(value)) {}
  SqlValue(bool value) : m_value(static_cast<std::int64_t>(value ? 1 : 0)) {}
  SqlValue(double value) : m_value(value) {}
  SqlValue(std::string value) : m_value(std::move(value)) {}
  SqlValue(std::string_view value) : m_value(std::string(value)) {}
  SqlValue(const char* value) : m_value(std::string(value)) {}
  SqlValue(Blob value) : m_value(std::move(value)) {}

  SqlType type() const { return static_cast<SqlType>(m_value.index()); }
  bool isNull() const { return type() == SqlType::null; }

  // Access by storage class; asking for the wrong class throws std::bad_variant_access.
  std::int64_t integer() const { return std::get<std::int64_t>(m_value); }
  double real() const { return std::get<double>(m_value); }
  const std::string& text() const { return std::get<std::string>(m_value); }
  const Blob& blob() const { return std::get<Blob>(m_value); }

  friend bool operator==(const SqlValue&, const SqlValue&) = default;

  // For diagnostics: NULL, the number, the text in single quotes, X'..' for bytes.
  std::string toString() const;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, Blob> m_value;
};

// A borrowed view of one stored value, valid while the row it came from is current.
struct SqlValueView {
  SqlType type = SqlType::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text;               // the text of a TEXT value
  std::span<const std::uint8_t> blob;  // the bytes of a BLOB value

  static SqlValueView of(const SqlValue& value);
  SqlValue toValue() const;
};

}  // namespace qm::data
