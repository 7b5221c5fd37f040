#include "engine/notificationservice.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/notificationbackend.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/logger.h"
#include "model/task.h"
#include "model/timezones.h"

namespace qm::engine {

std::int32_t notificationIdFromUuid(const model::UuidBytes& uuid) {
  const auto& bytes = uuid.bytes();
  const std::uint32_t bits = (std::uint32_t{bytes[12]} << 24) | (std::uint32_t{bytes[13]} << 16) |
                             (std::uint32_t{bytes[14]} << 8) | std::uint32_t{bytes[15]};
  // Two's complement by definition since C++20.
  return static_cast<std::int32_t>(bits);
}

NotificationService::NotificationService(std::string defaultTimezone,
                                         std::shared_ptr<model::Scheduler> scheduler,
                                         std::shared_ptr<NotificationBackend> backend)
    : m_defaultTimezone(std::move(defaultTimezone)),
      m_scheduler(std::move(scheduler)),
      m_backend(std::move(backend)) {
  if (!m_scheduler) {
    throw std::invalid_argument("The notification service needs a scheduler");
  }
}

NotificationService::~NotificationService() {
  if (m_timer) {
    m_scheduler->cancel(*m_timer);
  }
  if (m_initTask) {
    m_scheduler->cancel(*m_initTask);
  }
}

model::Future<std::monostate> NotificationService::initialize() {
  if (m_initialized) {
    return model::Future<std::monostate>::ready(*m_scheduler, {});
  }
  if (m_initializing) {
    // A reminder scheduled while start-up's initialisation is still on its way joins it, so the
    // desktop's service is readied once.
    return m_initializing->future();
  }
  m_initializing.emplace(*m_scheduler);
  model::Future<std::monostate> future = m_initializing->future();
  // Not now: start-up calls this before the first frame, and the bus may take a while.
  m_initTask = m_scheduler->post([this] {
    m_initTask.reset();
    connectBackend();
  });
  return future;
}

void NotificationService::connectBackend() {
  if (m_initialized) {
    return;
  }
  try {
    m_backendReady = m_backend && m_backend->initialize();
  } catch (const std::exception& e) {
    model::logWarning(std::string("The desktop notifications could not be readied: ") + e.what());
    m_backendReady = false;
  }
  if (!m_backendReady) {
    model::logWarning("Desktop notifications are unavailable: reminders will not be shown");
  }
  m_initialized = true;
  if (m_initTask) {
    m_scheduler->cancel(*m_initTask);
    m_initTask.reset();
  }
  if (m_initializing) {
    const model::Promise<std::monostate> promise = *m_initializing;
    m_initializing.reset();
    promise.setValue({});
  }
  for (auto& work : std::exchange(m_whenReady, {})) {
    work(m_backendReady);
  }
}

void NotificationService::whenReady(std::function<void(bool backendReady)> work) {
  if (m_initialized) {
    work(m_backendReady);
    return;
  }
  // Kept here rather than on the initialisation's future: a waiting callback that outlived the
  // service would reach into it.
  m_whenReady.push_back(std::move(work));
  initialize();
}

model::Future<bool> NotificationService::showsActions() {
  const model::Promise<bool> answer(*m_scheduler);
  whenReady([backend = m_backend, answer](bool backendReady) {
    if (!backendReady) {
      answer.setValue(false);
      return;
    }
    try {
      backend->askShowsActions([answer](bool shows) {
        if (!answer.isCompleted()) {
          answer.setValue(shows);
        }
      });
    } catch (const std::exception& e) {
      model::logWarning(std::string("The desktop's notification features are unknown: ") +
                        e.what());
      if (!answer.isCompleted()) {
        answer.setValue(false);
      }
    }
  });
  return answer.future();
}

void NotificationService::showNotice(std::int64_t id, std::string title, std::string body,
                                     std::vector<NotificationAction> actions,
                                     std::function<void(const std::string& key)> chosen) {
  whenReady([backend = m_backend, id, title = std::move(title), body = std::move(body),
             actions = std::move(actions), chosen = std::move(chosen)](bool backendReady) {
    if (!backendReady) {
      return;
    }
    try {
      backend->showNotice(id, title, body, actions, chosen);
    } catch (const std::exception& e) {
      model::logError("The notification \"" + title + "\" could not be shown: " + e.what());
    }
  });
}

void NotificationService::closeNotice(std::int64_t id) {
  // Queued behind a show still waiting for the service, so that the close follows it.
  whenReady([backend = m_backend, id](bool backendReady) {
    if (backendReady) {
      backend->close(id);
    }
  });
}

std::optional<std::int64_t> NotificationService::scheduleTaskReminder(const model::Task& task) {
  // Done and deleted tasks are gated here too: the start-up re-arming and every other caller
  // rely on a finished task never calling the user.
  if (!task.uuid || !task.needsReminder() || task.done || task.deleted) {
    return std::nullopt;
  }
  const std::int64_t id = notificationIdFromUuid(*task.uuid);
  const std::string& zoneName =
      task.timezone && !task.timezone->empty() ? *task.timezone : m_defaultTimezone;
  const date::time_zone* zone = model::findZone(zoneName);
  const model::DateTime& day = *task.date;
  const model::DateTime& clock = *task.startTime;
  const model::DateTime at = model::DateTime::zoned(zone, day.year(), day.month(), day.day(),
                                                    clock.hour(), clock.minute(), clock.second());
  return scheduleAt(task.content, id, at);
}

std::optional<std::int64_t> NotificationService::scheduleAt(std::string title, std::int64_t id,
                                                            const model::DateTime& at) {
  initialize();
  if (at.microsSinceEpoch() < model::nowMicros()) {
    return std::nullopt;
  }
  m_pending[id] = Pending{at.microsSinceEpoch(), std::move(title)};
  armTimer();
  return id;
}

void NotificationService::cancel(std::int64_t id) {
  initialize();
  const bool dropped = m_pending.erase(id) > 0;
  if (dropped) {
    armTimer();
  }
  // Only what this run showed can be closed; before the service is ready nothing was.
  if (m_backendReady) {
    m_backend->close(id);
  }
  if (dropped && m_shrunk) {
    m_shrunk();
  }
}

std::optional<std::int64_t> NotificationService::pendingAt(std::int64_t id) const {
  const auto it = m_pending.find(id);
  if (it == m_pending.end()) {
    return std::nullopt;
  }
  return it->second.atMicros;
}

void NotificationService::armTimer() {
  if (m_timer) {
    m_scheduler->cancel(*m_timer);
    m_timer.reset();
  }
  if (m_pending.empty()) {
    return;
  }
  std::int64_t earliest = m_pending.begin()->second.atMicros;
  for (const auto& [id, pending] : m_pending) {
    earliest = std::min(earliest, pending.atMicros);
  }
  const std::int64_t now = model::nowMicros();
  std::int64_t delayMs = 0;
  if (earliest > now) {
    // Both instants are within the calendar's range, so the difference cannot overflow.
    const std::int64_t micros = earliest - now;
    delayMs = std::min(micros / 1000 + (micros % 1000 != 0 ? 1 : 0), kLongestWaitMs);
  }
  m_timer = m_scheduler->postDelayed(delayMs, [this] {
    m_timer.reset();
    showDue();
  });
}

void NotificationService::showDue() {
  // A timer can beat the posted initialisation only when the reminder was already due.
  connectBackend();
  const std::int64_t now = model::nowMicros();
  std::vector<std::pair<std::int64_t, std::int64_t>> due;  // (instant, id)
  for (const auto& [id, pending] : m_pending) {
    if (pending.atMicros <= now) {
      due.emplace_back(pending.atMicros, id);
    }
  }
  std::sort(due.begin(), due.end());
  std::vector<std::pair<std::int64_t, std::string>> toShow;
  for (const auto& [at, id] : due) {
    auto node = m_pending.extract(id);
    toShow.emplace_back(id, std::move(node.mapped().title));
  }
  armTimer();
  if (m_backendReady) {
    for (const auto& [id, title] : toShow) {
      try {
        m_backend->show(id, title, std::string());
      } catch (const std::exception& e) {
        // Runs from a timer: nothing may leave it, and the other reminders still go out.
        model::logError("The reminder \"" + title + "\" could not be shown: " + e.what());
      }
    }
  }
  // Told after the showing, so that a watcher that ends the program does not cut it off.
  if (!toShow.empty() && m_shrunk) {
    m_shrunk();
  }
}

}  // namespace qm::engine
