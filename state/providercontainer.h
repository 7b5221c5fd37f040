#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "model/scheduler.h"
#include "model/subscription.h"
#include "state/detail/boxed.h"
#include "state/detail/containercore.h"
#include "state/detail/notifiernode.h"
#include "state/override.h"
#include "state/provider.h"
#include "state/providerfamily.h"

namespace qm::state {

// Holds the state of every provider used through it. The application makes one at start-up
// (with the overrides that replace the providers only start-up can make); tests make a fresh one
// per case, with fakes as overrides.
//
// Derived providers are rebuilt lazily: a read always gives an up-to-date value, and what is
// listened to is rebuilt on the scheduler turn after a change (a burst of changes coalesces into
// one rebuild). Listeners are called when a value changes, after the operation that changed it
// has finished; a notifier's setState calls them before it returns.
class ProviderContainer {
 public:
  explicit ProviderContainer(model::Scheduler& scheduler, std::vector<Override> overrides = {})
      : m_core(std::make_shared<detail::ContainerCore>(scheduler, std::move(overrides))) {}
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The current value (for future and stream providers an AsyncValue), building it if needed;
  // rethrows what a plain or notifier provider's body threw. Makes no dependency.
  template <class P>
  typename P::Value read(const P& provider) {
    return detail::unboxed<typename P::Value>(
        m_core->read(provider.key(), detail::makerOf(provider)));
  }

  // Calls onValue with the new value whenever it changes (onError with what the body threw,
  // for plain and notifier providers) until the handle is cancelled or destroyed. It is not
  // called with the current value: read that after listening.
  template <class P>
  model::Subscription listen(const P& provider,
                             std::function<void(const typename P::Value&)> onValue,
                             std::function<void(std::exception_ptr)> onError = {}) {
    return m_core->listen(provider.key(), detail::makerOf(provider),
                          detail::boxedListener(std::move(onValue)), std::move(onError));
  }

  // The notifier object of a notifier provider, for calling its methods. It lives as long as the
  // provider's state: an auto-dispose provider's notifier goes with its last listener.
  template <class K>
  typename K::NotifierType& notifier(const BasicProvider<K>& provider) {
    return detail::notifierOf(*m_core, provider);
  }

  // Drops a state (given a family: every member's); it is built again when next needed, and on
  // the next turn if something listens to it.
  template <class P>
  void invalidate(const P& provider) {
    provider.invalidateIn(*m_core);
  }
  // Invalidates and reads at once.
  template <class P>
  typename P::Value refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  // Whether the provider has a state in this container now.
  template <class K>
  bool exists(const BasicProvider<K>& provider) const {
    return m_core->find(provider.key()) != nullptr;
  }

  model::Scheduler& scheduler() const { return m_core->scheduler(); }

 private:
  std::shared_ptr<detail::ContainerCore> m_core;
};

}  // namespace qm::state
