#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/editcontroller.h"
#include "model/plancatg.h"

namespace qm::engine {

// The draft of the category editor. A category offers no copy: its editor's copy action does
// nothing, so the frame shows no Copy button.
class CategoryEditController final : public DraftController<model::PlanCatg, EntityEditController> {
 public:
  explicit CategoryEditController(model::PlanCatg loaded) : DraftController(std::move(loaded)) {}

  const std::string& name() const { return value().name; }
  const std::string& description() const { return value().desc; }
  std::int64_t sequence() const { return value().seq; }

  bool hasChanges() const override { return draftDiffers(); }
  std::vector<std::string> validate() const override { return {}; }
  model::DraftType draftType() const override { return model::DraftType::category; }
  bool isDeleted() const override { return value().deleted; }
  bool canCopy() const override { return false; }
  // The category as loaded (not as edited) with the zero uuid.
  std::unique_ptr<CategoryEditController> forCopy() const;
  std::unique_ptr<EntityEditController> copyController() const override { return forCopy(); }
  void markSaved() override { acceptDraft(); }
};

}  // namespace qm::engine
