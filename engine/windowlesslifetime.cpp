/*
 * Settles when a program without a window may stop, from the window's state, whether the schedule
 * was read and the pending reminders. Closing, reading and a shrunk schedule go through decide,
 * which keeps at most one end task posted; opening cancels it directly. The kept and released
 * callbacks are paired by m_keptTold.
 */
#include "engine/windowlesslifetime.h"

#include <utility>

#include "engine/notificationservice.h"

namespace qm::engine {

WindowlessLifetime::WindowlessLifetime(model::Scheduler& scheduler, NotificationService* reminders,
                                       bool windowOpen, std::function<void()> end)
    : m_scheduler(scheduler),
      m_reminders(reminders),
      m_windowOpen(windowOpen),
      m_end(std::move(end)) {
  if (m_reminders != nullptr) {
    m_reminders->onScheduleShrunk([this] { decide(kAfterLastReminderMs); });
  }
}

WindowlessLifetime::~WindowlessLifetime() {
  if (m_reminders != nullptr) {
    // The callback holds this, so the service must drop it before the object goes; the posted task
    // is cancelled for the same reason.
    m_reminders->onScheduleShrunk({});
  }
  cancelEnd();
}

void WindowlessLifetime::windowOpened() {
  m_windowOpen = true;
  m_closingUntold = false;
  cancelEnd();
  release();
}

void WindowlessLifetime::windowClosed() {
  m_windowOpen = false;
  m_closingUntold = true;
  decide(0);
  tellKept();
}

void WindowlessLifetime::scheduleRead() {
  m_scheduleRead = true;
  decide(0);
  // A window closed before the schedule was read is still untold, so its closing is caught up
  // here.
  tellKept();
}

void WindowlessLifetime::onKeptForReminders(std::function<void(std::size_t)> kept,
                                            std::function<void()> released) {
  m_kept = std::move(kept);
  m_released = std::move(released);
}

void WindowlessLifetime::tellKept() {
  // Before the schedule is read the count means nothing yet; with nothing pending the end comes.
  if (!m_closingUntold || m_windowOpen || !m_scheduleRead || !remindersPending()) {
    return;
  }
  // Both flags change before the callback, so a call back into this class cannot tell twice.
  m_closingUntold = false;
  m_keptTold = true;
  if (m_kept) {
    m_kept(m_reminders->pendingCount());
  }
}

void WindowlessLifetime::release() {
  if (!m_keptTold) {
    return;
  }
  m_keptTold = false;
  if (m_released) {
    m_released();
  }
}

bool WindowlessLifetime::remindersPending() const {
  return m_reminders != nullptr && m_reminders->pendingCount() > 0;
}

bool WindowlessLifetime::ending() const {
  return !m_windowOpen && m_scheduleRead && !remindersPending();
}

void WindowlessLifetime::decide(std::int64_t delayMs) {
  if (!ending()) {
    cancelEnd();
    return;
  }
  // Nothing is left for a closing that was not told yet either.
  m_closingUntold = false;
  release();
  // A posted end keeps its own delay: a later decide(0) does not shorten the wait after the last
  // reminder.
  if (m_endTask) {
    return;
  }
  m_endTask = m_scheduler.postDelayed(delayMs, [this] {
    // The id is spent once the task runs; clearing it lets a later decide post anew.
    m_endTask.reset();
    if (ending() && m_end) {
      m_end();
    }
  });
}

void WindowlessLifetime::cancelEnd() {
  if (m_endTask) {
    m_scheduler.cancel(*m_endTask);
    m_endTask.reset();
  }
}

}  // namespace qm::engine
