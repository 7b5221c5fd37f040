/*
 * Keeps the boxed value or stored exception of one provider state, replaces it and calls its
 * listeners. A build enters through compute, whose recipe ends in one of the commit methods; these
 * store the outcome and report it to the container core. An asynchronous build takes a ticket from
 * startAsync, and its result comes back through the same commits only while the node's generation
 * still matches. Changes made by a notifier object pass beginHostChange first, which outdates such
 * tickets.
 */
#include "state/detail/node.h"

#include <utility>
#include <vector>

#include "model/errors.h"
#include "state/detail/containercore.h"

namespace qm::state::detail {

std::shared_ptr<ValueNode> AsyncTicket::live() const {
  auto locked = m_node.lock();
  // A ticket taken at generation 3 is dead once the node reaches 4, so the late result of an older
  // build cannot overwrite a newer state.
  if (!locked || locked->isDisposed() || locked->generation() != m_generation) {
    return nullptr;
  }
  return std::static_pointer_cast<ValueNode>(std::move(locked));
}

void AsyncTicket::settle(const Boxed& value) const {
  if (auto node = live()) {
    node->commitValue(value);
  }
}

void AsyncTicket::fail(const std::exception_ptr& error) const {
  if (auto node = live()) {
    node->commitAsyncError(error);
  }
}

std::function<void(std::exception_ptr)> AsyncTicket::onError() const {
  // The callback carries its own copy of the ticket, so it can outlive this one, and it holds the
  // node only weakly.
  return [ticket = *this](std::exception_ptr error) { ticket.fail(error); };
}

ValueNode::ValueNode(ContainerCore& core, NodeInfo info, NodeRecipe recipe)
    : NodeBase(core, std::move(info)), m_recipe(std::move(recipe)) {}

ValueNode::~ValueNode() = default;

const Boxed& ValueNode::value() const {
  // The error is checked first because commitError leaves the old value in m_value.
  if (m_error) {
    std::rethrow_exception(m_error);
  }
  if (!m_value) {
    throw model::StateError("Provider has no value yet: " + name());
  }
  return m_value;
}

void ValueNode::commitValue(Boxed value) {
  // Compared before the move overwrites the old value. With an equality function, 5 over 5 is
  // stored but not reported, while 5 after an error is reported, since readers got the exception
  // until then.
  const bool same = m_recipe.equal && !m_recipe.notifierType && !m_error && m_value &&
                    m_recipe.equal(m_value.get(), value.get());
  m_value = std::move(value);
  m_error = nullptr;
  if (!same) {
    core().valueChanged(*this);
  }
}

void ValueNode::commitError(std::exception_ptr error) {
  m_error = std::move(error);
  core().valueChanged(*this);
}

// Needs a recipe with async set. The failure is committed as an ordinary value, so value() returns
// it instead of throwing.
void ValueNode::commitAsyncError(const std::exception_ptr& error) {
  commitValue(m_recipe.async->failed(m_value.get(), error));
}

AsyncTicket ValueNode::startAsync() {
  commitValue(m_recipe.async->loading(m_value.get()));
  return AsyncTicket(weak_from_this(), generation());
}

void ValueNode::holdSubscription(model::Subscription subscription) {
  m_subscription = std::move(subscription);
}

void ValueNode::cancelSubscription() {
  m_subscription.cancel();
}

model::Subscription ValueNode::addListener(ValueListener onValue, ErrorListener onError) {
  const std::uint64_t id = ++m_lastListenerId;
  // Starting at the present change count means no call for the current value: a listener added at
  // count 4 first hears of 5.
  m_listeners.emplace(id, std::make_shared<Listener>(Listener{
                              std::move(onValue), std::move(onError), changeCount(), true}));
  std::weak_ptr<NodeBase> weak = weak_from_this();
  return model::Subscription([weak, id] {
    auto self = std::static_pointer_cast<ValueNode>(weak.lock());
    if (!self || self->isDisposed()) {
      return;
    }
    auto it = self->m_listeners.find(id);
    if (it == self->m_listeners.end()) {
      return;
    }
    // A running notifyListeners may still hold this listener in its copy, so the flag stops the
    // call. The erase comes before releaseIfUnused so that hasListeners no longer counts it.
    it->second->active = false;
    self->m_listeners.erase(it);
    self->core().releaseIfUnused(*self);
  });
}

void ValueNode::setNotifier(NotifierObject notifier) {
  m_notifier = std::move(notifier);
}

Boxed ValueNode::hostState() {
  if (isComputing()) {
    // Inside build the previous state, if any, is what there is.
    if (m_value) {
      return m_value;
    }
    throw model::StateError("The state of " + name() + " is read before its build finished");
  }
  core().operation([&] { core().ensureFresh(*this); });
  return value();
}

void ValueNode::hostSetState(Boxed state) {
  beginHostChange();
  commitValue(std::move(state));
}

void ValueNode::beginHostChange() {
  if (core().isBuilding()) {
    throw model::StateError("Providers cannot be changed while a provider is being built: " +
                            name());
  }
  bumpGeneration();
}

void ValueNode::compute() {
  try {
    m_recipe.compute(*this, m_recipe.body.get());
  } catch (...) {
    commitError(std::current_exception());
  }
}

void ValueNode::release() {
  m_subscription.cancel();
}

void ValueNode::notifyListeners() {
  // Callbacks may add or cancel listeners, so the calls walk a copy instead of the map.
  std::vector<std::shared_ptr<Listener>> listeners;
  listeners.reserve(m_listeners.size());
  for (const auto& [id, listener] : m_listeners) {
    listeners.push_back(listener);
  }
  for (const auto& listener : listeners) {
    // Each listener hears of every change once, with the value current when it is called.
    if (!listener->active || listener->seen >= changeCount() || isDisposed()) {
      continue;
    }
    // Marked before the call, so a nested round started by the callback does not repeat the same
    // change to this listener.
    listener->seen = changeCount();
    if (m_error) {
      if (listener->onError) {
        auto error = m_error;
        listener->onError(error);
      }
    } else if (m_value && listener->onValue.call) {
      // Held here: a listener that replaces the state does not pull its value from under it.
      const Boxed held = m_value;
      listener->onValue.call(listener->onValue.listener.get(), held.get());
    }
  }
}

std::shared_ptr<NodeBase> makeValueNode(ContainerCore& core, const NodeInfo& info,
                                        NodeRecipe recipe) {
  // Shared ownership is required here, because tickets and subscriptions rely on weak_from_this.
  return std::make_shared<ValueNode>(core, info, std::move(recipe));
}

namespace {

void commitFixed(ValueNode& node, const void* value) {
  // Copied, not moved, because the same body serves later rebuilds of the node.
  node.commitValue(*static_cast<const Boxed*>(value));
}

}  // namespace

Override fixedValueOverride(ProviderKey key, Boxed value, EqualFunction equal) {
  return Override(
      std::move(key), [value = std::move(value), equal](ContainerCore& core, const NodeInfo& info) {
        return makeValueNode(
            core, info, NodeRecipe{.compute = &commitFixed, .body = erase(value), .equal = equal});
      });
}

}  // namespace qm::state::detail
