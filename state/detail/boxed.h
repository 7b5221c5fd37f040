#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace qm::state::detail {

// A provider's value with its type erased. The container works on states of every type through
// one set of node classes (compiled once, in the library); only boxing, unboxing and comparing
// are made per value type. A boxed value is never changed once made, so a reader or listener may
// hold it while the state moves on.
using Boxed = std::shared_ptr<const void>;

template <class V>
Boxed box(V value) {
  return std::make_shared<const V>(std::move(value));
}

template <class V>
const V& unboxed(const Boxed& value) {
  return *static_cast<const V*>(value.get());
}

// Whether two values of a state's type are equal; null for a type without ==, whose every new
// value counts as a change.
using EqualFunction = bool (*)(const void*, const void*);

template <class V>
bool equalValues(const void* a, const void* b) {
  return *static_cast<const V*>(a) == *static_cast<const V*>(b);
}

template <class V>
constexpr EqualFunction equalityOf() {
  if constexpr (std::equality_comparable<V>) {
    return &equalValues<V>;
  } else {
    return nullptr;
  }
}

// A typed object (a provider's body, a listener) held with its type erased, and what deletes it.
// Cheaper to make per type than a std::function around a lambda: one function, the deleter.
using Erased = std::unique_ptr<void, void (*)(void*)>;

template <class F>
void deleteErased(void* object) {
  delete static_cast<F*>(object);
}

template <class F>
Erased erase(F object) {
  return Erased(new F(std::move(object)), &deleteErased<F>);
}

// A listener of boxed values: the typed callback and the one function that unboxes for it.
struct BoxedListener {
  void (*call)(const void* listener, const void* value) = nullptr;
  Erased listener{nullptr, nullptr};
};

template <class V>
void callTypedListener(const void* listener, const void* value) {
  (*static_cast<const std::function<void(const V&)>*>(listener))(*static_cast<const V*>(value));
}

template <class V>
BoxedListener boxedListener(std::function<void(const V&)> onValue) {
  if (!onValue) {
    return BoxedListener{};
  }
  return BoxedListener{&callTypedListener<V>, erase(std::move(onValue))};
}

}  // namespace qm::state::detail
