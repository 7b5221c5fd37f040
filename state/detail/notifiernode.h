#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "model/errors.h"
#include "state/detail/asyncnode.h"
#include "state/detail/node.h"
#include "state/detail/notifierhost.h"

namespace qm::state::detail {

// The state of a notifier provider: the notifier object, made once, and the state its build and
// methods give.
template <class N>
class NotifierNode final : public Node<typename N::State>, public N::HostType {
 public:
  using State = typename N::State;
  using Factory = std::function<std::unique_ptr<N>()>;

  NotifierNode(ContainerCore& core, NodeInfo info, Factory factory)
      : Node<State>(core, std::move(info)), m_factory(std::move(factory)) {
    this->m_alwaysNotify = true;
  }

  N* notifier() const { return m_notifier.get(); }

  State hostState() override {
    if (this->isComputing()) {
      // Inside build the previous state, if any, is what there is.
      if (this->current()) {
        return *this->current();
      }
      throw model::StateError("The state of " + this->name() +
                              " is read before its build finished");
    }
    this->core().operation([&] { this->core().ensureFresh(*this); });
    return this->get();
  }

  void hostSetState(State state) override {
    requireNotBuilding();
    this->bumpGeneration();
    this->commitValue(std::move(state));
  }

  // Only an asynchronous notifier's host has this (and only there is it instantiated).
  void hostSetFuture(model::Future<typename N::Value> future) {
    requireNotBuilding();
    this->bumpGeneration();
    trackFuture(*this, future);
  }

  Ref& hostRef() override { return this->ref(); }

 protected:
  void compute() override {
    if (!m_notifier) {
      try {
        m_notifier = m_factory();
        if (!m_notifier) {
          throw model::StateError("No notifier was made for " + this->name());
        }
      } catch (...) {
        this->commitError(std::current_exception());
        return;
      }
      m_notifier->m_host = this;
    }
    if constexpr (N::isAsynchronous) {
      model::Future<typename N::Value> future;
      try {
        future = m_notifier->build(this->ref());
      } catch (...) {
        this->commitValue(currentOrLoading(*this).withError(std::current_exception()));
        return;
      }
      trackFuture(*this, future);
    } else {
      try {
        this->commitValue(m_notifier->build(this->ref()));
      } catch (...) {
        this->commitError(std::current_exception());
      }
    }
  }

 private:
  void requireNotBuilding() const {
    if (this->core().isBuilding()) {
      throw model::StateError("Providers cannot be changed while a provider is being built: " +
                              this->name());
    }
  }

  Factory m_factory;
  std::unique_ptr<N> m_notifier;
};

// The notifier object of a notifier provider, building the state first.
template <class P>
auto& notifierOf(ContainerCore& core, const P& provider) {
  using N = typename P::Kind::NotifierType;
  N* notifier = core.operation([&] {
    auto node = freshNode(core, provider);
    core.releaseIfUnused(*node);
    auto* owner = dynamic_cast<NotifierNode<N>*>(node.get());
    if (!owner) {
      throw model::StateError(provider.name() + " has no notifier");
    }
    if (!owner->notifier()) {
      node->get();  // rethrows why the notifier could not be made
    }
    return owner->notifier();
  });
  return *notifier;
}

}  // namespace qm::state::detail

namespace qm::state {

template <class K>
typename K::NotifierType& Ref::notifier(const BasicProvider<K>& provider) {
  return detail::notifierOf(*m_core, provider);
}

}  // namespace qm::state
