/*
 * Each setter copies the current draft, changes one field and hands the whole task back through
 * setValue, so the initial value stays apart for comparison.
 */
#include "engine/taskeditcontroller.h"

#include <utility>

#include "engine/planoperations.h"

namespace qm::engine {

void TaskEditController::setStyle(std::optional<model::StyleModel> style) {
  model::Task next = value();
  next.style = std::move(style);
  setValue(std::move(next));
}

void TaskEditController::setLink(const std::optional<model::LinkModel>& link) {
  model::Task next = value();
  // A task's link is never absent, unlike its style, so no link is stored as the empty one.
  next.link = link.value_or(model::LinkModel::empty());
  setValue(std::move(next));
}

bool TaskEditController::cascadeFieldsChanged() const {
  return initial().date != value().date || initial().done != value().done ||
         initial().deleted != value().deleted;
}

std::unique_ptr<TaskEditController> TaskEditController::forCopy() const {
  return std::make_unique<TaskEditController>(taskForCopy(value()));
}

}  // namespace qm::engine
