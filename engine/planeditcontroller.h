#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editcontroller.h"
#include "engine/planeditorstate.h"
#include "model/linkmodel.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/planmodel.h"
#include "model/stylemodel.h"
#include "model/uuidbytes.h"

namespace qm::engine {

// The draft of the plan edit page: the edited model, beside the plan as the page received it,
// the chosen category and the parent and progress links being edited. The change test compares
// against the received plan, not only against the model as loaded.
class PlanEditController final : public DraftController<model::PlanModel, EntityEditController> {
 public:
  // The links start as the plan's own.
  PlanEditController(model::Plan plan, std::optional<model::PlanCatg> selectedCategory);
  explicit PlanEditController(const PlanEditorState& state);

  const model::Plan& plan() const { return m_plan; }
  const std::optional<model::PlanCatg>& selectedCategory() const { return m_selectedCategory; }
  const std::optional<model::UuidBytes>& parentId() const { return m_parentId; }
  const std::optional<model::UuidBytes>& progressId() const { return m_progressId; }
  // Everything the plan operations need to store the edit or copy it.
  PlanEditorState state() const;

  // Nothing for an equal category.
  void setSelectedCategory(std::optional<model::PlanCatg> category);
  // Both links from the link, both none without one; notifies even when nothing changed.
  void setLink(const std::optional<model::LinkModel>& link);
  const std::optional<model::StyleModel>& style() const { return value().style; }
  void setStyle(std::optional<model::StyleModel> style);

  // In this order: the model differs from the received plan's, the selected category from the
  // plan's category, the parent link, the progress link.
  bool hasChanges() const override;
  std::vector<std::string> validate() const override { return value().validate(); }
  model::DraftType draftType() const override { return model::DraftType::plan; }
  // The received plan's flag: a draft cannot move a plan in or out of the trash.
  bool isDeleted() const override { return m_plan.deleted; }
  bool canCopy() const override { return true; }
  // The clone of the received plan (not of the draft) in the selected category; after markSaved
  // that is the plan as stored.
  std::unique_ptr<PlanEditController> forCopy() const;
  std::unique_ptr<EntityEditController> copyController() const override { return forCopy(); }
  // The edited plan, as it was stored, takes the place of the received one.
  void markSaved() override;

 private:
  model::Plan m_plan;
  std::optional<model::PlanCatg> m_selectedCategory;
  std::optional<model::UuidBytes> m_parentId;
  std::optional<model::UuidBytes> m_progressId;
};

}  // namespace qm::engine
