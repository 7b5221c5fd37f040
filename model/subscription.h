#pragma once

#include <functional>
#include <utility>

namespace qm::model {

// The handle of one subscription (to a stream, to a provider). It ends the subscription when
// cancelled or destroyed, so a page that holds it as a member stops listening when it goes.
// Cancelling twice, or after the source has gone, does nothing.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    // Taken out first: the cancel function may destroy whatever owns this handle.
    if (auto cancelNow = std::exchange(m_cancel, nullptr)) {
      cancelNow();
    }
  }
  bool isActive() const { return static_cast<bool>(m_cancel); }

 private:
  std::function<void()> m_cancel;
};

}  // namespace qm::model
