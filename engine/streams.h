#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/future.h"
#include "model/scheduler.h"
#include "model/stream.h"
#include "model/subscription.h"

namespace qm::engine {

// Small combinators over model::Stream for the lists the providers expose. Each returns a cold
// stream: the work behind it starts with each subscription and stops when that is cancelled.

// Waits for the future, then follows the stream `next` makes. A failed future is the stream's
// only event, an error; nothing is listened to after it.
template <class T, class V>
model::Stream<T> streamAfter(std::function<model::Future<V>()> first,
                             std::function<model::Stream<T>()> next) {
  return model::Stream<T>([first = std::move(first), next = std::move(next)](
                              typename model::Stream<T>::ValueCallback onValue,
                              typename model::Stream<T>::ErrorCallback onError) {
    struct State {
      bool cancelled = false;
      model::Subscription inner;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    const auto fail = [weak, onError](std::exception_ptr error) {
      auto locked = weak.lock();
      if (locked && !locked->cancelled && onError) {
        onError(error);
      }
    };
    model::Future<V> future;
    try {
      future = first();
    } catch (...) {
      // Reported on the subscriber's own terms: through the error callback, not the caller.
      future = model::Future<V>();
      fail(std::current_exception());
    }
    future.onComplete(
        [weak, next, onValue, onError, fail](const V&) {
          auto locked = weak.lock();
          if (!locked || locked->cancelled) {
            return;
          }
          try {
            locked->inner = next().subscribe(onValue, onError);
          } catch (...) {
            fail(std::current_exception());
          }
        },
        fail);
    return model::Subscription([state] {
      state->cancelled = true;
      state->inner.cancel();
    });
  });
}

// The latest value of each stream, combined by f, once both have given one and again whenever
// either gives a new one. Errors of either pass through.
template <class A, class B, class F>
auto combineLatest(model::Stream<A> first, model::Stream<B> second, F f) {
  using U = std::invoke_result_t<F&, const A&, const B&>;
  return model::Stream<U>([first = std::move(first), second = std::move(second), f = std::move(f)](
                              typename model::Stream<U>::ValueCallback onValue,
                              typename model::Stream<U>::ErrorCallback onError) {
    struct State {
      std::optional<A> a;
      std::optional<B> b;
      model::Subscription first;
      model::Subscription second;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    auto emit = [weak, f, onValue, onError] {
      auto locked = weak.lock();
      if (!locked || !locked->a || !locked->b) {
        return;
      }
      std::optional<U> combined;
      try {
        combined.emplace(f(*locked->a, *locked->b));
      } catch (...) {
        if (onError) {
          onError(std::current_exception());
        }
        return;
      }
      onValue(*combined);
    };
    state->first = first.subscribe(
        [weak, emit](const A& value) {
          if (auto locked = weak.lock()) {
            locked->a = value;
            emit();
          }
        },
        onError);
    state->second = second.subscribe(
        [weak, emit](const B& value) {
          if (auto locked = weak.lock()) {
            locked->b = value;
            emit();
          }
        },
        onError);
    return model::Subscription([state] {
      state->first.cancel();
      state->second.cancel();
    });
  });
}

// How long to wait before the retry number retryCount + 1 after this error; none: no retry.
using RetryRule = std::function<std::optional<std::int64_t>(int retryCount, std::exception_ptr)>;

// Follows the stream `start` makes. An error is passed on; when the rule asks for a retry the
// stream is dropped and made afresh after the delay. A value resets the count of retries.
template <class T>
model::Stream<T> retryingStream(model::Scheduler& scheduler,
                                std::function<model::Stream<T>()> start, RetryRule rule) {
  return model::Stream<T>([&scheduler, start = std::move(start), rule = std::move(rule)](
                              typename model::Stream<T>::ValueCallback onValue,
                              typename model::Stream<T>::ErrorCallback onError) {
    struct State {
      bool cancelled = false;
      int retries = 0;
      std::optional<model::Scheduler::TaskId> pending;
      model::Subscription inner;
      std::function<void()> run;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    const auto failed = [weak, &scheduler, rule, onError](std::exception_ptr error) {
      auto locked = weak.lock();
      if (!locked || locked->cancelled) {
        return;
      }
      std::optional<std::int64_t> delay;
      if (rule) {
        delay = rule(locked->retries, error);
      }
      if (onError) {
        onError(error);
      }
      locked = weak.lock();
      if (!delay || !locked || locked->cancelled || locked->pending) {
        return;
      }
      ++locked->retries;
      locked->pending = scheduler.postDelayed(*delay, [weak] {
        if (auto again = weak.lock(); again && !again->cancelled) {
          again->pending.reset();
          again->inner.cancel();
          again->run();
        }
      });
    };
    state->run = [weak, start, onValue, failed] {
      auto locked = weak.lock();
      if (!locked) {
        return;
      }
      try {
        locked->inner = start().subscribe(
            [weak, onValue](const T& value) {
              if (auto current = weak.lock(); current && !current->cancelled) {
                current->retries = 0;
                onValue(value);
              }
            },
            failed);
      } catch (...) {
        failed(std::current_exception());
      }
    };
    state->run();
    return model::Subscription([state, &scheduler] {
      state->cancelled = true;
      if (state->pending) {
        scheduler.cancel(*state->pending);
        state->pending.reset();
      }
      state->inner.cancel();
      state->run = nullptr;
    });
  });
}

}  // namespace qm::engine
