#pragma once

#include <concepts>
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

}  // namespace qm::state::detail
