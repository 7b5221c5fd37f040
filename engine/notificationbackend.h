#pragma once

#include <cstdint>
#include <string>

namespace qm::engine {

// The desktop's notification service as the reminders use it. It shows a notification at once
// and cannot schedule one: NotificationService keeps the schedule and calls show when a
// reminder falls due.
class NotificationBackend {
 public:
  virtual ~NotificationBackend() = default;
  // Readies the connection; false when the desktop has no notification service (no session
  // bus). NotificationService calls it once.
  virtual bool initialize() = 0;
  // Shows the notification now, in place of one with the same id that is still shown.
  virtual void show(std::int64_t id, const std::string& title, const std::string& body) = 0;
  // Closes the shown notification with that id; unknown ids are ignored.
  virtual void close(std::int64_t id) = 0;
};

}  // namespace qm::engine
