#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "state/detail/node.h"

namespace qm::state::detail {

// A value computed by a body; what the body throws is kept and rethrown to readers.
template <class T>
class PlainNode final : public Node<T> {
 public:
  using Body = std::function<T(Ref&)>;

  PlainNode(ContainerCore& core, NodeInfo info, Body body)
      : Node<T>(core, std::move(info)), m_body(std::move(body)) {}

 protected:
  void compute() override {
    try {
      this->commitValue(m_body(this->ref()));
    } catch (...) {
      this->commitError(std::current_exception());
    }
  }

 private:
  Body m_body;
};

// A provider replaced by a fixed value.
template <class V>
class FixedNode final : public Node<V> {
 public:
  FixedNode(ContainerCore& core, NodeInfo info, V value)
      : Node<V>(core, std::move(info)), m_fixed(std::move(value)) {}

 protected:
  void compute() override {
    try {
      this->commitValue(m_fixed);
    } catch (...) {
      this->commitError(std::current_exception());
    }
  }

 private:
  V m_fixed;
};

}  // namespace qm::state::detail
