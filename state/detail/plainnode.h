#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "state/detail/boxed.h"
#include "state/detail/node.h"
#include "state/ref.h"

namespace qm::state::detail {

template <class T>
void computePlain(ValueNode& node, const void* body) {
  node.commitValue(box<T>((*static_cast<const std::function<T(Ref&)>*>(body))(node.ref())));
}

// A value computed by a body; what the body throws is kept and rethrown to readers.
template <class T>
std::shared_ptr<NodeBase> makePlainNode(ContainerCore& core, const NodeInfo& info,
                                        std::function<T(Ref&)> body) {
  return makeValueNode(
      core, info,
      NodeRecipe{
          .compute = &computePlain<T>, .body = erase(std::move(body)), .equal = equalityOf<T>()});
}

}  // namespace qm::state::detail
