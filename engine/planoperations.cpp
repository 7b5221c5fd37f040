#include "engine/planoperations.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/orderkeys.h"

namespace qm::engine {
namespace {

std::string cloned(const std::string& text) {
  return std::string(kClonePrefix) + text;
}

std::optional<model::UuidBytes> categoryUuid(const std::optional<model::PlanCatg>& category) {
  if (!category) {
    return std::nullopt;
  }
  return category->uuid;
}

}  // namespace

model::Plan clonePlan(const model::Plan& plan) {
  model::PlanModel planModel = plan.model;
  const model::Json& desc = plan.model.desc.json();
  if (desc.is_string()) {
    planModel.desc = model::Json(cloned(desc.get<std::string>()));
  } else if (desc.is_array() && !desc.empty() && desc.front().is_string()) {
    model::Json items = desc;
    items.front() = cloned(desc.front().get<std::string>());
    planModel.desc = std::move(items);
  }
  model::Plan clone = plan;
  clone.model = std::move(planModel);
  clone.uuid = model::UuidBytes::zero();
  clone.seq = seqPlus(plan.seq, 2);
  clone.deleted = false;
  return clone;
}

PlanEditorState planForCopy(const PlanEditorState& source) {
  model::Plan clone = clonePlan(source.plan);
  clone.category = categoryUuid(source.selectedCategory);
  PlanEditorState copy{
      .plan = clone,
      .selectedCategory = source.selectedCategory,
      .parentId = clone.link.parentId,
      .progressId = clone.link.progressId,
      .model = clone.model,
  };
  return copy;
}

model::Task taskForCopy(const model::Task& edited) {
  model::Task copy = edited;
  copy.uuid = std::nullopt;
  copy.content = cloned(edited.content);
  copy.seq = seqPlus(edited.seq, 1);
  copy.done = false;
  copy.completedAt = std::nullopt;
  copy.updatedAt = std::nullopt;
  return copy;
}

model::PTask pTaskForCopy(const model::PTask& edited) {
  model::PTask copy = edited;
  copy.uuid = std::nullopt;
  copy.content = cloned(edited.content);
  copy.seq = seqPlus(edited.seq, 1);
  return copy;
}

model::PlanCatg categoryForCopy(const model::PlanCatg& loaded) {
  model::PlanCatg copy = loaded;
  copy.uuid = model::UuidBytes::zero();
  return copy;
}

model::ProgressDebtModel progressForCopy(const model::ProgressDebtModel& edited) {
  model::ProgressDebtModel copy = edited;
  copy.uuid = std::nullopt;
  return copy;
}

model::Plan toPlan(const PlanEditorState& state) {
  model::Plan plan = state.plan;
  plan.model = state.model;
  plan.link = model::LinkModel{.parentId = state.parentId, .progressId = state.progressId};
  if (!state.parentId) {
    plan.category = categoryUuid(state.selectedCategory);
  }
  return plan;
}

bool categoryChanged(const PlanEditorState& state) {
  return categoryUuid(state.selectedCategory) != state.plan.category;
}

}  // namespace qm::engine
