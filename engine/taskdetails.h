#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/task.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data
namespace qm::services {
class AppLocalizations;
}  // namespace qm::services

// What the task and potential-task detail pages work out from the edited value: why a task will
// not remind, the edits their fields make, the texts of their times and the plan made from a
// task. Nothing here writes a task; the edits return the new edited value.
namespace qm::engine {

// Why the task, with its reminder on, will not remind: only "Task is already deleted" for a task
// in the trash, else only "Task is already completed" for a done one, else each of "No date
// set", "No start time set" and, with both set, "Start time has passed" when the start (in the
// task's own zone, else settingsZone, else local time) lies before nowMillis, and last
// "Desktop notifications are unavailable" when the desktop has no notification service.
// Empty: it will.
std::vector<std::string> reminderDiagnosticReasons(const model::Task& task,
                                                   const std::optional<std::string>& settingsZone,
                                                   std::int64_t nowMillis,
                                                   bool notificationsAvailable,
                                                   const services::AppLocalizations& texts);
// "This task will not remind you because:".
std::string reminderDiagnosticsHeading(const services::AppLocalizations& texts);

// The edited task done (completed now, local time) or open (no completion time), in one step.
model::Task withDone(const model::Task& task, bool done);
// The chosen day as the task's date; a set start time moves to that day with its hour and
// minute (seconds 0). None takes the date away and keeps the start time.
model::Task withDate(const model::Task& task, const std::optional<model::DateTime>& date);
// The clock time picked for the task: its hour and minute on the day of the current start time
// (1 January of year 0 without one), seconds 0, local time. None clears the start time.
model::Task withStartClock(const model::Task& task, const std::optional<model::DateTime>& picked);
// The clock time picked for the potential task: its hour and minute on the potential task's day,
// seconds 0, local time. None clears the start time.
model::PTask withStartClock(const model::PTask& pTask,
                            const std::optional<model::DateTime>& picked);
// The hour and minute of the completion time replaced, its date kept, seconds 0; a task without
// a completion time is returned as it is.
model::Task withCompletedClock(const model::Task& task, int hour, int minute);

// "2026-12-14 09:05": the date-time's own year (unpadded), then month, day, hour and minute with
// two digits each.
std::string formatDateTime(const model::DateTime& value);
// The standard text of a time: "2026-12-14 09:30:00.000", microseconds only when not zero, "Z"
// after a UTC time.
std::string standardDateTimeText(const model::DateTime& value);

// A new plan made from the task: its content as the description, a copy of its tags, its start
// as the "at" text, its style and assignee; the task's order key as seq, no category, parent,
// progress link or zone.
model::Plan planFromTask(const model::Task& task);
// Stores planFromTask of the task and returns the new plan's uuid; the task is not linked to it.
// Throws, writing nothing, model::BilingualError when the plan would hold more than a plan may
// (many long tags) and model::PlanLimitExceededException at the plan limit.
model::UuidBytes createPlanFromTask(data::AppDatabase& database, const model::Task& task);

}  // namespace qm::engine
