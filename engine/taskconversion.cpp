/*
 * Builds a real task by copying fields from a potential task and its plan; fields not assigned
 * here keep the model's defaults, and nothing is stored.
 */
#include "engine/taskconversion.h"

namespace qm::engine {

model::Task taskFromPTask(const model::PTask& pTask, const model::Plan& plan) {
  model::Task task;
  task.planPk = pTask.planPk;
  task.content = pTask.content;
  task.date = pTask.whichDay;
  task.startTime = pTask.startTime;
  task.seq = pTask.seq;
  task.deleted = pTask.deleted;
  task.timezone = plan.timezone;
  task.style = plan.model.style;
  task.assign = plan.model.assign;
  task.tag = plan.model.tag;
  // The plan's own parent is not carried over.
  task.link = model::LinkModel{.parentId = std::nullopt, .progressId = plan.link.progressId};
  task.createdAt = model::DateTime::nowUtc();
  task.sync = model::SyncModel::initial();
  return task;
}

}  // namespace qm::engine
