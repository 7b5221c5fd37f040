#include "engine/planeditcontroller.h"

#include <utility>

#include "engine/planoperations.h"

namespace qm::engine {
namespace {

std::optional<model::UuidBytes> uuidOf(const std::optional<model::PlanCatg>& category) {
  if (!category) {
    return std::nullopt;
  }
  return category->uuid;
}

}  // namespace

PlanEditController::PlanEditController(model::Plan plan,
                                       std::optional<model::PlanCatg> selectedCategory)
    : DraftController(plan.model),
      m_plan(std::move(plan)),
      m_selectedCategory(std::move(selectedCategory)),
      m_parentId(m_plan.link.parentId),
      m_progressId(m_plan.link.progressId) {}

PlanEditController::PlanEditController(const PlanEditorState& state)
    : DraftController(state.model),
      m_plan(state.plan),
      m_selectedCategory(state.selectedCategory),
      m_parentId(state.parentId),
      m_progressId(state.progressId) {}

PlanEditorState PlanEditController::state() const {
  return PlanEditorState{
      .plan = m_plan,
      .selectedCategory = m_selectedCategory,
      .parentId = m_parentId,
      .progressId = m_progressId,
      .model = value(),
  };
}

void PlanEditController::setSelectedCategory(std::optional<model::PlanCatg> category) {
  if (category == m_selectedCategory) {
    return;
  }
  m_selectedCategory = std::move(category);
  notifyListeners();
}

void PlanEditController::setLink(const std::optional<model::LinkModel>& link) {
  m_parentId = link ? link->parentId : std::nullopt;
  m_progressId = link ? link->progressId : std::nullopt;
  notifyListeners();
}

void PlanEditController::setStyle(std::optional<model::StyleModel> style) {
  model::PlanModel next = value();
  next.style = std::move(style);
  setValue(std::move(next));
}

bool PlanEditController::hasChanges() const {
  if (!(value() == m_plan.model)) {
    return true;
  }
  if (uuidOf(m_selectedCategory) != m_plan.category) {
    return true;
  }
  if (m_parentId != m_plan.link.parentId) {
    return true;
  }
  return m_progressId != m_plan.link.progressId;
}

std::unique_ptr<PlanEditController> PlanEditController::forCopy() const {
  return std::make_unique<PlanEditController>(planForCopy(state()));
}

void PlanEditController::markSaved() {
  const bool changed = hasChanges();
  m_plan = toPlan(state());
  rebaseInitial();
  if (changed) {
    notifyListeners();
  }
}

}  // namespace qm::engine
