#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "model/scheduler.h"

namespace qm::engine {

class NotificationService;

// Decides when the program ends while its window is closed: it stays as long as a reminder of
// its schedule is still to ring, so that reminders outlive the window. The schedule is that of
// the stored tasks once start-up has armed their reminders again; until then a closed window
// waits for it. The end is posted to the scheduler and checked again when it runs, so a window
// opened in between keeps the program. Everything runs on the scheduler's thread.
class WindowlessLifetime {
 public:
  // After the last reminder was shown the end waits this long, so that the notification's
  // message has left the process.
  static constexpr std::int64_t kAfterLastReminderMs = 2000;

  // Without a notification service (null) nothing keeps the program once the window is closed.
  // The service, when given, must outlive this.
  WindowlessLifetime(model::Scheduler& scheduler, NotificationService* reminders, bool windowOpen,
                     std::function<void()> end);
  ~WindowlessLifetime();
  WindowlessLifetime(const WindowlessLifetime&) = delete;
  WindowlessLifetime& operator=(const WindowlessLifetime&) = delete;

  void windowOpened();
  void windowClosed();
  // Start-up has armed the stored reminders again, or could not (a refused database file).
  void scheduleRead();

  bool windowOpen() const { return m_windowOpen; }
  // Whether a reminder is still to ring.
  bool remindersPending() const;
  // Whether nothing keeps the program any longer.
  bool ending() const;

 private:
  void decide(std::int64_t delayMs);
  void cancelEnd();

  model::Scheduler& m_scheduler;
  NotificationService* m_reminders;
  bool m_windowOpen;
  bool m_scheduleRead = false;
  std::function<void()> m_end;
  std::optional<model::Scheduler::TaskId> m_endTask;
};

}  // namespace qm::engine
