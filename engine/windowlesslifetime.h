#pragma once

#include <cstddef>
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

  // `kept` is told, with the count of pending reminders, when a closed window leaves the program
  // running for them: once per closing, as soon as the stored reminders are read. `released`
  // follows when that stops, the window being back or nothing left to ring (then before the
  // end's wait, so that what it sends has time to leave). A background start, whose window was
  // never closed, tells neither.
  void onKeptForReminders(std::function<void(std::size_t pending)> kept,
                          std::function<void()> released);

  bool windowOpen() const { return m_windowOpen; }
  // Whether a reminder is still to ring.
  bool remindersPending() const;
  // Whether nothing keeps the program any longer.
  bool ending() const;

 private:
  void decide(std::int64_t delayMs);
  void cancelEnd();
  void tellKept();
  void release();

  model::Scheduler& m_scheduler;
  NotificationService* m_reminders;
  bool m_windowOpen;
  bool m_scheduleRead = false;
  // A closing not yet told to `m_kept`, and a told one not yet released.
  bool m_closingUntold = false;
  bool m_keptTold = false;
  std::function<void(std::size_t)> m_kept;
  std::function<void()> m_released;
  std::function<void()> m_end;
  std::optional<model::Scheduler::TaskId> m_endTask;
};

}  // namespace qm::engine
