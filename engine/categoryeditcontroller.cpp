#include "engine/categoryeditcontroller.h"

#include "engine/planoperations.h"

namespace qm::engine {

std::unique_ptr<CategoryEditController> CategoryEditController::forCopy() const {
  return std::make_unique<CategoryEditController>(categoryForCopy(initial()));
}

}  // namespace qm::engine
