#pragma once

#include "model/errors.h"
#include "state/detail/boxed.h"
#include "state/detail/node.h"
#include "state/ref.h"

namespace qm::state {

namespace detail {
struct NotifierAccess;
}

// The base of a class that holds a provider's state and has the methods that replace it.
//
//   class CounterNotifier : public Notifier<int> {
//    public:
//     int build(Ref&) override { return 0; }
//     void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};
//
// `build` gives the initial state and runs again whenever a provider it watches changes; the
// object itself lives as long as the provider's state. Every setState notifies the listeners,
// even with an equal value: the state is replaced, never changed in place.
template <class S>
class Notifier {
 public:
  using Value = S;
  using State = S;
  static constexpr bool isAsynchronous = false;

  Notifier() = default;
  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  virtual S build(Ref& ref) = 0;

  // The current state, built first if needed; rethrows what build threw.
  S state() const { return detail::unboxed<S>(host().hostState()); }

 protected:
  // Throws StateError while any provider is being built.
  void setState(S next) { host().hostSetState(detail::box(std::move(next))); }
  // For reading other providers from methods (watching is only for build).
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
