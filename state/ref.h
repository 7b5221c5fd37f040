#pragma once

#include <functional>
#include <string>

#include "model/scheduler.h"

namespace qm::state {

namespace detail {
class ContainerCore;
class NodeBase;
}  // namespace detail

template <class K>
class BasicProvider;
template <class K, class Arg>
class BasicFamily;

// What a provider's body (and a notifier) sees of the container.
//
// `watch` reads another provider and makes this one depend on it: when that value changes, this
// provider is built again. Dependencies are collected anew on every build, so a provider that is
// no longer watched stops triggering rebuilds. `watch` is only allowed while the body runs;
// `read` takes the current value without a dependency and works at any time.
class Ref {
 public:
  Ref(detail::ContainerCore& core, detail::NodeBase& node) : m_core(&core), m_node(&node) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  template <class P>
  typename P::Value watch(const P& provider);
  template <class P>
  typename P::Value read(const P& provider);
  // The notifier object of a notifier provider, without a dependency.
  template <class K>
  typename K::NotifierType& notifier(const BasicProvider<K>& provider);

  // Drops the state of another provider (or, given a family, of all its members); it is built
  // again when next needed.
  template <class P>
  void invalidate(const P& provider);

  // Runs when this state goes: before the next build, and when the provider is disposed.
  void onDispose(std::function<void()> callback);

  model::Scheduler& scheduler() const;
  // The text form of the provider this body belongs to.
  const std::string& name() const;

 private:
  detail::ContainerCore* m_core;
  detail::NodeBase* m_node;
};

}  // namespace qm::state
