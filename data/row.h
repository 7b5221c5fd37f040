/*
 * Keeps query results after their statement has moved on. QueryResult copies a live RowView into a
 * Row through append, and the typed readers of RowAccess then work on the copy as they do on the
 * live row. The rows of one result share a single list of column names, so only the values are
 * stored per row.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/rowaccess.h"
#include "data/sqlvalue.h"

namespace qm::data {

class RowView;

// A result row kept after its statement has moved on: the values and the result's column names.
class Row : public RowAccess<Row> {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
      : m_columns(std::move(columns)), m_values(std::move(values)) {}

  int columnCount() const { return static_cast<int>(m_values.size()); }
  // The index is not checked here; the typed readers pass one that position() has already checked.
  std::string_view columnName(int index) const {
    return (*m_columns)[static_cast<std::size_t>(index)];
  }
  int indexOf(std::string_view name) const;
  SqlValueView value(int index) const;
  const std::vector<SqlValue>& values() const { return m_values; }

 private:
  std::shared_ptr<const std::vector<std::string>> m_columns;
  std::vector<SqlValue> m_values;
};

// Every row of one query, kept.
class QueryResult {
 public:
  // Starts with an empty list, not a null pointer, because columns() dereferences it.
  QueryResult() : m_columns(std::make_shared<std::vector<std::string>>()) {}
  explicit QueryResult(std::shared_ptr<const std::vector<std::string>> columns)
      : m_columns(std::move(columns)) {}

  const std::vector<std::string>& columns() const { return *m_columns; }
  const std::vector<Row>& rows() const { return m_rows; }
  std::size_t size() const { return m_rows.size(); }
  bool empty() const { return m_rows.empty(); }
  // Needs an index below size(); at() checks it and throws std::out_of_range.
  const Row& operator[](std::size_t index) const { return m_rows[index]; }
  const Row& at(std::size_t index) const { return m_rows.at(index); }
  std::vector<Row>::const_iterator begin() const { return m_rows.begin(); }
  std::vector<Row>::const_iterator end() const { return m_rows.end(); }

  void append(const RowView& row);

 private:
  std::shared_ptr<const std::vector<std::string>> m_columns;
  std::vector<Row> m_rows;
};

}  // namespace qm::data
