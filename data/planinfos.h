/*
 * Declares the plan_infos table from a single column list. The list macro takes another macro as
 * its argument and is expanded once for the fields of the row type, again for those of the
 * companion, and passed on to the table class, so a column added to the list reaches all three.
 * The uuid and the sync fields come from the shared sync list at its head.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// Stored plans: the plan definition as JSON text with its links and order.
#define QM_DATA_PLAN_INFOS_COLUMNS(C)                                                    \
  QM_DATA_SYNC_COLUMNS(C)                                                                \
  C(timezone, T0, R, plain())                                                            \
  C(seq, I, R, plain())                                                                  \
  C(json, T, R, plain())                                                                 \
  C(tagsJoined, T, R, plain())                                                           \
  C(category, Un, O, references("REFERENCES plan_categories (uuid) ON DELETE SET NULL")) \
  C(off, B, R, plain())                                                                  \
  C(deleted, B, R, plain())                                                              \
  C(comment, T, R, plain())                                                              \
  C(progressId, Un, O, references("REFERENCES task_progress_situations (uuid)"))         \
  C(parentId, Un, O, references("REFERENCES plan_infos (uuid)"))

struct PlanInfo {
  QM_DATA_PLAN_INFOS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(PlanInfo)
};

// A partial row. For a nullable column such as category, an unset field leaves the column alone,
// while a set field holding none writes NULL.
struct PlanInfosCompanion {
  QM_DATA_PLAN_INFOS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(PlanInfosCompanion, QM_DATA_PLAN_INFOS_COLUMNS)
};

class PlanInfos : public TableOf<PlanInfos, PlanInfo, PlanInfosCompanion> {
 public:
  static constexpr std::string_view sqlName = "plan_infos";
  static constexpr std::string_view rowName = "PlanInfo";
  static constexpr std::string_view companionName = "PlanInfosCompanion";
  // The key is the uuid, so SQLite's row id exists beside it; getSubPlans uses it to break ties
  // between equal seq values.
  static constexpr bool hasRowid = true;
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(PlanInfo, PlanInfosCompanion, QM_DATA_PLAN_INFOS_COLUMNS)
};

QM_DATA_DEFINE_ROW(PlanInfo, PlanInfosCompanion, PlanInfos, QM_DATA_PLAN_INFOS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::PlanInfo)
