#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editcontroller.h"
#include "engine/taskitemdraft.h"
#include "model/linkmodel.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "model/uuidbytes.h"

namespace qm::engine {

// The draft of the real-task editor.
class TaskEditController final : public DraftController<model::Task, EntityEditController> {
 public:
  explicit TaskEditController(model::Task loaded) : DraftController(std::move(loaded)) {}

  const std::string& content() const { return value().content; }
  const std::optional<model::DateTime>& date() const { return value().date; }
  const std::optional<model::DateTime>& startTime() const { return value().startTime; }
  const std::vector<std::string>& tags() const { return value().tag; }
  bool done() const { return value().done; }

  const std::optional<model::StyleModel>& style() const { return value().style; }
  void setStyle(std::optional<model::StyleModel> style);
  const std::optional<model::UuidBytes>& parentId() const { return value().link.parentId; }
  // No link clears both ids.
  void setLink(const std::optional<model::LinkModel>& link);

  // Whether the edit moves the task's direct sub-tasks along: date, done or deleted changed.
  bool cascadeFieldsChanged() const;
  // What the task operations store.
  TaskDraft draft() const { return TaskDraft{.loaded = initial(), .edited = value()}; }

  bool hasChanges() const override { return draftDiffers(); }
  std::vector<std::string> validate() const override { return {}; }
  model::DraftType draftType() const override { return model::DraftType::task; }
  bool isDeleted() const override { return value().deleted; }
  bool canCopy() const override { return true; }
  // The copy of the edited task as the task operations insert it.
  std::unique_ptr<TaskEditController> forCopy() const;
  std::unique_ptr<EntityEditController> copyController() const override { return forCopy(); }
  void markSaved() override { acceptDraft(); }
};

}  // namespace qm::engine
