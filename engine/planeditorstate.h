#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "model/plan.h"
#include "model/plancatg.h"
#include "model/planmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::engine {

// What the plan editor holds of a plan besides the model as loaded: the plan it was opened with,
// the category chosen in the editor, the parent and progress links being edited, and the edited
// model.
struct PlanEditorState {
  model::Plan plan{};
  std::optional<model::PlanCatg> selectedCategory{};
  std::optional<model::UuidBytes> parentId{};
  std::optional<model::UuidBytes> progressId{};
  model::PlanModel model{};

  friend bool operator==(const PlanEditorState&, const PlanEditorState&) = default;
  std::string toString() const {
    return model::RecordText("PlanEditorState")
        .field("plan", plan)
        .field("selectedCategory", selectedCategory)
        .field("parentId", parentId)
        .field("progressId", progressId)
        .field("model", model)
        .finish();
  }
  friend std::ostream& operator<<(std::ostream& out, const PlanEditorState& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
