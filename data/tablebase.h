#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/column.h"

namespace qm::data {

// What every table object offers without knowing its row type: names, columns, keys and the
// creation statement. A table object is a small value; the database keeps one per table, and
// `withAlias` makes copies that name the table differently in a query.
class TableBase {
 public:
  virtual ~TableBase() = default;

  const std::string& sqlName() const { return m_sqlName; }
  const std::optional<std::string>& alias() const { return m_alias; }
  // The alias when there is one, else the table name; queries refer to the table by it.
  const std::string& effectiveName() const { return m_alias ? *m_alias : m_sqlName; }

  virtual const std::vector<ColumnInfo>& columns() const = 0;
  // The column of that SQL name, or nullptr.
  const ColumnInfo* column(std::string_view name) const;

  virtual std::vector<std::string> primaryKey() const = 0;
  virtual std::vector<std::vector<std::string>> uniqueKeys() const = 0;
  virtual std::vector<std::string> tableConstraints() const = 0;

  // CREATE TABLE IF NOT EXISTS "name" (columns, keys, constraints);
  std::string createStatement() const;
  // "effective"."column"
  std::string qualified(std::string_view column) const;
  // Every column as "effective"."column" AS "effective.column", for the select list of a join
  // whose rows are mapped with the effective name as prefix.
  std::string selectColumns() const;

  // Equal when they are the same table under the same effective name.
  friend bool operator==(const TableBase& a, const TableBase& b) {
    return a.m_sqlName == b.m_sqlName && a.effectiveName() == b.effectiveName();
  }
  // Combines the effective name and the table name.
  std::size_t hash() const;

 protected:
  explicit TableBase(std::string_view sqlName) : m_sqlName(sqlName) {}
  void setAlias(std::string alias) { m_alias = std::move(alias); }

 private:
  std::string m_sqlName;
  std::optional<std::string> m_alias;
};

}  // namespace qm::data
