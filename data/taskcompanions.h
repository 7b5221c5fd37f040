#pragma once

#include <optional>
#include <string>

#include "data/independenttasks.h"
#include "data/potentialtasks.h"
#include "model/ptask.h"
#include "model/task.h"

namespace qm::data {

// The partial rows that write real and potential tasks. A schedule is stored as time_type,
// timezone, start_at_utc, local_date and local_time: start_at_utc is always computed from the
// date, the start time and the zone (PartialDateTime::toEpochMs, 0 when it gives none), never
// taken from the task's own scheduledTs. So a task without a date stores local_date "" and
// start_at_utc 0, and a zoned task with a date but no start time stores start_at_utc 0 with its
// local_date; the day queries find it by that date.

// "absolute" for a zone name that is not empty, "floating" otherwise (none or "").
std::string timeTypeOfZone(const std::optional<std::string>& zone);

// The insert form of a real task under a new time-ordered uuid (the task's own is ignored; read
// the new one from the result's uuid). enable_sync from the task's sync data, last_modified_by
// ""; sync_status, version, updated_at and created_at are left to the column defaults.
IndependentTasksCompanion taskToCompanion(const model::Task& task);

// The update form of a stored real task: the same model columns with uuid = the task's,
// updated_at = now, sync_status "pending" and last_modified_by ""; created_at, version and
// enable_sync are not written. Throws std::invalid_argument "Task id cannot be null when
// updating" for a task without uuid.
IndependentTasksCompanion taskToUpdateCompanion(const model::Task& task);

// The insert form of a potential task under a new time-ordered uuid; changed is copied from the
// value, updated_at and created_at are left to the defaults.
PotentialTasksCompanion potentialTaskToCompanion(const model::PTask& pTask);

// The update form of a stored potential task: the model columns, changed = true and
// updated_at = now; uuid and created_at are not written (the row is chosen by uuid).
PotentialTasksCompanion pTaskToUpdateCompanion(const model::PTask& pTask);

}  // namespace qm::data
