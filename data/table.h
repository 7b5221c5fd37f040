#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/column.h"
#include "data/columnkinds.h"
#include "data/database.h"
#include "data/errors.h"
#include "data/rowjson.h"
#include "data/tablebase.h"
#include "data/value.h"
#include "model/clock.h"
#include "model/errors.h"
#include "model/valuerecord.h"

namespace qm::data {

inline constexpr std::string_view notNullableMessage =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be "
    "inserted.";
inline constexpr std::string_view requiredMessage = "This value was required, but isn't present";

// Everything a table does with its row class and partial row, derived from the one declaration
// of its columns (see tabledeclaration.h). `Derived` supplies:
//   sqlName, rowName, companionName, hasRowid;
//   keyColumns(), uniqueKeyColumns(), constraintTexts();
//   forEachField(visit), which calls
//     visit(kind, required, fieldName, &Row::field, &Companion::field, columnSpec)
//   once per column, in column order.
template <class Derived, class RowT, class CompanionT>
class TableOf : public TableBase {
 public:
  using Row = RowT;
  using Companion = CompanionT;

  TableOf() : TableBase(Derived::sqlName) {}

  // A copy of this table that queries name `alias` ("excluded", a join alias).
  Derived withAlias(std::string alias) const {
    Derived copy;
    copy.setAlias(std::move(alias));
    return copy;
  }

  const std::vector<ColumnInfo>& columns() const override { return columnList(); }
  std::vector<std::string> primaryKey() const override { return Derived::keyColumns(); }
  std::vector<std::vector<std::string>> uniqueKeys() const override {
    return Derived::uniqueKeyColumns();
  }
  std::vector<std::string> tableConstraints() const override { return Derived::constraintTexts(); }

  // Made on first use and kept.
  static const std::vector<ColumnInfo>& columnList() {
    static const std::vector<ColumnInfo> list = [] {
      std::vector<ColumnInfo> out;
      Derived::forEachField([&](auto kind, auto required, std::string_view field, auto, auto,
                                const ColumnSpec& columnSpec) {
        using K = decltype(kind);
        out.push_back(makeColumnInfo(Derived::sqlName, field, K::sqlType, K::nullable, K::converter,
                                     std::is_same_v<K, kinds::B>, decltype(required)::value,
                                     columnSpec));
      });
      return out;
    }();
    return list;
  }

  // ---- Write check -----------------------------------------------------------------------

  // The failures of a write of `data`, by field name in column order; empty when it may go on.
  // Converted columns are left to the table's NOT NULL constraints.
  static WriteCheckResult checkIntegrity(const Companion& data, bool inserting = false) {
    WriteCheckResult result;
    Derived::forEachField([&](auto kind, auto required, std::string_view field, auto, auto member,
                              const ColumnSpec&) {
      using K = decltype(kind);
      if constexpr (K::converter == Converter::none) {
        const auto& value = data.*member;
        if (value.present()) {
          if (K::isNone(value.value()) && !K::nullable) {
            result.emplace_back(std::string(field), std::string(notNullableMessage));
          }
        } else if (inserting && decltype(required)::value) {
          result.emplace_back(std::string(field), std::string(requiredMessage));
        }
      }
    });
    return result;
  }

  // A whole row supplies every field that is not none.
  static WriteCheckResult checkIntegrity(const Row& data, bool inserting = false) {
    return checkIntegrity(toCompanion(data), inserting);
  }

  // ---- Row mapping -----------------------------------------------------------------------

  // The row under the keys "column", or "prefix.column" with a prefix. Throws RowReadError for
  // NULL in a NOT NULL column, std::invalid_argument for a UUID of another length than 16 or an
  // entity type of no TaskType.
  template <class Reader>
  Row mapRow(const Reader& reader, std::optional<std::string_view> prefix = std::nullopt) const {
    return mapResolved(reader, resolve(reader, prefix));
  }

  // The row of this table in a joined result, under its effective name; none when every one of
  // its columns is NULL, which is how a left join without a match reads.
  template <class Reader>
  std::optional<Row> mapJoined(const Reader& reader) const {
    const std::vector<int> positions = resolve(reader, effectiveName());
    bool any = false;
    for (int position : positions) {
      any = any || reader.value(position).type != SqlType::null;
    }
    if (!any) {
      return std::nullopt;
    }
    return mapResolved(reader, positions);
  }

  // The result positions of the columns (-1 for a missing one), found once per query.
  template <class Reader>
  static std::vector<int> resolve(const Reader& reader, std::optional<std::string_view> prefix) {
    std::vector<int> positions;
    positions.reserve(columnList().size());
    std::string key;
    for (const ColumnInfo& column : columnList()) {
      if (prefix) {
        key.assign(*prefix);
        key.push_back('.');
        key += column.name;
        positions.push_back(reader.indexOf(key));
      } else {
        positions.push_back(reader.indexOf(column.name));
      }
    }
    return positions;
  }

  template <class Reader>
  static Row mapResolved(const Reader& reader, const std::vector<int>& positions) {
    Row row;
    std::size_t i = 0;
    const std::vector<ColumnInfo>& list = columnList();
    Derived::forEachField(
        [&](auto kind, auto, std::string_view, auto member, auto, const ColumnSpec&) {
          using K = decltype(kind);
          row.*member = K::read(reader.value(positions[i]), list[i].label);
          ++i;
        });
    return row;
  }

  // The row as mapResolved gives it, or none with a warning when a stored value cannot be read
  // as its column says (a UUID of another length than 16, an entity type of no TaskType, NULL
  // in a NOT NULL column): a list leaves such a row out instead of failing whole.
  template <class Reader>
  static std::optional<Row> tryMapResolved(const Reader& reader,
                                           const std::vector<int>& positions) {
    try {
      return mapResolved(reader, positions);
    } catch (const RowReadError& e) {
      warnUnreadableRow(Derived::sqlName, e.what());
    } catch (const std::invalid_argument& e) {
      warnUnreadableRow(Derived::sqlName, e.what());
    }
    return std::nullopt;
  }

  // ---- Forms of rows and partial rows ----------------------------------------------------

  // Every field that is not none, converted as stored.
  static ColumnValues toColumns(const Row& row) {
    ColumnValues out;
    std::size_t i = 0;
    Derived::forEachField(
        [&](auto kind, auto, std::string_view, auto member, auto, const ColumnSpec&) {
          using K = decltype(kind);
          const auto& value = row.*member;
          if (!K::isNone(value)) {
            out.emplace_back(columnList()[i].name, K::toSql(value));
          }
          ++i;
        });
    return out;
  }

  // Every present field, converted as stored ("" for a present none of an optional text).
  static ColumnValues toColumns(const Companion& data) {
    ColumnValues out;
    std::size_t i = 0;
    Derived::forEachField(
        [&](auto kind, auto, std::string_view, auto, auto member, const ColumnSpec&) {
          using K = decltype(kind);
          const auto& value = data.*member;
          if (value.present()) {
            out.emplace_back(columnList()[i].name, K::toSql(value.value()));
          }
          ++i;
        });
    if constexpr (Derived::hasRowid) {
      if (data.rowid.present()) {
        out.emplace_back("rowid", SqlValue(data.rowid.value()));
      }
    }
    return out;
  }

  // Every field under its column name, none as null.
  static RowJson toJson(const Row& row) {
    RowJson out;
    std::size_t i = 0;
    Derived::forEachField(
        [&](auto kind, auto, std::string_view, auto member, auto, const ColumnSpec&) {
          using K = decltype(kind);
          out.emplace_back(columnList()[i].name, K::json(row.*member));
          ++i;
        });
    return out;
  }

  // "Row(field: value, ...)"
  static std::string text(const Row& row) {
    model::RecordText text(Derived::rowName);
    Derived::forEachField([&](auto, auto, std::string_view field, auto member, auto,
                              const ColumnSpec&) { text.field(field, row.*member); });
    return text.finish();
  }

  // "Companion(field: Value(x), other: Value.absent(), ...)", rowid last where there is one.
  static std::string text(const Companion& data) {
    model::RecordText text(Derived::companionName);
    Derived::forEachField([&](auto, auto, std::string_view field, auto, auto member,
                              const ColumnSpec&) { text.field(field, data.*member); });
    if constexpr (Derived::hasRowid) {
      text.field("rowid", data.rowid);
    }
    return text.finish();
  }

  static std::size_t hashRow(const Row& row) {
    std::size_t seed = model::hashOf(Derived::rowName);
    Derived::forEachField([&](auto, auto, std::string_view, auto member, auto, const ColumnSpec&) {
      seed = model::hashCombine(seed, model::hashOf(row.*member));
    });
    return seed;
  }

  // The partial row that writes this row: every field that is not none.
  static Companion toCompanion(const Row& row) {
    Companion out;
    Derived::forEachField([&](auto kind, auto, std::string_view, auto rowMember,
                              auto companionMember, const ColumnSpec&) {
      using K = decltype(kind);
      if (!K::isNone(row.*rowMember)) {
        out.*companionMember = row.*rowMember;
      }
    });
    return out;
  }

  // ---- Statement texts and binding, for the Database's typed writes ----------------------

  // Bit i stands for column i, the bit after the last column for rowid.
  static std::uint64_t presentMask(const Companion& data) {
    std::uint64_t mask = 0;
    std::size_t i = 0;
    Derived::forEachField([&](auto, auto, std::string_view, auto, auto member, const ColumnSpec&) {
      if ((data.*member).present()) {
        mask |= std::uint64_t{1} << i;
      }
      ++i;
    });
    if constexpr (Derived::hasRowid) {
      if (data.rowid.present()) {
        mask |= std::uint64_t{1} << i;
      }
    }
    return mask;
  }

  // The present fields and the columns that take the current time when left out.
  static std::uint64_t insertMask(const Companion& data) {
    std::uint64_t mask = presentMask(data);
    std::size_t i = 0;
    for (const ColumnInfo& column : columnList()) {
      if (column.currentTimeDefault) {
        mask |= std::uint64_t{1} << i;
      }
      ++i;
    }
    return mask;
  }

  static std::uint64_t keyMask() {
    std::uint64_t mask = 0;
    const std::vector<std::string> key = Derived::keyColumns();
    std::size_t i = 0;
    for (const ColumnInfo& column : columnList()) {
      for (const std::string& name : key) {
        if (column.name == name) {
          mask |= std::uint64_t{1} << i;
        }
      }
      ++i;
    }
    return mask;
  }

  static std::uint64_t rowidBit() {
    return Derived::hasRowid ? std::uint64_t{1} << columnList().size() : 0;
  }

  // INSERT INTO "t" ("a", "b") VALUES (?, ?), with ON CONFLICT (key) DO UPDATE SET for the
  // columns of `setMask` when it is given. Made once per column set and kept, by each thread for
  // itself (a connection of another thread stores an import).
  static const std::string& insertSql(std::uint64_t mask, std::optional<std::uint64_t> setMask) {
    static thread_local std::map<std::pair<std::uint64_t, std::int64_t>, std::string> texts;
    const auto key = std::make_pair(mask, setMask ? static_cast<std::int64_t>(*setMask) : -1);
    auto it = texts.find(key);
    if (it != texts.end()) {
      return it->second;
    }
    std::string columnsText;
    std::string values;
    forEachName(mask, [&](const std::string& name) {
      if (!values.empty()) {
        columnsText += ", ";
        values += ", ";
      }
      columnsText += quoteIdentifier(name);
      values += "?";
    });
    std::string sql = "INSERT INTO " + quoteIdentifier(Derived::sqlName);
    sql += values.empty() ? std::string(" DEFAULT VALUES")
                          : " (" + columnsText + ") VALUES (" + values + ")";
    if (setMask) {
      std::string target;
      for (const std::string& name : Derived::keyColumns()) {
        target += (target.empty() ? "" : ", ") + quoteIdentifier(name);
      }
      std::string set;
      forEachName(*setMask, [&](const std::string& name) {
        set += (set.empty() ? "" : ", ") + quoteIdentifier(name) + " = excluded." +
               quoteIdentifier(name);
      });
      sql += " ON CONFLICT (" + target + ")";
      sql += set.empty() ? std::string(" DO NOTHING") : " DO UPDATE SET " + set;
    }
    return texts.emplace(key, std::move(sql)).first->second;
  }

  // INSERT INTO "t" ("a", "b") VALUES (?, ?), (?, ?), ... for `rows` rows of one column set;
  // INSERT OR ROLLBACK INTO with `orRollback`.
  static const std::string& insertRowsSql(std::uint64_t mask, std::size_t rows,
                                          bool orRollback = false) {
    static thread_local std::map<std::tuple<std::uint64_t, std::size_t, bool>, std::string> texts;
    const auto key = std::make_tuple(mask, rows, orRollback);
    auto it = texts.find(key);
    if (it != texts.end()) {
      return it->second;
    }
    std::string row = "(";
    forEachName(mask, [&](const std::string&) { row += row.size() > 1 ? ", ?" : "?"; });
    row += ")";
    std::string sql = insertSql(mask, std::nullopt);
    if (orRollback) {
      sql.replace(0, std::string_view("INSERT").size(), "INSERT OR ROLLBACK");
    }
    for (std::size_t i = 1; i < rows; ++i) {
      sql += ", " + row;
    }
    return texts.emplace(key, std::move(sql)).first->second;
  }

  // UPDATE "t" SET "a" = ?, "b" = ? WHERE condition
  static const std::string& updateSql(std::uint64_t mask, std::string_view condition) {
    // Callers pass fixed conditions, so the texts are few; the bound only guards the memory.
    static thread_local std::map<std::pair<std::uint64_t, std::string>, std::string> texts;
    auto key = std::make_pair(mask, std::string(condition));
    auto it = texts.find(key);
    if (it != texts.end()) {
      return it->second;
    }
    if (texts.size() >= 512) {
      texts.clear();
    }
    std::string sql = "UPDATE " + quoteIdentifier(Derived::sqlName) + " SET ";
    bool first = true;
    forEachName(mask, [&](const std::string& name) {
      if (!first) {
        sql += ", ";
      }
      first = false;
      sql += quoteIdentifier(name) + " = ?";
    });
    if (!condition.empty()) {
      sql += " WHERE ";
      sql += condition;
    }
    return texts.emplace(std::move(key), std::move(sql)).first->second;
  }

  // Binds the columns of `mask` from 1 on, the current time for an absent time column;
  // returns the next free parameter index.
  static int bindColumns(Statement& statement, const Companion& data, std::uint64_t mask,
                         int first = 1) {
    int index = first;
    std::size_t i = 0;
    Derived::forEachField(
        [&](auto kind, auto, std::string_view, auto, auto member, const ColumnSpec& columnSpec) {
          using K = decltype(kind);
          if (mask & (std::uint64_t{1} << i)) {
            const auto& value = data.*member;
            if (value.present()) {
              K::bind(statement, index++, value.value());
            } else if (columnSpec.currentTimeDefault) {
              // Each such column asks for the time on its own.
              statement.bindInteger(index++, model::nowMillis());
            }
          }
          ++i;
        });
    if constexpr (Derived::hasRowid) {
      if (mask & rowidBit()) {
        statement.bindInteger(index++, data.rowid.value());
      }
    }
    return index;
  }

 private:
  template <class F>
  static void forEachName(std::uint64_t mask, F&& f) {
    const std::vector<ColumnInfo>& list = columnList();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (mask & (std::uint64_t{1} << i)) {
        f(list[i].name);
      }
    }
    if (Derived::hasRowid && (mask & (std::uint64_t{1} << list.size()))) {
      f(std::string("rowid"));
    }
  }
};

// ---- The Database's typed writes and reads -----------------------------------------------

template <class Table>
std::int64_t Database::insert(const Table&, const typename Table::Companion& values) {
  if (auto failures = Table::checkIntegrity(values, true); !failures.empty()) {
    throw InvalidDataException(Table::text(values), std::move(failures));
  }
  const std::uint64_t mask = Table::insertMask(values);
  Statement statement = prepare(Table::insertSql(mask, std::nullopt));
  Table::bindColumns(statement, values, mask);
  WriteReport report(*this, statement);
  while (statement.step()) {
  }
  return report.result().lastInsertRowId;
}

template <class Table>
void Database::insertRows(const Table&, const std::vector<typename Table::Companion>& rows) {
  for (const auto& values : rows) {
    if (auto failures = Table::checkIntegrity(values, true); !failures.empty()) {
      throw InvalidDataException(Table::text(values), std::move(failures));
    }
  }
  if (rows.empty()) {
    return;
  }
  // A statement per row costs SQLite more than the row itself. Statements of 2^k rows keep the
  // distinct texts, and so the cached statements, few.
  constexpr std::size_t kMostRows = 64;
  const std::size_t variableLimit = parameterLimit();
  std::size_t next = 0;
  while (next < rows.size()) {
    const std::uint64_t mask = Table::insertMask(rows[next]);
    std::size_t run = 1;
    while (next + run < rows.size() && Table::insertMask(rows[next + run]) == mask) {
      ++run;
    }
    const auto perRow = static_cast<std::size_t>(std::popcount(mask));
    const std::size_t most =
        perRow == 0 ? 1 : std::max<std::size_t>(1, std::min(kMostRows, variableLimit / perRow));
    while (run > 0) {
      const std::size_t count = std::bit_floor(std::min(run, most));
      // In a transaction that fails as a whole, a statement of many rows may as well end it on
      // a broken constraint: SQLite then keeps no copy of the pages the statement touches to
      // undo it alone (as many pages as rows, when the rows land all over a large index).
      Statement statement = prepare(Table::insertRowsSql(mask, count, m_joinInner && count > 1));
      int index = 1;
      for (std::size_t i = 0; i < count; ++i) {
        index = Table::bindColumns(statement, rows[next + i], mask, index);
      }
      WriteReport report(*this, statement);
      while (statement.step()) {
      }
      report.result();
      next += count;
      run -= count;
    }
  }
}

template <class Table>
std::int64_t Database::insert(const Table& table, const typename Table::Row& row) {
  return insert(table, Table::toCompanion(row));
}

template <class Table>
std::int64_t Database::upsert(const Table&, const typename Table::Companion& values) {
  if (auto failures = Table::checkIntegrity(values, true); !failures.empty()) {
    throw InvalidDataException(Table::text(values), std::move(failures));
  }
  const std::uint64_t mask = Table::insertMask(values);
  const std::uint64_t setMask = Table::presentMask(values) & ~Table::keyMask() & ~Table::rowidBit();
  Statement statement = prepare(Table::insertSql(mask, setMask));
  Table::bindColumns(statement, values, mask);
  WriteReport report(*this, statement);
  while (statement.step()) {
  }
  return report.result().lastInsertRowId;
}

template <class Table, class... Args>
std::int64_t Database::update(const Table&, const typename Table::Companion& values,
                              std::string_view condition, const Args&... args) {
  if (auto failures = Table::checkIntegrity(values, false); !failures.empty()) {
    throw InvalidDataException(Table::text(values), std::move(failures));
  }
  const std::uint64_t mask = Table::presentMask(values);
  if (mask == 0) {
    return 0;
  }
  Statement statement = prepare(Table::updateSql(mask, condition));
  statement.checkParameterCount(std::popcount(mask) + static_cast<int>(sizeof...(Args)));
  const int next = Table::bindColumns(statement, values, mask);
  statement.bindFrom(next, args...);
  WriteReport report(*this, statement);
  while (statement.step()) {
  }
  return report.result().changes;
}

template <class Table, class... Args>
std::vector<typename Table::Row> Database::select(const Table&, std::string_view sql,
                                                  const Args&... args) {
  std::vector<typename Table::Row> rows;
  std::vector<int> positions;
  forEach(
      sql,
      [&](const RowView& row) {
        if (positions.empty()) {
          positions = Table::resolve(row, std::nullopt);
        }
        if (auto mapped = Table::tryMapResolved(row, positions)) {
          rows.push_back(std::move(*mapped));
        }
      },
      args...);
  return rows;
}

template <class Table, class... Args>
std::optional<typename Table::Row> Database::selectSingle(const Table& table, std::string_view sql,
                                                          const Args&... args) {
  std::vector<typename Table::Row> rows = select(table, sql, args...);
  if (rows.size() > 1) {
    throw model::StateError("Expected one row or none, got " + std::to_string(rows.size()) + ": " +
                            std::string(sql));
  }
  if (rows.empty()) {
    return std::nullopt;
  }
  return std::move(rows.front());
}

}  // namespace qm::data
