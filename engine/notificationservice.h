#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/remindersink.h"
#include "model/future.h"
#include "model/scheduler.h"
#include "model/uuidbytes.h"

namespace qm::model {
class DateTime;
struct Task;
}  // namespace qm::model

namespace qm::engine {

class NotificationBackend;
struct NotificationAction;

// The reminder's id: bytes 12 to 15 of the task's UUID read as a big-endian signed 32-bit
// integer, so a task always gets the same id. Two UUIDs that end alike share it.
std::int32_t notificationIdFromUuid(const model::UuidBytes& uuid);

// Turns task reminders into one-shot desktop notifications at the task's start time. The
// desktop's service shows notifications but keeps no schedule, so the schedule is kept here: one
// timer aimed at the earliest reminder, never longer than an hour, and on every wake-up the
// clock decides what is due. A suspended machine or a late timer thus shows a reminder late,
// never early and never not at all while the program runs. Everything runs on the scheduler's
// thread.
class NotificationService final : public ReminderScheduler {
 public:
  // The longest the timer waits before it looks at the clock again.
  static constexpr std::int64_t kLongestWaitMs = 60 * 60 * 1000;

  NotificationService(std::string defaultTimezone, std::shared_ptr<model::Scheduler> scheduler,
                      std::shared_ptr<NotificationBackend> backend);
  ~NotificationService() override;
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  const std::string& defaultTimezone() const { return m_defaultTimezone; }

  // Readies the desktop's service on the scheduler's next turn and completes then. A call while
  // one is under way gets the same future; once ready, calls complete at once. A desktop
  // without a notification service still completes: reminders are kept but not shown.
  model::Future<std::monostate> initialize();
  bool initialized() const { return m_initialized; }
  // False once readying found no notification service on the desktop.
  bool notificationsAvailable() const override { return !m_initialized || m_backendReady; }

  // Schedules the reminder of a stored task at its date and start time in its own zone (the
  // default zone when it has none) and gives its id. None for a task without a UUID, one that
  // needs no reminder, or a time already past. Throws model::UnknownZoneError for a zone the zone
  // database lacks.
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task& task) override;
  void cancelReminder(std::int64_t notificationId) override { cancel(notificationId); }

  // Schedules a notification with that title at that instant, in place of a pending one with
  // the same id, and gives the id; none when the instant is before now.
  std::optional<std::int64_t> scheduleAt(std::string title, std::int64_t id,
                                         const model::DateTime& at);
  // Drops the pending reminder with that id and closes its notification if it is shown.
  void cancel(std::int64_t id);

  // The instant (UTC microseconds) of the pending reminder with that id.
  std::optional<std::int64_t> pendingAt(std::int64_t id) const;
  std::size_t pendingCount() const { return m_pending.size(); }

  // Whether the desktop draws a notification's buttons, known once the service is ready; false
  // without a notification service.
  model::Future<bool> showsActions();
  // Shows a notification that is no reminder now, or once the service is ready (never without
  // one): it is not part of the schedule and not counted as pending. `chosen` gets the key of a
  // pressed button. Its id must be none of the reminders' (they are 32-bit).
  void showNotice(std::int64_t id, std::string title, std::string body,
                  std::vector<NotificationAction> actions,
                  std::function<void(const std::string& key)> chosen);
  // Takes such a notification away.
  void closeNotice(std::int64_t id);

  // Called on the scheduler's thread after the schedule lost reminders (shown when due, or
  // cancelled), so a watcher can tell when nothing is left to ring. One watcher; none stops.
  void onScheduleShrunk(std::function<void()> watcher) { m_shrunk = std::move(watcher); }

 private:
  struct Pending {
    std::int64_t atMicros = 0;
    std::string title;
  };

  void connectBackend();
  // Now when the service is ready (or found none), else once it is.
  void whenReady(std::function<void(bool backendReady)> work);
  void armTimer();
  void showDue();

  std::string m_defaultTimezone;
  std::shared_ptr<model::Scheduler> m_scheduler;
  std::shared_ptr<NotificationBackend> m_backend;
  bool m_initialized = false;
  bool m_backendReady = false;
  std::optional<model::Promise<std::monostate>> m_initializing;
  std::optional<model::Scheduler::TaskId> m_initTask;
  std::vector<std::function<void(bool)>> m_whenReady;
  std::map<std::int64_t, Pending> m_pending;
  std::optional<model::Scheduler::TaskId> m_timer;
  std::function<void()> m_shrunk;
};

}  // namespace qm::engine
