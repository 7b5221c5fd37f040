#pragma once

#include "model/errors.h"
#include "model/future.h"
#include "state/asyncvalue.h"
#include "state/detail/notifierhost.h"
#include "state/ref.h"

namespace qm::state {

namespace detail {
template <class N>
class NotifierNode;
}

// A notifier whose state arrives asynchronously: `build` gives a future, and the state is an
// AsyncValue<S> (loading, keeping the previous value, until the future completes).
template <class S>
class AsyncNotifier {
 public:
  using Value = S;
  using State = AsyncValue<S>;
  using HostType = detail::AsyncNotifierHost<S>;
  static constexpr bool isAsynchronous = true;

  AsyncNotifier() = default;
  virtual ~AsyncNotifier() = default;
  AsyncNotifier(const AsyncNotifier&) = delete;
  AsyncNotifier& operator=(const AsyncNotifier&) = delete;

  virtual model::Future<S> build(Ref& ref) = 0;

  AsyncValue<S> state() const { return host().hostState(); }

 protected:
  // Replaces the state; a future still running from build or setFuture is then dropped.
  void setState(AsyncValue<S> next) { host().hostSetState(std::move(next)); }
  // Loading (keeping the current value) until the future completes, then its data or error,
  // unless a later setState or setFuture came first.
  void setFuture(model::Future<S> future) { host().hostSetFuture(std::move(future)); }
  Ref& ref() const { return host().hostRef(); }

 private:
  template <class>
  friend class detail::NotifierNode;

  HostType& host() const {
    if (!m_host) {
      throw model::StateError("Notifier is not attached to a provider");
    }
    return *m_host;
  }

  HostType* m_host = nullptr;
};

}  // namespace qm::state
