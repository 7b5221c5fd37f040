#pragma once

#include <exception>
#include <optional>
#include <string>

#include "model/datetime.h"
#include "model/plan.h"
#include "model/task.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

class ReminderScheduler;

// The task a plan makes for a moment chosen by hand: its current text as it stands (no template
// rendering), the start from its "at" text on that day (in the plan's zone, else `zone`; none
// without an "at" text or when it does not resolve; no time-word tables), the plan's zone,
// style, assignment and tags, its order key and uuid as seq and planPk. No parent or account
// link, not done, no uuid yet.
model::Task taskFromPlan(const model::Plan& plan, const model::DateTime& date,
                         const std::optional<std::string>& zone);

struct TodayTaskOutcome {
  // The stored task.
  model::UuidBytes uuid;
  // The reminder could not be scheduled; the task stays stored without it.
  std::exception_ptr reminderError;
};

// Stores the plan's task for now in the settings' zone, keyed before the first open task of
// today (the key and the row in one transaction), then schedules its reminder. Throws, storing
// nothing, when the task cannot be stored (ListFullError when its list is full).
TodayTaskOutcome createTodayTaskFromPlan(data::AppDatabase& database, ReminderScheduler& reminders,
                                         const model::Plan& plan,
                                         const std::optional<std::string>& settingsZone);

}  // namespace qm::engine
