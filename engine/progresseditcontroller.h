/*
 * Presents a progress account draft through the EntityEditController interface, with accessors
 * that read the fields of value(). Change tracking rests on DraftController: hasChanges asks
 * whether the draft differs, and markSaved accepts the draft, so it belongs after a successful
 * save.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editcontroller.h"
#include "model/progressdebtmodel.h"

namespace qm::engine {

// The draft of the progress account editor.
class ProgressEditController final
    : public DraftController<model::ProgressDebtModel, EntityEditController> {
 public:
  explicit ProgressEditController(model::ProgressDebtModel loaded)
      : DraftController(std::move(loaded)) {}

  const std::string& name() const { return value().name; }
  const std::string& description() const { return value().desc; }
  const std::optional<std::string>& unit() const { return value().unit; }
  model::ProgressDebtMode mode() const { return value().mode; }

  bool hasChanges() const override { return draftDiffers(); }
  // The empty list means no complaints, so even an account with an empty name passes.
  std::vector<std::string> validate() const override { return {}; }
  model::DraftType draftType() const override { return model::DraftType::progress; }
  bool isDeleted() const override { return value().deleted; }
  bool canCopy() const override { return true; }
  // The edited account without uuid.
  std::unique_ptr<ProgressEditController> forCopy() const;
  // A unique_ptr return type cannot be covariant, so forCopy keeps the concrete type and this
  // override converts it.
  std::unique_ptr<EntityEditController> copyController() const override { return forCopy(); }
  void markSaved() override { acceptDraft(); }
};

}  // namespace qm::engine
