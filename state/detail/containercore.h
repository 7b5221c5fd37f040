#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "model/scheduler.h"
#include "model/subscription.h"
#include "state/detail/boxed.h"
#include "state/detail/nodebase.h"
#include "state/detail/providerkey.h"
#include "state/override.h"

namespace qm::state::detail {

class ValueNode;

// How the container makes the state of a provider that has none yet: the provider handle and
// the one function per handle type that asks it. The container keeps neither past the call.
struct NodeMaker {
  const void* provider;
  std::shared_ptr<NodeBase> (*make)(ContainerCore& core, const void* provider);
};

template <class P>
NodeMaker makerOf(const P& provider) {
  return NodeMaker{&provider, [](ContainerCore& core, const void* handle) {
                     return static_cast<const P*>(handle)->createNode(core);
                   }};
}

// The container's state: every live provider state keyed by provider (and argument), the
// dependency graph between them, and the work posted to the scheduler (rebuilding what is
// listened to after a change, disposing what nobody uses).
//
// Listeners are never called in the middle of a build: changes queue their nodes and the queue is
// drained when the outermost container operation ends, so a listener may freely read and set
// providers.
class ContainerCore : public std::enable_shared_from_this<ContainerCore> {
 public:
  ContainerCore(model::Scheduler& scheduler, std::vector<Override> overrides);
  ~ContainerCore();
  ContainerCore(const ContainerCore&) = delete;
  ContainerCore& operator=(const ContainerCore&) = delete;

  model::Scheduler& scheduler() const { return m_scheduler; }

  // The live state of a key, or null.
  std::shared_ptr<NodeBase> find(const ProviderKey& key) const;
  // The live state of a key, made when there is none.
  std::shared_ptr<NodeBase> obtain(const ProviderKey& key, const NodeMaker& maker);
  // The override of this exact key, else (for a family member) of its whole family, or null.
  const Override* findOverride(const ProviderKey& key) const;

  // Brings a node up to date, building it if needed. Throws ProviderCycleError when the node is
  // itself being brought up to date further up the stack.
  void ensureFresh(NodeBase& node);
  void addDependency(NodeBase& dependent, NodeBase& dependency);
  // A node's value was replaced: dependents are marked and listeners queued.
  void valueChanged(NodeBase& node);
  void invalidate(NodeBase& node);
  // The state of the key, if there is one, as one operation.
  void invalidateKey(const ProviderKey& key);
  // Every member's state, as one operation.
  void invalidateFamily(const std::shared_ptr<const void>& identity);

  // What the typed handles of ProviderContainer and Ref come down to; values are boxed.
  // The up-to-date value, without a dependency; rethrows what the body threw.
  Boxed read(const ProviderKey& key, const NodeMaker& maker);
  // The same, making `dependent` (which is being built) depend on it.
  Boxed watch(NodeBase& dependent, const ProviderKey& key, const NodeMaker& maker);
  model::Subscription listen(const ProviderKey& key, const NodeMaker& maker, BoxedListener onValue,
                             std::function<void(std::exception_ptr)> onError);
  // The notifier object of a notifier provider whose notifier has this type, building its state
  // first; StateError for another provider, and what the factory threw when it made none.
  void* notifier(const ProviderKey& key, const NodeMaker& maker, const std::type_info& type);
  // Called when a node may have lost its last user; auto-dispose nodes are checked a turn later.
  void releaseIfUnused(NodeBase& node);
  // True while any provider body runs; providers may not be changed then.
  bool isBuilding() const { return m_buildDepth > 0; }

  // Runs f as one container operation; when the outermost one ends, queued listeners are called.
  // A listener that throws does not stop the others; the first such exception is rethrown.
  template <class F>
  std::invoke_result_t<F&> operation(F&& f) {
    ++m_depth;
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      try {
        f();
      } catch (...) {
        leaveAfterFailure();
        throw;
      }
      leave();
    } else {
      auto result = [&] {
        try {
          return f();
        } catch (...) {
          leaveAfterFailure();
          throw;
        }
      }();
      leave();
      return result;
    }
  }

 private:
  // The typed state of a key, up to date.
  std::shared_ptr<ValueNode> fresh(const ProviderKey& key, const NodeMaker& maker);
  void leave();
  void leaveAfterFailure() noexcept;
  void drain();
  void recompute(NodeBase& node);
  void markDependents(NodeBase& node);
  void markCheck(NodeBase& node);
  void queueNotification(NodeBase& node);
  void scheduleFlush();
  void flush();
  void scheduleDisposeCheck();
  void runDisposeChecks();
  void dispose(NodeBase& node);
  static void runDisposers(NodeBase& node) noexcept;
  static bool isUnused(const NodeBase& node);

  model::Scheduler& m_scheduler;
  std::unordered_map<ProviderKey, Override, ProviderKeyHash> m_overrides;
  std::unordered_map<ProviderKey, std::shared_ptr<NodeBase>, ProviderKeyHash> m_nodes;
  // Nodes in the order they were made, for an orderly teardown.
  std::vector<std::weak_ptr<NodeBase>> m_creationOrder;
  std::vector<NodeBase*> m_stack;
  std::deque<std::weak_ptr<NodeBase>> m_notifyQueue;
  std::vector<std::weak_ptr<NodeBase>> m_disposeCandidates;
  model::Scheduler::TaskId m_flushTask = 0;
  model::Scheduler::TaskId m_disposeTask = 0;
  bool m_flushPosted = false;
  bool m_disposePosted = false;
  int m_depth = 0;
  int m_buildDepth = 0;
  bool m_draining = false;
  bool m_tearingDown = false;
};

}  // namespace qm::state::detail

namespace qm::state {

template <class P>
typename P::Value Ref::watch(const P& provider) {
  return detail::unboxed<typename P::Value>(
      m_core->watch(*m_node, provider.key(), detail::makerOf(provider)));
}

template <class P>
typename P::Value Ref::read(const P& provider) {
  return detail::unboxed<typename P::Value>(
      m_core->read(provider.key(), detail::makerOf(provider)));
}

template <class P>
void Ref::invalidate(const P& provider) {
  provider.invalidateIn(*m_core);
}

}  // namespace qm::state
