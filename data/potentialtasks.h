/*
 * Declares the potential_tasks table from one column list, which the macros expand into the row
 * struct, the companion used for writes and the table class. A column is therefore added, removed
 * or moved in the list alone. The planPk reference asks SQLite to delete a plan's potential tasks
 * along with the plan, while the parentId reference names no delete action.
 */
#pragma once

#include "data/tabledeclaration.h"

namespace qm::data {

// Potential tasks that the plans produce for a day, kept as a preview of future days.
// No sync columns, and its own column order.
#define QM_DATA_POTENTIAL_TASKS_COLUMNS(C)                                      \
  C(timezone, T0, R, plain())                                                   \
  C(timeType, T, R, plain())                                                    \
  C(startAtUtc, M, R, plain())                                                  \
  C(localDate, T0, R, plain())                                                  \
  C(localTime, T0, R, plain())                                                  \
  C(uuid, U, R, plain())                                                        \
  C(planPk, U, R, references("REFERENCES plan_infos (uuid) ON DELETE CASCADE")) \
  C(seq, I, R, plain())                                                         \
  C(content, T, R, plain())                                                     \
  C(deleted, B, R, plain())                                                     \
  C(changed, B, R, plain())                                                     \
  C(parentId, Un, O, references("REFERENCES potential_tasks (uuid)"))           \
  C(updatedAt, M, O, currentTime())                                             \
  C(createdAt, M, O, currentTime())

struct PotentialTask {
  QM_DATA_POTENTIAL_TASKS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(PotentialTask)
};

// Holds the values for an insert or update; an update may fill in just some of them, as userChange
// does with three.
struct PotentialTasksCompanion {
  QM_DATA_POTENTIAL_TASKS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(PotentialTasksCompanion, QM_DATA_POTENTIAL_TASKS_COLUMNS)
};

class PotentialTasks : public TableOf<PotentialTasks, PotentialTask, PotentialTasksCompanion> {
 public:
  // The DAO resolves result columns under this name, so it has to equal the table name written in
  // its SQL.
  static constexpr std::string_view sqlName = "potential_tasks";
  static constexpr std::string_view rowName = "PotentialTask";
  static constexpr std::string_view companionName = "PotentialTasksCompanion";
  // Goes with the rowid member of the companion, which is outside the column list and so absent
  // from PotentialTask.
  static constexpr bool hasRowid = true;
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(PotentialTask, PotentialTasksCompanion, QM_DATA_POTENTIAL_TASKS_COLUMNS)
};

QM_DATA_DEFINE_ROW(PotentialTask, PotentialTasksCompanion, PotentialTasks,
                   QM_DATA_POTENTIAL_TASKS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::PotentialTask)
