/*
 * Passes disposers and name lookups to the provider's own node and scheduler requests to the core,
 * where both types are complete.
 */
#include "state/ref.h"

#include "state/detail/containercore.h"
#include "state/detail/nodebase.h"

namespace qm::state {

void Ref::onDispose(std::function<void()> callback) {
  m_node->addDisposer(std::move(callback));
}

model::Scheduler& Ref::scheduler() const {
  return m_core->scheduler();
}

const std::string& Ref::name() const {
  return m_node->name();
}

}  // namespace qm::state
