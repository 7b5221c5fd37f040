#pragma once

#include <functional>
#include <optional>

#include "model/enums.h"
#include "model/linkmodel.h"
#include "model/stylemodel.h"
#include "model/uuidbytes.h"

namespace qm::engine {
class ChangeNotifier;
class PlanEditController;
class PTaskEditController;
class TaskEditController;
}  // namespace qm::engine

namespace qm::pages {

// What the editor sections see of a plan, task or potential-task controller: its kind, its
// links and its style, read from the draft each time and changed only through the controller's
// own setters. The controller tells the sections of every change through its notifier.
struct EditorItem {
  engine::ChangeNotifier* notifier = nullptr;
  model::DraftType draftType = model::DraftType::task;
  std::function<std::optional<model::UuidBytes>()> parentId;
  std::function<std::optional<model::UuidBytes>()> progressId;
  // Both empty for an item without a style of its own (a potential task).
  std::function<std::optional<model::StyleModel>()> style;
  std::function<void(std::optional<model::StyleModel>)> setStyle;
  // Empty for an item whose links an editor cannot change (a potential task).
  std::function<void(const std::optional<model::LinkModel>&)> setLink;

  bool hasStyle() const { return style && setStyle; }
};

// The controller must outlive the sections made over it.
EditorItem editorItemOf(engine::PlanEditController& controller);
EditorItem editorItemOf(engine::TaskEditController& controller);
EditorItem editorItemOf(engine::PTaskEditController& controller);

}  // namespace qm::pages
