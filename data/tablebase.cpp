/*
 * Builds SQL text from the column, key and constraint lists that a concrete table supplies through
 * its virtual methods. The creation statement uses the table's own name, while qualified names and
 * select lists use the effective name, so an aliased copy changes queries but not the schema.
 */
#include "data/tablebase.h"

#include "model/valuerecord.h"

namespace qm::data {

const ColumnInfo* TableBase::column(std::string_view name) const {
  for (const ColumnInfo& column : columns()) {
    if (column.name == name) {
      return &column;
    }
  }
  return nullptr;
}

namespace {

std::string quotedList(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      out += ", ";
    }
    out += quoteIdentifier(names[i]);
  }
  return out;
}

}  // namespace

std::string TableBase::createStatement() const {
  std::string out = "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(m_sqlName) + " (";
  bool autoIncrement = false;
  bool first = true;
  for (const ColumnInfo& column : columns()) {
    if (!first) {
      out += ", ";
    }
    first = false;
    out += column.definition();
    autoIncrement = autoIncrement || column.autoIncrement;
  }
  const std::vector<std::string> key = primaryKey();
  // One auto-increment column is enough to drop this table-level clause, whatever primaryKey()
  // returns. Otherwise a key of a and b adds PRIMARY KEY ("a", "b").
  if (!key.empty() && !autoIncrement) {
    out += ", PRIMARY KEY (" + quotedList(key) + ")";
  }
  for (const auto& uniqueKey : uniqueKeys()) {
    out += ", UNIQUE (" + quotedList(uniqueKey) + ")";
  }
  for (const std::string& constraint : tableConstraints()) {
    out += ", " + constraint;
  }
  out += ");";
  return out;
}

std::string TableBase::qualified(std::string_view column) const {
  return quoteIdentifier(effectiveName()) + "." + quoteIdentifier(column);
}

std::string TableBase::selectColumns() const {
  std::string out;
  bool first = true;
  for (const ColumnInfo& column : columns()) {
    if (!first) {
      out += ", ";
    }
    first = false;
    // The dotted result name is quoted as one identifier: alias d and column seq give "d"."seq" AS
    // "d.seq", which keeps equally named columns of joined tables apart.
    out += qualified(column.name) + " AS " + quoteIdentifier(effectiveName() + "." + column.name);
  }
  return out;
}

// Uses the same two strings as operator==, so equal tables hash alike, including one whose alias
// equals its table name.
std::size_t TableBase::hash() const {
  return model::hashFields(effectiveName(), m_sqlName);
}

}  // namespace qm::data
