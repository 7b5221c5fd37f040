#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/errors.h"
#include "model/scheduler.h"

namespace qm::model {

// A value that arrives later, on the one thread of the core. Whoever produces it keeps the
// Promise and completes it once; whoever waits registers callbacks on the Future. Callbacks never
// run inside the call that completes or registers: each is posted to the scheduler, so the code
// that completes a promise is not re-entered by its waiters.
//
// A future without a value type uses std::monostate.

template <class T>
class Promise;

template <class T>
class Future;

namespace detail {

template <class T>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<Future<T>> : std::true_type {};

template <class T>
class FutureState : public std::enable_shared_from_this<FutureState<T>> {
 public:
  using ValueCallback = std::function<void(const T&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  explicit FutureState(Scheduler& scheduler) : m_scheduler(scheduler) {}

  Scheduler& scheduler() const { return m_scheduler; }
  bool isReady() const { return m_ready; }

  void complete(std::optional<T> value, std::exception_ptr error) {
    if (m_ready) {
      throw StateError("Future already completed");
    }
    m_ready = true;
    m_value = std::move(value);
    m_error = std::move(error);
    auto waiting = std::exchange(m_callbacks, {});
    for (auto& [onValue, onError] : waiting) {
      deliver(std::move(onValue), std::move(onError));
    }
  }

  void onComplete(ValueCallback onValue, ErrorCallback onError) {
    if (m_ready) {
      deliver(std::move(onValue), std::move(onError));
    } else {
      m_callbacks.emplace_back(std::move(onValue), std::move(onError));
    }
  }

 private:
  void deliver(ValueCallback onValue, ErrorCallback onError) {
    m_scheduler.post([self = this->shared_from_this(), onValue = std::move(onValue),
                      onError = std::move(onError)] {
      if (self->m_error) {
        if (onError) {
          onError(self->m_error);
        }
      } else if (onValue) {
        onValue(*self->m_value);
      }
    });
  }

  Scheduler& m_scheduler;
  bool m_ready = false;
  std::optional<T> m_value;
  std::exception_ptr m_error;
  std::vector<std::pair<ValueCallback, ErrorCallback>> m_callbacks;
};

}  // namespace detail

template <class T>
class Future {
 public:
  using ValueType = T;
  using ValueCallback = std::function<void(const T&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  // A future that never completes; only useful as a placeholder.
  Future() = default;

  static Future ready(Scheduler& scheduler, T value);
  static Future failed(Scheduler& scheduler, std::exception_ptr error);

  bool isValid() const { return static_cast<bool>(m_state); }
  bool isReady() const { return m_state && m_state->isReady(); }

  // Exactly one of the callbacks runs, on a later scheduler turn; a missing one is skipped.
  void onComplete(ValueCallback onValue, ErrorCallback onError = {}) const {
    if (m_state) {
      m_state->onComplete(std::move(onValue), std::move(onError));
    }
  }

  // The future of f applied to the value. f may return a plain value, nothing (giving
  // std::monostate) or another future, which is waited for. An error, or an exception thrown by
  // f, becomes the error of the result.
  template <class F>
  auto then(F f) const;

 private:
  friend class Promise<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : m_state(std::move(state)) {}

  std::shared_ptr<detail::FutureState<T>> m_state;
};

template <class T>
class Promise {
 public:
  explicit Promise(Scheduler& scheduler)
      : m_state(std::make_shared<detail::FutureState<T>>(scheduler)) {}

  Future<T> future() const { return Future<T>(m_state); }
  bool isCompleted() const { return m_state->isReady(); }

  // Completing a second time is a programming error: StateError "Future already completed".
  void setValue(T value) const { m_state->complete(std::move(value), nullptr); }
  void setError(std::exception_ptr error) const {
    m_state->complete(std::nullopt,
                      error ? error : std::make_exception_ptr(StateError("Unknown error")));
  }
  template <class E>
  void setException(E exception) const {
    setError(std::make_exception_ptr(std::move(exception)));
  }

 private:
  std::shared_ptr<detail::FutureState<T>> m_state;
};

template <class T>
Future<T> Future<T>::ready(Scheduler& scheduler, T value) {
  Promise<T> promise(scheduler);
  promise.setValue(std::move(value));
  return promise.future();
}

template <class T>
Future<T> Future<T>::failed(Scheduler& scheduler, std::exception_ptr error) {
  Promise<T> promise(scheduler);
  promise.setError(std::move(error));
  return promise.future();
}

template <class T>
template <class F>
auto Future<T>::then(F f) const {
  using R = std::invoke_result_t<F&, const T&>;
  if constexpr (detail::IsFuture<R>::value) {
    using U = typename R::ValueType;
    if (!m_state) {
      return Future<U>();
    }
    Promise<U> promise(m_state->scheduler());
    onComplete(
        [promise, f = std::move(f)](const T& value) mutable {
          try {
            f(value).onComplete([promise](const U& inner) { promise.setValue(inner); },
                                [promise](std::exception_ptr error) { promise.setError(error); });
          } catch (...) {
            promise.setError(std::current_exception());
          }
        },
        [promise](std::exception_ptr error) { promise.setError(error); });
    return promise.future();
  } else {
    using U = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    if (!m_state) {
      return Future<U>();
    }
    Promise<U> promise(m_state->scheduler());
    onComplete(
        [promise, f = std::move(f)](const T& value) mutable {
          std::optional<U> result;
          try {
            if constexpr (std::is_void_v<R>) {
              f(value);
              result.emplace();
            } else {
              result.emplace(f(value));
            }
          } catch (...) {
            promise.setError(std::current_exception());
            return;
          }
          promise.setValue(std::move(*result));
        },
        [promise](std::exception_ptr error) { promise.setError(error); });
    return promise.future();
  }
}

}  // namespace qm::model
