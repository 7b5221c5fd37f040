#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "model/subscription.h"
#include "state/detail/containercore.h"
#include "state/detail/nodebase.h"

namespace qm::state::detail {

// A provider state holding a value of type V, or the exception its body threw.
template <class V>
class Node : public NodeBase {
 public:
  using ValueCallback = std::function<void(const V&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  using NodeBase::NodeBase;

  // The value; rethrows what the body threw.
  V get() const {
    if (m_error) {
      std::rethrow_exception(m_error);
    }
    if (!m_value) {
      throw model::StateError("Provider has no value yet: " + name());
    }
    return *m_value;
  }
  const std::optional<V>& current() const { return m_value; }

  // Replaces the value. A value equal to the old one changes nothing, unless the state is one
  // whose every replacement counts (a notifier's).
  void commitValue(V value) {
    bool same = false;
    if constexpr (std::equality_comparable<V>) {
      same = !m_alwaysNotify && !m_error && m_value && *m_value == value;
    }
    m_value = std::move(value);
    m_error = nullptr;
    if (!same) {
      core().valueChanged(*this);
    }
  }
  void commitError(std::exception_ptr error) {
    m_error = std::move(error);
    core().valueChanged(*this);
  }

  model::Subscription addListener(ValueCallback onValue, ErrorCallback onError) {
    const std::uint64_t id = ++m_lastListenerId;
    m_listeners.emplace(id, std::make_shared<Listener>(Listener{
                                std::move(onValue), std::move(onError), changeCount(), true}));
    std::weak_ptr<NodeBase> weak = weak_from_this();
    return model::Subscription([weak, id] {
      auto self = std::static_pointer_cast<Node>(weak.lock());
      if (!self || self->isDisposed()) {
        return;
      }
      auto it = self->m_listeners.find(id);
      if (it == self->m_listeners.end()) {
        return;
      }
      it->second->active = false;
      self->m_listeners.erase(it);
      self->core().releaseIfUnused(*self);
    });
  }

  bool hasListeners() const override { return !m_listeners.empty(); }

 protected:
  // Set by states whose every replacement notifies.
  bool m_alwaysNotify = false;

  void notifyListeners() override {
    std::vector<std::shared_ptr<Listener>> listeners;
    for (const auto& [id, listener] : m_listeners) {
      listeners.push_back(listener);
    }
    for (const auto& listener : listeners) {
      // Each listener hears of every change once, with the value current when it is called.
      if (!listener->active || listener->seen >= changeCount() || isDisposed()) {
        continue;
      }
      listener->seen = changeCount();
      if (m_error) {
        if (listener->onError) {
          auto error = m_error;
          listener->onError(error);
        }
      } else if (m_value && listener->onValue) {
        V copy = *m_value;
        listener->onValue(copy);
      }
    }
  }

 private:
  struct Listener {
    ValueCallback onValue;
    ErrorCallback onError;
    std::uint64_t seen;
    bool active;
  };

  std::optional<V> m_value;
  std::exception_ptr m_error;
  std::map<std::uint64_t, std::shared_ptr<Listener>> m_listeners;
  std::uint64_t m_lastListenerId = 0;
};

// The typed state behind a provider handle, made (and overridden) on first use.
template <class P>
std::shared_ptr<Node<typename P::Value>> obtainNode(ContainerCore& core, const P& provider) {
  auto node = core.obtain(provider.key(), [&] { return provider.createNode(core); });
  return std::static_pointer_cast<Node<typename P::Value>>(node);
}

// An up-to-date typed state.
template <class P>
std::shared_ptr<Node<typename P::Value>> freshNode(ContainerCore& core, const P& provider) {
  auto node = obtainNode(core, provider);
  core.ensureFresh(*node);
  return node;
}

}  // namespace qm::state::detail

namespace qm::state {

template <class P>
typename P::Value Ref::watch(const P& provider) {
  if (!m_node->isComputing()) {
    throw model::StateError("watch is only allowed while a provider is being built: " +
                            m_node->name());
  }
  auto dependency = detail::freshNode(*m_core, provider);
  m_core->addDependency(*m_node, *dependency);
  return dependency->get();
}

template <class P>
typename P::Value Ref::read(const P& provider) {
  return m_core->operation([&] {
    auto node = detail::freshNode(*m_core, provider);
    m_core->releaseIfUnused(*node);
    return node->get();
  });
}

template <class P>
void Ref::invalidate(const P& provider) {
  m_core->operation([&] { provider.invalidateIn(*m_core); });
}

}  // namespace qm::state
