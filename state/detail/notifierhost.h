#pragma once

#include "model/future.h"
#include "state/asyncvalue.h"
#include "state/ref.h"

namespace qm::state::detail {

// What a notifier object sees of the provider state that owns it.
template <class V>
class NotifierHost {
 public:
  virtual V hostState() = 0;
  virtual void hostSetState(V state) = 0;
  virtual Ref& hostRef() = 0;

 protected:
  ~NotifierHost() = default;
};

template <class S>
class AsyncNotifierHost : public NotifierHost<AsyncValue<S>> {
 public:
  virtual void hostSetFuture(model::Future<S> future) = 0;

 protected:
  ~AsyncNotifierHost() = default;
};

}  // namespace qm::state::detail
