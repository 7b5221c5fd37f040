/*
 * Turns provider bodies that return a future or a stream into value nodes whose state is an
 * AsyncValue<T>. The make functions pack the type-erased body, its compute function, the equality
 * and the loading and failure builders into a recipe for the node. On each build the compute
 * function runs the body, takes a ticket from the node and settles that ticket with every result;
 * a body that throws becomes an error state instead.
 */
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "model/future.h"
#include "model/stream.h"
#include "state/asyncvalue.h"
#include "state/detail/boxed.h"
#include "state/detail/node.h"
#include "state/ref.h"

namespace qm::state::detail {

template <class T>
Boxed asyncLoading(const void* current) {
  return box(current ? static_cast<const AsyncValue<T>*>(current)->asLoading()
                     : AsyncValue<T>::loading());
}

// A null `current` starts from an empty loading value, so the error then has no previous value.
// With data 5 before, the result is an error that still holds 5.
template <class T>
Boxed asyncFailed(const void* current, std::exception_ptr error) {
  return box(current ? static_cast<const AsyncValue<T>*>(current)->withError(std::move(error))
                     : AsyncValue<T>::loading().withError(std::move(error)));
}

template <class T>
inline constexpr AsyncStates asyncStatesOf{&asyncLoading<T>, &asyncFailed<T>};

// Loading (keeping the value there was) until the future completes, then its data or error.
template <class T>
void trackFuture(ValueNode& node, const model::Future<T>& future) {
  const AsyncTicket ticket = node.startAsync();
  future.onComplete([ticket](const T& value) { ticket.settle(box(AsyncValue<T>::data(value))); },
                    ticket.onError());
}

// The cast is unchecked: `body` must be exactly the std::function type that makeFutureNode erased.
template <class T>
void computeFuture(ValueNode& node, const void* body) {
  model::Future<T> future;
  try {
    future = (*static_cast<const std::function<model::Future<T>(Ref&)>*>(body))(node.ref());
  } catch (...) {
    // Returns here because `future` is still the default one, which must not be tracked.
    node.commitAsyncError(std::current_exception());
    return;
  }
  trackFuture(node, future);
}

template <class T>
std::shared_ptr<NodeBase> makeFutureNode(ContainerCore& core, const NodeInfo& info,
                                         std::function<model::Future<T>(Ref&)> body) {
  return makeValueNode(core, info,
                       NodeRecipe{.compute = &computeFuture<T>,
                                  .body = erase(std::move(body)),
                                  .equal = equalityOf<AsyncValue<T>>(),
                                  .async = &asyncStatesOf<T>});
}

// Follows the stream the body returns: loading until the first event, then the latest value or
// error. A rebuild drops the old subscription, so nothing from the old stream arrives after it.
template <class T>
void computeStream(ValueNode& node, const void* body) {
  // Cancelled before the body runs, so the old stream stays silent even when the body throws.
  node.cancelSubscription();
  try {
    model::Stream<T> stream =
        (*static_cast<const std::function<model::Stream<T>(Ref&)>*>(body))(node.ref());
    const AsyncTicket ticket = node.startAsync();
    node.holdSubscription(stream.subscribe(
        [ticket](const T& value) { ticket.settle(box(AsyncValue<T>::data(value))); },
        ticket.onError()));
  } catch (...) {
    // Also reached when subscribing throws, not just the body.
    node.commitAsyncError(std::current_exception());
  }
}

template <class T>
std::shared_ptr<NodeBase> makeStreamNode(ContainerCore& core, const NodeInfo& info,
                                         std::function<model::Stream<T>(Ref&)> body) {
  return makeValueNode(core, info,
                       NodeRecipe{.compute = &computeStream<T>,
                                  .body = erase(std::move(body)),
                                  .equal = equalityOf<AsyncValue<T>>(),
                                  .async = &asyncStatesOf<T>});
}

}  // namespace qm::state::detail
