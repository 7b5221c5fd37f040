#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editcontroller.h"
#include "engine/taskitemdraft.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/uuidbytes.h"

namespace qm::engine {

// The draft of the potential-task editor, with the plan the potential task comes from. The
// frame offers no Copy: a potential task's draft cannot be stored as a copy.
class PTaskEditController final : public DraftController<model::PTask, EntityEditController> {
 public:
  PTaskEditController(model::PTask loaded, model::Plan plan)
      : DraftController(std::move(loaded)), m_plan(std::move(plan)) {}

  const model::Plan& plan() const { return m_plan; }
  const std::string& content() const { return value().content; }
  const std::optional<model::DateTime>& startTime() const { return value().startTime; }
  // None also when the draft has no link at all.
  std::optional<model::UuidBytes> parentId() const;

  PTaskDraft draft() const { return PTaskDraft{.loaded = initial(), .edited = value()}; }

  bool hasChanges() const override { return draftDiffers(); }
  std::vector<std::string> validate() const override { return {}; }
  model::DraftType draftType() const override { return model::DraftType::ptask; }
  bool isDeleted() const override { return value().deleted; }
  bool canCopy() const override { return false; }
  // The edited potential task without uuid, "Clone - " before its content and seq + 1; the plan
  // is carried over.
  std::unique_ptr<PTaskEditController> forCopy() const;
  std::unique_ptr<EntityEditController> copyController() const override { return forCopy(); }
  void markSaved() override { acceptDraft(); }

 private:
  model::Plan m_plan;
};

}  // namespace qm::engine
