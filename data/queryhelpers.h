#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.h"
#include "data/table.h"
#include "model/orderkeys.h"
#include "model/uuidbytes.h"

namespace qm::data {

// Runs a query whose select list holds `table.selectColumns()` and hands each row, mapped under
// the table's effective name, to `onRow(row, view)` together with the result row itself, so the
// caller can read the other tables' columns or extra values. The column positions are found once.
// A row of the table that cannot be read is left out with a warning.
template <class Table, class OnRow, class... Args>
void forEachJoined(Database& database, const Table& table, std::string_view sql, OnRow&& onRow,
                   const Args&... args) {
  std::vector<int> positions;
  database.forEach(
      sql,
      [&](const RowView& view) {
        if (positions.empty()) {
          positions = Table::resolve(view, table.effectiveName());
        }
        if (const auto row = Table::tryMapResolved(view, positions)) {
          onRow(*row, view);
        }
      },
      args...);
}

// Renumbers every row of a hand-ordered table (deleted ones included) in its key order with a
// fresh run of keys, in one transaction; rowid breaks ties, so rows sharing a key keep the order
// the lists show them in. `stamp()` gives the partial row each update starts from. Nothing for an
// empty table. Rows are addressed by rowid, so one whose uuid cannot be read is renumbered too.
template <class Table, class Stamp>
void respaceByKey(Database& database, const Table& table, std::string_view tableName, Stamp stamp) {
  static_assert(Table::hasRowid, "respaceByKey addresses the rows by rowid");
  database.transaction([&] {
    const std::vector<std::int64_t> rowids = database.queryAs(
        "SELECT rowid FROM " + std::string(tableName) + " ORDER BY seq ASC, rowid ASC",
        [](const RowView& row) { return row.integer(0); });
    if (rowids.empty()) {
      return;
    }
    const std::vector<std::int64_t> keys =
        model::generateOrderKeys(static_cast<std::int64_t>(rowids.size()));
    for (std::size_t i = 0; i < rowids.size(); ++i) {
      auto row = stamp();
      row.seq = keys[i];
      database.update(table, row, "rowid = ?", rowids[i]);
    }
  });
}

// "?, ?, ..., ?" with `count` parameters.
std::string parameterList(std::size_t count);

// The rows of `table` whose `column` holds one of the UUIDs: `sqlPrefix` is the statement up to
// and without "IN (...)" ("SELECT * FROM plan_infos WHERE uuid"). The list goes in chunks small
// enough for SQLite's parameter limit; a UUID given twice gives its row once per chunk it is in,
// so callers pass distinct ids. Nothing is asked for an empty list. A row that cannot be read is
// left out with a warning.
template <class Table>
std::vector<typename Table::Row> selectWhereUuidIn(Database& database, std::string_view sqlPrefix,
                                                   std::span<const model::UuidBytes> uuids) {
  constexpr std::size_t kChunk = 500;
  std::vector<typename Table::Row> rows;
  for (std::size_t begin = 0; begin < uuids.size(); begin += kChunk) {
    const std::size_t count = std::min(kChunk, uuids.size() - begin);
    const std::string sql = std::string(sqlPrefix) + " IN (" + parameterList(count) + ")";
    Statement statement = database.prepare(sql);
    statement.checkParameterCount(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      // The bytes live in the caller's list until the statement is done.
      statement.bindBlob(static_cast<int>(i + 1), uuids[begin + i].bytes());
    }
    std::vector<int> positions;
    while (statement.step()) {
      const RowView view = statement.row();
      if (positions.empty()) {
        positions = Table::resolve(view, std::nullopt);
      }
      if (auto row = Table::tryMapResolved(view, positions)) {
        rows.push_back(std::move(*row));
      }
    }
  }
  return rows;
}

}  // namespace qm::data
