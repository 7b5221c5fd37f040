/*
 * Declares the plan_categories table from a single column list. The list macro is expanded for the
 * row struct, the companion and the table class, so a new column is added in one place. Rows are
 * read as PlanCategory and written through PlanCategoriesCompanion. The closing macros need the
 * three types to be declared before them.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// Categories of plans.
#define QM_DATA_PLAN_CATEGORIES_COLUMNS(C) \
  QM_DATA_SYNC_COLUMNS(C)                  \
  C(name, T, R, plain())                   \
  C(desc, T, R, plain())                   \
  C(seq, I, R, plain())                    \
  C(closed, B, R, plain())                 \
  C(deleted, B, R, plain())

struct PlanCategory {
  QM_DATA_PLAN_CATEGORIES_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(PlanCategory)
};

// The values of a write; a field left unset is not part of it, which is how it differs from the
// row struct.
struct PlanCategoriesCompanion {
  QM_DATA_PLAN_CATEGORIES_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(PlanCategoriesCompanion, QM_DATA_PLAN_CATEGORIES_COLUMNS)
};

class PlanCategories : public TableOf<PlanCategories, PlanCategory, PlanCategoriesCompanion> {
 public:
  static constexpr std::string_view sqlName = "plan_categories";
  static constexpr std::string_view rowName = "PlanCategory";
  static constexpr std::string_view companionName = "PlanCategoriesCompanion";
  static constexpr bool hasRowid = true;
  // The uuid identifies a category; there is no further unique key, so this declaration does not
  // prevent two categories with the same name.
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(PlanCategory, PlanCategoriesCompanion, QM_DATA_PLAN_CATEGORIES_COLUMNS)
};

QM_DATA_DEFINE_ROW(PlanCategory, PlanCategoriesCompanion, PlanCategories,
                   QM_DATA_PLAN_CATEGORIES_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::PlanCategory)
