#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/tableupdate.h"

struct sqlite3_stmt;

namespace qm::data {

// One compiled statement, kept by the statement cache and lent out through Statement. It knows,
// from SQLite's authorizer at compile time, which tables it reads and which it writes, so a
// write notifies the right watchers and a watched query learns what it depends on.
class PreparedStatement {
 public:
  PreparedStatement(sqlite3_stmt* handle, std::string sql, std::vector<std::string> reads,
                    TableUpdates writes);
  ~PreparedStatement();
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;

  sqlite3_stmt* handle() const { return m_handle; }
  const std::string& sql() const { return m_sql; }
  const std::vector<std::string>& readTables() const { return m_reads; }
  const TableUpdates& writes() const { return m_writes; }

  int columnCount() const { return m_columnCount; }
  std::string_view columnName(int index) const;
  // The index of the result column with that name, or -1; built on first use.
  int columnIndex(std::string_view name) const;
  int parameterCount() const;
  // The result's column names, shared by the rows kept from it.
  std::shared_ptr<const std::vector<std::string>> columnNames() const;

  // Set while a Statement holds it, so a nested use of the same text gets a statement of its own.
  bool inUse = false;
  // Told SQLite's code and words when a step fails, before the failure is thrown; it may throw a
  // failure of its own instead.
  std::function<void(int code, const std::string& message)> onFailure;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>()(name);
    }
  };

  sqlite3_stmt* m_handle;
  std::string m_sql;
  std::vector<std::string> m_reads;
  TableUpdates m_writes;
  int m_columnCount;
  mutable std::unique_ptr<std::unordered_map<std::string, int, NameHash, std::equal_to<>>>
      m_columnIndex;
  mutable std::shared_ptr<const std::vector<std::string>> m_columnNames;
};

}  // namespace qm::data
