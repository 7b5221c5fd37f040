/*
 * A copy starts from the current draft and becomes a separate controller.
 */
#include "engine/progresseditcontroller.h"

#include "engine/planoperations.h"

namespace qm::engine {

std::unique_ptr<ProgressEditController> ProgressEditController::forCopy() const {
  return std::make_unique<ProgressEditController>(progressForCopy(value()));
}

}  // namespace qm::engine
