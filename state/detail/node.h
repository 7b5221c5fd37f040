#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

#include "model/subscription.h"
#include "state/detail/boxed.h"
#include "state/detail/nodebase.h"
#include "state/detail/providerkey.h"
#include "state/override.h"

namespace qm::state::detail {

class ValueNode;

// The loading and error states of an asynchronous value (an AsyncValue<T>), made from the
// current one (null when there is none yet) so that they keep its value as the previous one.
struct AsyncStates {
  Boxed (*loading)(const void* current);
  Boxed (*failed)(const void* current, std::exception_ptr error);
};

// What one kind of provider makes of the shared node: how a build runs and what its value type
// needs. The typed makers (plainnode.h, asyncnode.h, notifiernode.h) fill it in.
struct NodeRecipe {
  // Runs the body and commits its outcome; what it throws is committed as the error.
  void (*compute)(ValueNode& node, const void* body) = nullptr;
  // What compute runs: the provider's body (or its fixed value).
  Erased body{nullptr, nullptr};
  EqualFunction equal = nullptr;
  // For states that hold an AsyncValue: how loading and failures look.
  const AsyncStates* async = nullptr;
  // For notifier states: the notifier's type; every replacement of their state notifies.
  const std::type_info* notifierType = nullptr;
};

// Where the result of an asynchronous build goes: to the node it was started for, unless that
// node was rebuilt, replaced or disposed since (its generation moved on), when it is dropped.
class AsyncTicket {
 public:
  AsyncTicket(std::weak_ptr<NodeBase> node, std::uint64_t generation)
      : m_node(std::move(node)), m_generation(generation) {}

  // The new data (a boxed AsyncValue).
  void settle(const Boxed& value) const;
  // A failure: the current value with this error.
  void fail(const std::exception_ptr& error) const;
  // fail, as a callback.
  std::function<void(std::exception_ptr)> onError() const;

 private:
  // The node, while the result still belongs to it.
  std::shared_ptr<ValueNode> live() const;

  std::weak_ptr<NodeBase> m_node;
  std::uint64_t m_generation;
};

// A provider state: its value (or the exception its body threw), its listeners, and what its
// kind keeps beside them (a stream subscription, a notifier object). One class for every value
// type; the value is boxed.
class ValueNode final : public NodeBase {
 public:
  using ValueListener = BoxedListener;
  using ErrorListener = std::function<void(std::exception_ptr)>;
  using NotifierObject = std::unique_ptr<void, void (*)(void*)>;

  ValueNode(ContainerCore& core, NodeInfo info, NodeRecipe recipe);
  ~ValueNode() override;

  // The value; rethrows what the body threw, StateError when there is none yet.
  const Boxed& value() const;
  // The value, or null.
  const Boxed& current() const { return m_value; }

  // Replaces the value. A value equal to the old one changes nothing, unless the state is one
  // whose every replacement counts (a notifier's).
  void commitValue(Boxed value);
  void commitError(std::exception_ptr error);
  // For an asynchronous state: the current value with this error.
  void commitAsyncError(const std::exception_ptr& error);
  // For an asynchronous state: loading (keeping the current value), and where the result goes.
  AsyncTicket startAsync();
  void holdSubscription(model::Subscription subscription);
  void cancelSubscription();

  model::Subscription addListener(ValueListener onValue, ErrorListener onError);
  bool hasListeners() const override { return !m_listeners.empty(); }

  // Notifier states: the notifier's type (null for other states) and the object, once made.
  const std::type_info* notifierType() const { return m_recipe.notifierType; }
  void* notifier() const { return m_notifier.get(); }
  void setNotifier(NotifierObject notifier);

  // What the notifier object sees. The state, built first if needed (inside its own build the
  // previous state); replacing it throws StateError while any provider is being built.
  Boxed hostState();
  void hostSetState(Boxed state);
  // Before a notifier replaces its state by other means: the same check, and results of older
  // builds are dropped.
  void beginHostChange();

 protected:
  void compute() override;
  void release() override;
  void notifyListeners() override;

 private:
  struct Listener {
    ValueListener onValue;
    ErrorListener onError;
    std::uint64_t seen;
    bool active;
  };

  NodeRecipe m_recipe;
  Boxed m_value;
  std::exception_ptr m_error;
  std::map<std::uint64_t, std::shared_ptr<Listener>> m_listeners;
  std::uint64_t m_lastListenerId = 0;
  model::Subscription m_subscription;
  // Last, so that the notifier goes first, while the rest of its state is still there.
  NotifierObject m_notifier{nullptr, nullptr};
};

std::shared_ptr<NodeBase> makeValueNode(ContainerCore& core, const NodeInfo& info,
                                        NodeRecipe recipe);

// An override that gives the provider this value from the start.
Override fixedValueOverride(ProviderKey key, Boxed value, EqualFunction equal);

}  // namespace qm::state::detail
