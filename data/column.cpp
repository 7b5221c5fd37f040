/*
 * Turns the declaration of a column into the ColumnInfo record and that record back into SQL text.
 * makeColumnInfo derives the SQL name, the label and the constraint once from the field name and
 * the ColumnSpec, and definition() later joins the stored parts into one column clause. No state
 * is kept. Defaults and constraints from a ColumnSpec go into the statement as they are, so they
 * have to be valid SQL already.
 */
#include "data/column.h"

namespace qm::data {

std::string snakeCase(std::string_view fieldName) {
  std::string out;
  out.reserve(fieldName.size() + 4);
  for (char c : fieldName) {
    // Only ASCII capitals count, whatever the locale, and each gets its own underscore: "atUTC"
    // gives "at_u_t_c".
    if (c >= 'A' && c <= 'Z') {
      out.push_back('_');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string_view sqlTypeWord(SqlType type) {
  switch (type) {
    case SqlType::integer:
      return "INTEGER";
    case SqlType::real:
      return "REAL";
    case SqlType::blob:
      return "BLOB";
    case SqlType::text:
    case SqlType::null:
      break;
  }
  return "TEXT";
}

std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') {
      out.push_back('"');
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string ColumnInfo::definition() const {
  std::string out = quoteIdentifier(name);
  out += ' ';
  out += sqlTypeWord(type);
  out += nullable ? " NULL" : " NOT NULL";
  if (sqlDefault) {
    out += " DEFAULT ";
    out += *sqlDefault;
  }
  if (constraint) {
    out += ' ';
    out += *constraint;
  }
  return out;
}

ColumnInfo makeColumnInfo(std::string_view table, std::string_view field, SqlType type,
                          bool nullable, Converter converter, bool truthValue, bool required,
                          const ColumnSpec& columnSpec) {
  ColumnInfo column;
  column.fieldName = std::string(field);
  column.name = snakeCase(field);
  column.label = std::string(table) + "." + column.name;
  column.type = type;
  column.nullable = nullable;
  column.requiredOnInsert = required;
  // Empty means no default at all. A default of the empty string is the SQL literal '', two
  // characters long, so it passes this test.
  if (!columnSpec.sqlDefault.empty()) {
    column.sqlDefault = std::string(columnSpec.sqlDefault);
  }
  column.currentTimeDefault = columnSpec.currentTimeDefault;
  // For a truth value the CHECK is the whole constraint and columnSpec.constraint is not looked
  // at: the field "isDone" gets CHECK ("is_done" IN (0, 1)).
  if (truthValue) {
    column.constraint = "CHECK (" + quoteIdentifier(column.name) + " IN (0, 1))";
  } else if (!columnSpec.constraint.empty()) {
    column.constraint = std::string(columnSpec.constraint);
  }
  column.autoIncrement = columnSpec.autoIncrement;
  column.converter = converter;
  column.truthValue = truthValue;
  return column;
}

}  // namespace qm::data
