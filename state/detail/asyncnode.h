#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "model/future.h"
#include "model/stream.h"
#include "model/subscription.h"
#include "state/asyncvalue.h"
#include "state/detail/node.h"

namespace qm::state::detail {

template <class T>
AsyncValue<T> currentOrLoading(const Node<AsyncValue<T>>& node) {
  return node.current() ? *node.current() : AsyncValue<T>::loading();
}

// Applies an asynchronous result to a node, unless the node was rebuilt, replaced or disposed
// since the result was started (its generation moved on): a superseded result is dropped.
template <class T, class Make>
void settle(const std::weak_ptr<NodeBase>& weak, std::uint64_t generation, Make make) {
  auto locked = weak.lock();
  if (!locked || locked->isDisposed() || locked->generation() != generation) {
    return;
  }
  auto& node = static_cast<Node<AsyncValue<T>>&>(*locked);
  node.commitValue(make(currentOrLoading(node)));
}

// Loading (keeping the value there was) until the future completes, then its data or error.
template <class T>
void trackFuture(Node<AsyncValue<T>>& node, const model::Future<T>& future) {
  node.commitValue(currentOrLoading(node).asLoading());
  const auto generation = node.generation();
  std::weak_ptr<NodeBase> weak = node.weak_from_this();
  future.onComplete(
      [weak, generation](const T& value) {
        settle<T>(weak, generation,
                  [&](const AsyncValue<T>&) { return AsyncValue<T>::data(value); });
      },
      [weak, generation](std::exception_ptr error) {
        settle<T>(weak, generation,
                  [&](const AsyncValue<T>& current) { return current.withError(error); });
      });
}

template <class T>
class FutureNode final : public Node<AsyncValue<T>> {
 public:
  using Body = std::function<model::Future<T>(Ref&)>;

  FutureNode(ContainerCore& core, NodeInfo info, Body body)
      : Node<AsyncValue<T>>(core, std::move(info)), m_body(std::move(body)) {}

 protected:
  void compute() override {
    model::Future<T> future;
    try {
      future = m_body(this->ref());
    } catch (...) {
      this->commitValue(currentOrLoading(*this).withError(std::current_exception()));
      return;
    }
    trackFuture(*this, future);
  }

 private:
  Body m_body;
};

// Follows the stream the body returns: loading until the first event, then the latest value or
// error. A rebuild drops the old subscription, so nothing from the old stream arrives after it.
template <class T>
class StreamNode final : public Node<AsyncValue<T>> {
 public:
  using Body = std::function<model::Stream<T>(Ref&)>;

  StreamNode(ContainerCore& core, NodeInfo info, Body body)
      : Node<AsyncValue<T>>(core, std::move(info)), m_body(std::move(body)) {}

 protected:
  void compute() override {
    m_subscription.cancel();
    try {
      model::Stream<T> stream = m_body(this->ref());
      this->commitValue(currentOrLoading(*this).asLoading());
      const auto generation = this->generation();
      std::weak_ptr<NodeBase> weak = this->weak_from_this();
      m_subscription = stream.subscribe(
          [weak, generation](const T& value) {
            settle<T>(weak, generation,
                      [&](const AsyncValue<T>&) { return AsyncValue<T>::data(value); });
          },
          [weak, generation](std::exception_ptr error) {
            settle<T>(weak, generation,
                      [&](const AsyncValue<T>& current) { return current.withError(error); });
          });
    } catch (...) {
      this->commitValue(currentOrLoading(*this).withError(std::current_exception()));
    }
  }

  void release() override { m_subscription.cancel(); }

 private:
  Body m_body;
  model::Subscription m_subscription;
};

}  // namespace qm::state::detail
