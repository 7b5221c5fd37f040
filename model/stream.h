#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/subscription.h"

namespace qm::model {

// A sequence of values and errors over time, on the one thread of the core. A stream is only a
// way to subscribe: what a subscription receives, and when, is up to the producer behind it (a
// watched query emits on the scheduler turn after a write). Errors do not end a stream.
template <class T>
class Stream {
 public:
  using ValueType = T;
  using ValueCallback = std::function<void(const T&)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;
  using SubscribeFunction = std::function<Subscription(ValueCallback, ErrorCallback)>;

  // A stream that never emits.
  Stream() = default;
  explicit Stream(SubscribeFunction subscribe) : m_subscribe(std::move(subscribe)) {}

  // The callbacks run until the returned handle is cancelled or destroyed.
  Subscription subscribe(ValueCallback onValue, ErrorCallback onError = {}) const {
    if (!m_subscribe) {
      return Subscription();
    }
    return m_subscribe(std::move(onValue), std::move(onError));
  }

 private:
  SubscribeFunction m_subscribe;
};

// A source that hands every value it is given to all current subscribers, at once and in the
// order they subscribed. Copies share one source. A subscriber that cancels during an emission
// receives nothing more, not even the rest of that emission.
template <class T>
class StreamController {
 public:
  StreamController() : m_state(std::make_shared<State>()) {}

  Stream<T> stream() const {
    std::weak_ptr<State> weak = m_state;
    return Stream<T>([weak](typename Stream<T>::ValueCallback onValue,
                            typename Stream<T>::ErrorCallback onError) {
      auto state = weak.lock();
      if (!state) {
        return Subscription();
      }
      const std::uint64_t id = ++state->lastId;
      state->listeners.emplace(
          id, std::make_shared<Listener>(Listener{std::move(onValue), std::move(onError), true}));
      if (state->listeners.size() == 1 && state->onListen) {
        state->onListen();
      }
      return Subscription([weak, id] {
        auto current = weak.lock();
        if (!current) {
          return;
        }
        auto it = current->listeners.find(id);
        if (it == current->listeners.end()) {
          return;
        }
        it->second->active = false;
        current->listeners.erase(it);
        if (current->listeners.empty() && current->onCancel) {
          current->onCancel();
        }
      });
    });
  }

  void add(const T& value) const {
    for (const auto& listener : snapshot()) {
      if (listener->active && listener->onValue) {
        listener->onValue(value);
      }
    }
  }

  void addError(std::exception_ptr error) const {
    for (const auto& listener : snapshot()) {
      if (listener->active && listener->onError) {
        listener->onError(error);
      }
    }
  }

  std::size_t listenerCount() const { return m_state->listeners.size(); }

  // Called when the first subscriber comes and when the last one goes, so a producer can work
  // only while somebody listens.
  void setOnListen(std::function<void()> onListen) const {
    m_state->onListen = std::move(onListen);
  }
  void setOnCancel(std::function<void()> onCancel) const {
    m_state->onCancel = std::move(onCancel);
  }

 private:
  struct Listener {
    typename Stream<T>::ValueCallback onValue;
    typename Stream<T>::ErrorCallback onError;
    bool active;
  };
  struct State {
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t lastId = 0;
    std::function<void()> onListen;
    std::function<void()> onCancel;
  };

  std::vector<std::shared_ptr<Listener>> snapshot() const {
    std::vector<std::shared_ptr<Listener>> out;
    out.reserve(m_state->listeners.size());
    for (const auto& [id, listener] : m_state->listeners) {
      out.push_back(listener);
    }
    return out;
  }

  std::shared_ptr<State> m_state;
};

}  // namespace qm::model
