#pragma once

#include "model/enums.h"
#include "model/task.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The task side of the progress log: how task events move the totals of the account a task
// links. Each adjustment changes the account and appends its log entry in one transaction
// (TaskProgressDao::adjustProgressAccount); called inside a caller's transaction it joins it.

// sign × the task's time taken (zero without one) and sign times on the task's account, logged
// with the reason; nothing for a task without account. Throws StateError "No element" for an
// account that is not stored and std::overflow_error when sign × time taken does not fit.
void addTaskProgressLog(data::AppDatabase& database, const model::Task& task, int sign,
                        model::ProgressLogReason reason);

// The entries an edit of a task writes: leaving an account takes the old time taken and one
// time off it (taskUnlink), joining one adds the new time taken and one time (taskLink), in
// that order; staying on the same account logs the change of time taken alone, when there is
// one (taskDurationChanged, times 0). A task in the trash counts on no account (its deletion
// took it off already), so editing it there changes no total.
void syncProgressLinkOnEdit(data::AppDatabase& database, const model::Task& loaded,
                            const model::Task& edited);

}  // namespace qm::engine
