#pragma once

#include "model/errors.h"
#include "model/future.h"
#include "state/asyncvalue.h"
#include "state/detail/asyncnode.h"
#include "state/detail/boxed.h"
#include "state/detail/node.h"
#include "state/ref.h"

namespace qm::state {

namespace detail {
struct NotifierAccess;
}

// A notifier whose state arrives asynchronously: `build` gives a future, and the state is an
// AsyncValue<S> (loading, keeping the previous value, until the future completes).
template <class S>
class AsyncNotifier {
 public:
  using Value = S;
  using State = AsyncValue<S>;
  static constexpr bool isAsynchronous = true;

  AsyncNotifier() = default;
  virtual ~AsyncNotifier() = default;
  AsyncNotifier(const AsyncNotifier&) = delete;
  AsyncNotifier& operator=(const AsyncNotifier&) = delete;

  virtual model::Future<S> build(Ref& ref) = 0;

  AsyncValue<S> state() const { return detail::unboxed<AsyncValue<S>>(host().hostState()); }

 protected:
  // Replaces the state; a future still running from build or setFuture is then dropped.
  void setState(AsyncValue<S> next) { host().hostSetState(detail::box(std::move(next))); }
  // Loading (keeping the current value) until the future completes, then its data or error,
  // unless a later setState or setFuture came first.
  void setFuture(model::Future<S> future) {
    detail::ValueNode& node = host();
    node.beginHostChange();
    detail::trackFuture(node, future);
  }
  Ref& ref() const { return host().ref(); }

 private:
  friend struct detail::NotifierAccess;

  detail::ValueNode& host() const {
    if (!m_host) {
      throw model::StateError("Notifier is not attached to a provider");
    }
    return *m_host;
  }

  detail::ValueNode* m_host = nullptr;
};

}  // namespace qm::state
