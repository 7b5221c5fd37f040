/*
 * Declares the independent_tasks table from a single column list. The list macro is expanded for
 * the row struct, for the companion and for the table class and row definition, so a column added
 * there reaches them together and they cannot drift apart. Reads come back as IndependentTask,
 * while inserts and updates hand over an IndependentTasksCompanion. The closing macros name the
 * three types and therefore have to follow them.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// Real tasks.
#define QM_DATA_INDEPENDENT_TASKS_COLUMNS(C)                                     \
  QM_DATA_SYNC_COLUMNS(C)                                                        \
  C(timezone, T0, R, plain())                                                    \
  C(timeType, T, R, plain())                                                     \
  C(startAtUtc, M, R, plain())                                                   \
  C(localDate, T0, R, plain())                                                   \
  C(localTime, T0, R, plain())                                                   \
  C(planPk, Un, O, references("REFERENCES plan_infos (uuid)"))                   \
  C(seq, I, R, plain())                                                          \
  C(content, T, R, plain())                                                      \
  C(assign, T, R, plain())                                                       \
  C(style, Tn, O, plain())                                                       \
  C(tagsJoined, T, R, plain())                                                   \
  C(done, B, R, plain())                                                         \
  C(deleted, B, R, plain())                                                      \
  C(progressId, Un, O, references("REFERENCES task_progress_situations (uuid)")) \
  C(parentId, Un, O, references("REFERENCES independent_tasks (uuid)"))          \
  C(notificationId, In, O, plain())                                              \
  C(completedAt, Mn, O, plain())

struct IndependentTask {
  QM_DATA_INDEPENDENT_TASKS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(IndependentTask)
};

// Holds the values of a write, where a field left unset is a column the write does not mention.
// Code that builds it with designated initializers depends on the order of the list: updatedAt has
// to stay declared ahead of syncStatus.
struct IndependentTasksCompanion {
  QM_DATA_INDEPENDENT_TASKS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(IndependentTasksCompanion, QM_DATA_INDEPENDENT_TASKS_COLUMNS)
};

class IndependentTasks
    : public TableOf<IndependentTasks, IndependentTask, IndependentTasksCompanion> {
 public:
  // Besides naming the table, this is what joined queries pass to resolve() to tell this table's
  // columns from those of global_orders, as both have a uuid and a seq.
  static constexpr std::string_view sqlName = "independent_tasks";
  static constexpr std::string_view rowName = "IndependentTask";
  static constexpr std::string_view companionName = "IndependentTasksCompanion";
  static constexpr bool hasRowid = true;
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(IndependentTask, IndependentTasksCompanion,
                        QM_DATA_INDEPENDENT_TASKS_COLUMNS)
};

QM_DATA_DEFINE_ROW(IndependentTask, IndependentTasksCompanion, IndependentTasks,
                   QM_DATA_INDEPENDENT_TASKS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::IndependentTask)
