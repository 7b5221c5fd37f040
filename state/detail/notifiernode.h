/*
 * Builds provider states that are driven by a notifier object. makeNotifierNode fills a recipe
 * whose compute step, computeNotifier, makes the object when the node has none, attaches it and
 * hands it over to the node, then runs its build; later rounds reuse the object and only run build
 * again. Callers reach the object through notifierOf, which asks the container core for it.
 */
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "model/errors.h"
#include "state/detail/asyncnode.h"
#include "state/detail/boxed.h"
#include "state/detail/containercore.h"
#include "state/detail/node.h"
#include "state/ref.h"

namespace qm::state {
template <class S>
class Notifier;
template <class S>
class AsyncNotifier;
}  // namespace qm::state

namespace qm::state::detail {

// Ties a notifier object to the state that owns it.
struct NotifierAccess {
  // S is deduced from the notifier's base class. The pointer set here does not own the node; the
  // node owns the notifier.
  template <class S>
  static void attach(Notifier<S>& notifier, ValueNode& host) {
    notifier.m_host = &host;
  }
  template <class S>
  static void attach(AsyncNotifier<S>& notifier, ValueNode& host) {
    notifier.m_host = &host;
  }
};

template <class N>
void computeNotifier(ValueNode& node, const void* factory) {
  if (!node.notifier()) {
    std::unique_ptr<N> made;
    try {
      made = (*static_cast<const std::function<std::unique_ptr<N>()>*>(factory))();
      if (!made) {
        throw model::StateError("No notifier was made for " + node.name());
      }
    } catch (...) {
      // No notifier has been stored at this point, so the next build calls the factory again.
      node.commitError(std::current_exception());
      return;
    }
    // Attached before build runs, because state() and ref() throw StateError on a notifier without
    // a host.
    NotifierAccess::attach(*made, node);
    node.setNotifier(ValueNode::NotifierObject(made.release(), &deleteErased<N>));
  }
  N& notifier = *static_cast<N*>(node.notifier());
  if constexpr (N::isAsynchronous) {
    model::Future<typename N::Value> future;
    try {
      future = notifier.build(node.ref());
    } catch (...) {
      // Unlike a factory failure, this one is committed as a value: readers get an AsyncValue with
      // the error, not a rethrown exception.
      node.commitAsyncError(std::current_exception());
      return;
    }
    trackFuture(node, future);
  } else {
    try {
      node.commitValue(box<typename N::State>(notifier.build(node.ref())));
    } catch (...) {
      node.commitError(std::current_exception());
    }
  }
}

// The state of a notifier provider: the notifier object, made once, and the state its build and
// methods give.
template <class N>
std::shared_ptr<NodeBase> makeNotifierNode(ContainerCore& core, const NodeInfo& info,
                                           std::function<std::unique_ptr<N>()> factory) {
  // No equality function is needed, since notifierType alone makes commitValue report each
  // replacement.
  NodeRecipe recipe{.compute = &computeNotifier<N>,
                    .body = erase(std::move(factory)),
                    .notifierType = &typeid(N)};
  if constexpr (N::isAsynchronous) {
    recipe.async = &asyncStatesOf<typename N::Value>;
  }
  return makeValueNode(core, info, std::move(recipe));
}

// The notifier object of a notifier provider, building the state first.
template <class P>
auto& notifierOf(ContainerCore& core, const P& provider) {
  using N = typename P::Kind::NotifierType;
  // The type goes along with the key because the cast itself checks nothing at run time.
  return *static_cast<N*>(core.notifier(provider.key(), makerOf(provider), typeid(N)));
}

}  // namespace qm::state::detail

namespace qm::state {

template <class K>
typename K::NotifierType& Ref::notifier(const BasicProvider<K>& provider) {
  return detail::notifierOf(*m_core, provider);
}

}  // namespace qm::state
