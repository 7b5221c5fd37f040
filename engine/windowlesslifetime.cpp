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
    m_reminders->onScheduleShrunk({});
  }
  cancelEnd();
}

void WindowlessLifetime::windowOpened() {
  m_windowOpen = true;
  cancelEnd();
}

void WindowlessLifetime::windowClosed() {
  m_windowOpen = false;
  decide(0);
}

void WindowlessLifetime::scheduleRead() {
  m_scheduleRead = true;
  decide(0);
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
  if (m_endTask) {
    return;
  }
  m_endTask = m_scheduler.postDelayed(delayMs, [this] {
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
