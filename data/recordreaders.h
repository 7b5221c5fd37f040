#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/globalorders.h"
#include "data/independenttasks.h"
#include "data/plancategories.h"
#include "data/planinfos.h"
#include "data/potentialtasks.h"
#include "data/taskprogresslogs.h"
#include "data/taskprogresssituations.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/progressdebtmodel.h"
#include "model/ptask.h"
#include "model/scheduleparts.h"
#include "model/syncmodel.h"
#include "model/task.h"
#include "model/taskpgrlogmodel.h"
#include "model/taskwrapper.h"

namespace qm::data {

// The domain records of stored rows. None of them fails on stored content: what cannot be read
// (a plan definition, an assign or style text, a zone, an instant out of range) loads with safe
// defaults and a warning, so one bad row never breaks a list. Stored epoch milliseconds become
// local date-times, and an all-zero link id reads as no link.

// The four sync columns every synchronised row carries.
template <class Row>
model::SyncModel syncFromRow(const Row& row) {
  return model::SyncModel{.version = row.version,
                          .syncStatus = row.syncStatus,
                          .lastModifiedBy = row.lastModifiedBy,
                          .enableSync = row.enableSync};
}

// The plan of a plan_infos row; an unreadable definition is the "格式异常" placeholder. The copies
// of model fields in the row (tags_joined, off, comment) are not read. numberOfSubs and subs are
// none.
model::Plan planFromPlanInfo(const PlanInfo& row);

model::PlanCatg planCatgFromRow(const PlanCategory& row);

// The date, start time and zone of a task row (see model::readScheduleParts).
model::ScheduleParts rowScheduleParts(const IndependentTask& row);
model::ScheduleParts rowScheduleParts(const PotentialTask& row);

// A real task; seq is the order row's key when given, else the row's own. The assign text is
// read when first asked for; one that cannot be read gives the default assignment (the warning
// comes then). A style text that cannot be read gives no style.
model::Task taskFromRow(const IndependentTask& row, std::optional<std::int64_t> seq = std::nullopt);

// A potential task; the link is present only when the row has a parent.
model::PTask pTaskFromRow(const PotentialTask& row, std::optional<std::int64_t> seq = std::nullopt);

// A potential task of the day query joined with its order row, which is none when the task has
// none.
model::PTask pTaskFromJoinedRow(const PotentialTask& row, const std::optional<GlobalOrder>& order);

// Mode from "time", "custom_int", "custom_float" or "count" (time for anything else), direction
// by name (reverse for anything else), duration from milliseconds.
model::ProgressDebtModel progressDebtModelFromRow(const TaskProgressSituation& row);

// Reason by name (manualAdjust for anything else), delta4duration from milliseconds, createdAt
// the stored integer.
model::TaskPgrLogModel taskPgrLogModelFromRow(const TaskProgressLog& row);

// One real-task item per row, in order, each under the row's own seq and without sub-items.
std::vector<model::TaskWrapper> wrapTaskRows(const std::vector<IndependentTask>& rows);

}  // namespace qm::data
