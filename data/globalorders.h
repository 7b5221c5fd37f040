/*
 * Declares the global_orders table, whose rows give a task or potential task its sort key, from
 * one column list shared by row, companion and table class. A row points at its item by entityType
 * and entityUuid together, and lists sort by seq ascending.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// The display order of the tasks of a day: one row per listed item.
#define QM_DATA_GLOBAL_ORDERS_COLUMNS(C) \
  QM_DATA_SYNC_COLUMNS(C)                \
  C(entityType, K, R, plain())           \
  C(entityUuid, U, R, plain())           \
  C(seq, I, R, plain())

struct GlobalOrder {
  QM_DATA_GLOBAL_ORDERS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(GlobalOrder)
};

struct GlobalOrdersCompanion {
  QM_DATA_GLOBAL_ORDERS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(GlobalOrdersCompanion, QM_DATA_GLOBAL_ORDERS_COLUMNS)
};

class GlobalOrders : public TableOf<GlobalOrders, GlobalOrder, GlobalOrdersCompanion> {
 public:
  static constexpr std::string_view sqlName = "global_orders";
  static constexpr std::string_view rowName = "GlobalOrder";
  static constexpr std::string_view companionName = "GlobalOrdersCompanion";
  // GlobalOrdersDao renumbers rows and steps through orphans by rowid, so the table must keep one
  // besides its uuid key.
  static constexpr bool hasRowid = true;
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  // At most one order row per item, so joining on type and uuid cannot list a task twice.
  static std::vector<std::string> constraintTexts() { return {"UNIQUE(entity_type, entity_uuid)"}; }
  QM_DATA_TABLE_MEMBERS(GlobalOrder, GlobalOrdersCompanion, QM_DATA_GLOBAL_ORDERS_COLUMNS)
};

QM_DATA_DEFINE_ROW(GlobalOrder, GlobalOrdersCompanion, GlobalOrders, QM_DATA_GLOBAL_ORDERS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::GlobalOrder)
