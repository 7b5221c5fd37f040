#pragma once

#include "model/plan.h"
#include "model/ptask.h"
#include "model/task.h"

namespace qm::engine {

// The real task that replaces a converted potential task: its day, time, text and key from the
// potential task; zone, style, assignment, tags and progress account from the plan; new in every
// other respect (no uuid, no parent, not done, created now in UTC).
model::Task taskFromPTask(const model::PTask& pTask, const model::Plan& plan);

}  // namespace qm::engine
