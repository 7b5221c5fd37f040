/*
 * Reads the parent through the draft's optional link and starts a copy from the draft as edited,
 * not as loaded.
 */
#include "engine/ptaskeditcontroller.h"

#include "engine/planoperations.h"

namespace qm::engine {

std::optional<model::UuidBytes> PTaskEditController::parentId() const {
  if (!value().link) {
    return std::nullopt;
  }
  return value().link->parentId;
}

std::unique_ptr<PTaskEditController> PTaskEditController::forCopy() const {
  return std::make_unique<PTaskEditController>(pTaskForCopy(value()), m_plan);
}

}  // namespace qm::engine
