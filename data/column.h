#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/columnkinds.h"
#include "data/sqlvalue.h"

namespace qm::data {

// What a table declaration says about a column beyond its kind.
struct ColumnSpec {
  std::string_view sqlDefault;  // an SQL literal ("0", "'pending'", "''"); empty for none
  bool currentTimeDefault =
      false;                    // the program sends the current time when an insert leaves it out
  std::string_view constraint;  // REFERENCES ..., UNIQUE, PRIMARY KEY AUTOINCREMENT
  bool autoIncrement = false;
};

namespace colspec {
constexpr ColumnSpec plain() {
  return {};
}
constexpr ColumnSpec sqlDefault(std::string_view literal) {
  return {literal, false, {}, false};
}
constexpr ColumnSpec currentTime() {
  return {{}, true, {}, false};
}
constexpr ColumnSpec references(std::string_view text) {
  return {{}, false, text, false};
}
constexpr ColumnSpec unique() {
  return {{}, false, "UNIQUE", false};
}
constexpr ColumnSpec autoIncrementKey() {
  return {{}, false, "PRIMARY KEY AUTOINCREMENT", true};
}
}  // namespace colspec

// One column of a table, as the creation statement, the write check and the row mapping see it.
struct ColumnInfo {
  std::string fieldName;  // lowerCamelCase, the row's field
  std::string name;       // snake_case, the SQL column
  std::string label;      // "table.column", for messages
  SqlType type = SqlType::text;
  bool nullable = false;
  bool requiredOnInsert = false;
  std::optional<std::string> sqlDefault;
  bool currentTimeDefault = false;
  // The constraint text; for truth values the CHECK that keeps them to 0 and 1.
  std::optional<std::string> constraint;
  bool autoIncrement = false;
  Converter converter = Converter::none;
  bool truthValue = false;

  // "\"name\" TYPE NOT NULL DEFAULT x constraint", as the creation statement writes it.
  std::string definition() const;
};

// "updatedAt" gives "updated_at": each capital becomes "_" and its lower case; digits stay.
std::string snakeCase(std::string_view fieldName);
// INTEGER, REAL, TEXT or BLOB.
std::string_view sqlTypeWord(SqlType type);
// A name in double quotes, inner double quotes doubled.
std::string quoteIdentifier(std::string_view name);

ColumnInfo makeColumnInfo(std::string_view table, std::string_view field, SqlType type,
                          bool nullable, Converter converter, bool truthValue, bool required,
                          const ColumnSpec& columnSpec);

}  // namespace qm::data
