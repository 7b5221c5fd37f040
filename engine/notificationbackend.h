#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm::engine {

// A button of a notification: the key it gives back when pressed, and its label.
struct NotificationAction {
  std::string key;
  std::string label;

  friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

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

  // Tells `answer`, now or on a later turn, whether the desktop draws a notification's buttons;
  // false when it does not say. Only then are buttons worth offering.
  virtual void askShowsActions(std::function<void(bool)> answer) { answer(false); }
  // Shows a notification that is no reminder (it does not insist on being seen), in place of one
  // with the same id, with these buttons; `chosen` gets the key of a pressed one, on the
  // scheduler's thread. It tells of a state that lasts: it stays until closed, where the desktop
  // can keep it. A desktop without buttons shows it as show does.
  virtual void showNotice(std::int64_t id, const std::string& title, const std::string& body,
                          const std::vector<NotificationAction>& actions,
                          std::function<void(const std::string& key)> chosen) {
    (void)actions;
    (void)chosen;
    show(id, title, body);
  }
};

}  // namespace qm::engine
