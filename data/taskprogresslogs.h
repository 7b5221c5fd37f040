/*
 * Declares the stored row, the partial row and the table class of the progress change log. All
 * three expand the same column list, so a column added there reaches each of them and they cannot
 * drift apart. TaskProgressDao writes entries through the partial row and reads them back as full
 * rows.
 */
#pragma once

#include "data/synccolumns.h"
#include "data/tabledeclaration.h"

namespace qm::data {

// The change log of the progress accounts.
#define QM_DATA_TASK_PROGRESS_LOGS_COLUMNS(C)                                                     \
  QM_DATA_SYNC_COLUMNS(C)                                                                         \
  C(progressId, U, R, references("REFERENCES task_progress_situations (uuid) ON DELETE CASCADE")) \
  C(delta4duration, I, R, plain())                                                                \
  C(delta4int, In, O, plain())                                                                    \
  C(delta4float, Fn, O, plain())                                                                  \
  C(delta4times, I, O, sqlDefault("0"))                                                           \
  C(reason, T, R, plain())                                                                        \
  C(revertedLogId, Un, O, references("REFERENCES task_progress_logs (uuid)"))                     \
  C(relatedTaskId, Un, O, references("REFERENCES independent_tasks (uuid)"))

struct TaskProgressLog {
  QM_DATA_TASK_PROGRESS_LOGS_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(TaskProgressLog)
};

// An insert that leaves delta4times absent gets 0 from the column's SQL default. The rowid is
// declared apart from the column list, so the full row does not have it.
struct TaskProgressLogsCompanion {
  QM_DATA_TASK_PROGRESS_LOGS_COLUMNS(QM_DATA_COMPANION_FIELD)
  // SQLite's row id.
  Value<std::int64_t> rowid{};
  QM_DATA_COMPANION_MEMBERS(TaskProgressLogsCompanion, QM_DATA_TASK_PROGRESS_LOGS_COLUMNS)
};

class TaskProgressLogs
    : public TableOf<TaskProgressLogs, TaskProgressLog, TaskProgressLogsCompanion> {
 public:
  static constexpr std::string_view sqlName = "task_progress_logs";
  static constexpr std::string_view rowName = "TaskProgressLog";
  static constexpr std::string_view companionName = "TaskProgressLogsCompanion";
  // The log queries sort by rowid among entries with the same created_at, so the table has to keep
  // its row id.
  static constexpr bool hasRowid = true;
  // An entry is identified by its uuid alone; one account can have many entries.
  static std::vector<std::string> keyColumns() { return {"uuid"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(TaskProgressLog, TaskProgressLogsCompanion,
                        QM_DATA_TASK_PROGRESS_LOGS_COLUMNS)
};

QM_DATA_DEFINE_ROW(TaskProgressLog, TaskProgressLogsCompanion, TaskProgressLogs,
                   QM_DATA_TASK_PROGRESS_LOGS_COLUMNS)

}  // namespace qm::data

// Stands after the namespace is closed, so the type needs its qualified name.
QM_DATA_ROW_HASH(qm::data::TaskProgressLog)
