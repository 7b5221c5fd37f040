#pragma once

// The one declaration of a table is a list of its columns in order:
//
//   #define QM_DATA_DEVICES_COLUMNS(C) C(id, I, O, autoIncrementKey()) C(appId, T, R, unique()) ...
//
// each entry C(field, kind, required, columnSpec): the field name in lowerCamelCase (the column is
// its snake_case form), the kind from data/columnkinds.h, R when an insert must supply the column
// or O when it may leave it out, and the columnSpec from data/column.h (default, current time,
// constraint). The macros below turn that list into the row struct, the partial row with its
// insert form, and the table's field visitor; data/table.h derives the rest.

#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "data/table.h"

#define QM_DATA_REQUIRED_R true
#define QM_DATA_REQUIRED_O false

// Row struct fields: `Type field{};`
#define QM_DATA_ROW_FIELD(F, K, R, X) ::qm::data::kinds::K::Type F{};
// Partial row fields: `Value<Type> field{};`, absent by default.
#define QM_DATA_COMPANION_FIELD(F, K, R, X) ::qm::data::Value<::qm::data::kinds::K::Type> F{};

// The insert form takes the required fields in order, then a partial row with anything else.
#define QM_DATA_INSERT_PARAM(F, K, R, X) QM_DATA_INSERT_PARAM_##R(F, K)
#define QM_DATA_INSERT_PARAM_R(F, K) ::qm::data::kinds::K::Type F,
#define QM_DATA_INSERT_PARAM_O(F, K)
#define QM_DATA_INSERT_SET(F, K, R, X) QM_DATA_INSERT_SET_##R(F)
#define QM_DATA_INSERT_SET_R(F) rest.F = std::move(F);
#define QM_DATA_INSERT_SET_O(F)

#define QM_DATA_VISIT_FIELD(F, K, R, X)                                                           \
  visit(::qm::data::kinds::K{}, std::bool_constant<QM_DATA_REQUIRED_##R>{}, std::string_view(#F), \
        &RowType::F, &CompanionType::F, ::qm::data::colspec::X);

// Inside the row struct.
#define QM_DATA_ROW_MEMBERS(Row)                                                    \
  /* The row as a column map: every field that is not none, converted as stored. */ \
  ::qm::data::ColumnValues toColumns() const;                                       \
  /* Every field under its column name, in memory types. */                         \
  ::qm::data::RowJson toJson() const;                                               \
  std::string toString() const;                                                     \
  std::size_t hash() const;                                                         \
  friend bool operator==(const Row&, const Row&) = default;                         \
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {              \
    return out << row.toString();                                                   \
  }

// Inside the partial row struct: the insert form and the rest.
#define QM_DATA_COMPANION_MEMBERS(Companion, COLUMNS)                                        \
  /* The required fields, then a partial row with any others (its required ones ignored). */ \
  static Companion insert(COLUMNS(QM_DATA_INSERT_PARAM) Companion rest);                     \
  /* The column map of the write: every present field, converted as stored. */               \
  ::qm::data::ColumnValues toColumns() const;                                                \
  std::string toString() const;                                                              \
  friend bool operator==(const Companion&, const Companion&) = default;                      \
  friend std::ostream& operator<<(std::ostream& out, const Companion& companion) {           \
    return out << companion.toString();                                                      \
  }

// Inside the table class.
#define QM_DATA_TABLE_MEMBERS(Row, Companion, COLUMNS) \
  template <class Visit>                               \
  static void forEachField(Visit&& visit) {            \
    using RowType = Row;                               \
    using CompanionType = Companion;                   \
    COLUMNS(QM_DATA_VISIT_FIELD)                       \
  }

// After the table class, in the same namespace.
// The default argument is given here: inside the struct its member initializers are not yet
// usable.
#define QM_DATA_DEFINE_ROW(Row, Companion, Table, COLUMNS)                                \
  inline Companion Companion::insert(COLUMNS(QM_DATA_INSERT_PARAM) Companion rest = {}) { \
    COLUMNS(QM_DATA_INSERT_SET)                                                           \
    return rest;                                                                          \
  }                                                                                       \
  inline ::qm::data::ColumnValues Row::toColumns() const {                                \
    return Table::toColumns(*this);                                                       \
  }                                                                                       \
  inline ::qm::data::RowJson Row::toJson() const {                                        \
    return Table::toJson(*this);                                                          \
  }                                                                                       \
  inline std::string Row::toString() const {                                              \
    return Table::text(*this);                                                            \
  }                                                                                       \
  inline std::size_t Row::hash() const {                                                  \
    return Table::hashRow(*this);                                                         \
  }                                                                                       \
  inline ::qm::data::ColumnValues Companion::toColumns() const {                          \
    return Table::toColumns(*this);                                                       \
  }                                                                                       \
  inline std::string Companion::toString() const {                                        \
    return Table::text(*this);                                                            \
  }

// At global scope.
#define QM_DATA_ROW_HASH(QualifiedRow)                                                    \
  template <>                                                                             \
  struct std::hash<QualifiedRow> {                                                        \
    std::size_t operator()(const QualifiedRow& row) const noexcept { return row.hash(); } \
  };
