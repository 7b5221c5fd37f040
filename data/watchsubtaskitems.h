#pragma once

#include <vector>

#include "model/stream.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// The watched sub-items of a task-list item: those of a potential task
// (PotentialTasksDao::watchSubItems) when `potential`, else those of a real task
// (IndependentTasksDao::watchSubTasks).
model::Stream<std::vector<model::TaskWrapper>> watchSubTaskItems(AppDatabase& database,
                                                                 bool potential,
                                                                 const model::UuidBytes& parent);

}  // namespace qm::data
