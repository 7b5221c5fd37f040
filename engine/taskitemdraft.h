#pragma once

#include <variant>

#include "model/enums.h"
#include "model/ptask.h"
#include "model/task.h"

namespace qm::engine {

// What the task operations read of a task or potential-task editor: the value it was opened
// with and the edited value. The editors' change test compares the two by value, so changing a
// field and changing it back is no change.
template <class Model>
struct EditedValue {
  Model loaded{};
  Model edited{};

  bool hasChanges() const { return !(loaded == edited); }
  friend bool operator==(const EditedValue&, const EditedValue&) = default;
};

using TaskDraft = EditedValue<model::Task>;
using PTaskDraft = EditedValue<model::PTask>;

// The draft of either editor; its alternative is the editor's draft type.
using TaskItemDraft = std::variant<TaskDraft, PTaskDraft>;

inline model::DraftType draftTypeOf(const TaskItemDraft& draft) {
  return std::holds_alternative<PTaskDraft>(draft) ? model::DraftType::ptask
                                                   : model::DraftType::task;
}

}  // namespace qm::engine
