#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  // The description as the editor shows it. A list counts only when every item is a text (an
  // empty list counts); any other description is shown as the text "error behavior".
  bool isDescList() const;
  std::string singleDesc() const;
  // Whether the description is one text, the only form that typing into it changes.
  bool isSingleDesc() const;
  // The text as typed, while the description is one text; otherwise nothing changes.
  void setSingleDesc(std::string text);
  // The items of a list (one text each); ["error behavior"] when the description is no list.
  std::vector<std::string> descLines() const;
  // The lines joined with "\n" in list form, singleDesc otherwise.
  std::string descText() const;
  // A list of texts becomes one text of its lines, and its index goes: a text with an index
  // is refused by validation, and no item is left for it to point at. A text becomes the list
  // holding it. Any other description stays.
  void toggleDescMode();
  // The list of the text's lines, each trimmed, empty ones dropped; the index stays.
  void setDescFromLines(std::string_view text);
  // The draft setDescFromLines would make, for checking it first.
  model::PlanModel withDescFromLines(std::string_view text) const;

  // The plans below the received one at any depth, so that validation refuses one of them (or
  // the plan itself) as its parent: such a link would make the plans a ring.
  void setSubPlans(std::vector<model::UuidBytes> subPlans);

  // In this order: the model differs from the received plan's, the selected category from the
  // plan's category, the parent link, the progress link.
  bool hasChanges() const override;
  // The draft's messages, then the parent's: the plan itself or one of its sub-plans.
  std::vector<std::string> validate() const override;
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

  // What Save stores, and whether it moves the plan to another category (see planoperations).
  model::Plan toPlan() const;
  bool categoryChanged() const;

 private:
  model::Plan m_plan;
  std::optional<model::PlanCatg> m_selectedCategory;
  std::optional<model::UuidBytes> m_parentId;
  std::optional<model::UuidBytes> m_progressId;
  std::vector<model::UuidBytes> m_subPlans;
};

// What validation says of a plan that would be its own parent or the child of a plan below it.
inline constexpr std::string_view kParentCycleMessage =
    "parent must not be the plan itself or one of its sub-plans";

}  // namespace qm::engine
