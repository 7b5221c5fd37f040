/*
 * Declares the stored row, the partial row and the table class of the progress accounts. One
 * column list feeds all three, so a change to it alters the fields and the table together.
 * TaskProgressDao reads full rows and updates through partial ones, which is how it changes one
 * column without touching the rest.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// Progress accounts.
#define QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS(C) \
  QM_DATA_SYNC_COLUMNS(C)                           \
  C(name, T, R, plain())                            \
  C(desc, T, R, plain())                            \
  C(duration, I, R, plain())                        \
  C(times, I, R, plain())                           \
  C(intValue, In, O, plain())                       \
  C(floatValue, Fn, O, plain())                     \
  C(unit, Tn, O, plain())                           \
  C(mode, T, R, plain())                            \
  C(direction, T, O, sqlDefault("'reverse'"))       \
  C(seq, I, R, plain())                             \
  C(deleted, B, R, plain())

struct TaskProgressSituation {
  QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(TaskProgressSituation)
};

// An insert that leaves direction absent gets the text reverse; the single quotes inside the
// default make it an SQL string literal. On an update an absent direction keeps its stored value.
struct TaskProgressSituationsCompanion {
  QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(TaskProgressSituationsCompanion,
                            QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS)
};

class TaskProgressSituations : public TableOf<TaskProgressSituations, TaskProgressSituation,
                                              TaskProgressSituationsCompanion> {
 public:
  static constexpr std::string_view sqlName = "task_progress_situations";
  static constexpr std::string_view rowName = "TaskProgressSituation";
  static constexpr std::string_view companionName = "TaskProgressSituationsCompanion";
  // The account list is sorted by seq and then rowid, so accounts with equal seq depend on the row
  // id for a steady order.
  static constexpr bool hasRowid = true;
  // seq is not part of a key, so the table accepts duplicates of it.
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(TaskProgressSituation, TaskProgressSituationsCompanion,
                        QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS)
};

QM_DATA_DEFINE_ROW(TaskProgressSituation, TaskProgressSituationsCompanion, TaskProgressSituations,
                   QM_DATA_TASK_PROGRESS_SITUATIONS_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::TaskProgressSituation)
