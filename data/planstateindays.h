/*
 * Declares the plan_state_in_days table from one column list, which gives the row type, the
 * companion and the table class the same columns. The list does not include the shared sync
 * columns, so these rows have no uuid or sync status. Each row refers to its plan by uuid through
 * planPk and has an integer id of its own.
 */
#pragma once

#include "data/tabledeclaration.h"

namespace qm::data {

// One plan's state on one day as the planning engine decided it.
#define QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS(C)                                   \
  C(timezone, T0, R, plain())                                                   \
  C(id, I, O, autoIncrementKey())                                               \
  C(planPk, U, R, references("REFERENCES plan_infos (uuid) ON DELETE CASCADE")) \
  C(date, T, R, plain())                                                        \
  C(status, I, R, plain())                                                      \
  C(needDel, B, R, plain())                                                     \
  C(diff, Tn, O, plain())

struct PlanStateInDay {
  QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(PlanStateInDay)
};

// Fields left unset are not part of an update, as with the companions of the other tables.
struct PlanStateInDaysCompanion {
  QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS(QM_DATA_COMPANION_FIELD)
  QM_DATA_COMPANION_MEMBERS(PlanStateInDaysCompanion, QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS)
};

class PlanStateInDays : public TableOf<PlanStateInDays, PlanStateInDay, PlanStateInDaysCompanion> {
 public:
  static constexpr std::string_view sqlName = "plan_state_in_days";
  static constexpr std::string_view rowName = "PlanStateInDay";
  static constexpr std::string_view companionName = "PlanStateInDaysCompanion";
  // The integer key is the row id.
  static constexpr bool hasRowid = false;
  static std::vector<std::string> keyColumns() { return {"id"}; }
  // Names the SQL columns, so the field planPk appears as plan_pk. The timezone is part of the
  // key: one plan can have two rows for the same date if their timezones differ, but not two with
  // all three values equal.
  static std::vector<std::vector<std::string>> uniqueKeyColumns() {
    return {{"plan_pk", "date", "timezone"}};
  }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(PlanStateInDay, PlanStateInDaysCompanion,
                        QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS)
};

QM_DATA_DEFINE_ROW(PlanStateInDay, PlanStateInDaysCompanion, PlanStateInDays,
                   QM_DATA_PLAN_STATE_IN_DAYS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::PlanStateInDay)
