#pragma once

#include <string_view>

#include "data/preparedstatement.h"
#include "data/rowaccess.h"

namespace qm::data {

// The current row of a running statement; valid until the statement steps again or ends.
class RowView : public RowAccess<RowView> {
 public:
  explicit RowView(const PreparedStatement& statement) : m_statement(&statement) {}

  int columnCount() const { return m_statement->columnCount(); }
  std::string_view columnName(int index) const { return m_statement->columnName(index); }
  int indexOf(std::string_view name) const { return m_statement->columnIndex(name); }
  // The stored value at a position; NULL for a position the result does not have.
  SqlValueView value(int index) const;

 private:
  const PreparedStatement* m_statement;
};

}  // namespace qm::data
