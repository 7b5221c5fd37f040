/*
 * Owns a compiled SQLite statement from construction until it is finalized on destruction, and
 * answers questions about its result columns and parameters. Name lookups fill their caches on
 * first use, relying on the column count taken at construction.
 */
#include "data/preparedstatement.h"

#include <sqlite3.h>

namespace qm::data {

PreparedStatement::PreparedStatement(sqlite3_stmt* handle, std::string sql,
                                     std::vector<std::string> reads, TableUpdates writes)
    : m_handle(handle),
      m_sql(std::move(sql)),
      m_reads(std::move(reads)),
      m_writes(std::move(writes)),
      m_columnCount(sqlite3_column_count(handle)) {}

PreparedStatement::~PreparedStatement() {
  sqlite3_finalize(m_handle);
}

std::string_view PreparedStatement::columnName(int index) const {
  // The view points into memory SQLite owns, so it must not outlive the statement; columnIndex and
  // columnNames copy the text.
  const char* name = sqlite3_column_name(m_handle, index);
  return name ? std::string_view(name) : std::string_view();
}

int PreparedStatement::columnIndex(std::string_view name) const {
  if (!m_columnIndex) {
    m_columnIndex =
        std::make_unique<std::unordered_map<std::string, int, NameHash, std::equal_to<>>>();
    for (int i = 0; i < m_columnCount; ++i) {
      // The first column of a name wins, as SQLite's own lookups do.
      m_columnIndex->emplace(std::string(columnName(i)), i);
    }
  }
  const auto it = m_columnIndex->find(name);
  return it == m_columnIndex->end() ? -1 : it->second;
}

std::shared_ptr<const std::vector<std::string>> PreparedStatement::columnNames() const {
  if (!m_columnNames) {
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < m_columnCount; ++i) {
      names->emplace_back(columnName(i));
    }
    m_columnNames = std::move(names);
  }
  return m_columnNames;
}

int PreparedStatement::parameterCount() const {
  // SQLite returns the largest parameter index, so a lone ?5 gives 5.
  return sqlite3_bind_parameter_count(m_handle);
}

}  // namespace qm::data
