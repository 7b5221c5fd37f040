#pragma once

#include <cstdint>
#include <optional>

#include "model/task.h"

namespace qm::engine {

// Schedules the desktop reminder of a stored task at its start time and gives the reminder's
// id, which is stored on the task's row. The notification service implements it.
class ReminderScheduler {
 public:
  virtual ~ReminderScheduler() = default;
  // Throws when the reminder cannot be scheduled.
  virtual std::optional<std::int64_t> scheduleTaskReminder(const model::Task& task) = 0;
  // Drops a scheduled reminder; unknown ids are ignored.
  virtual void cancelReminder(std::int64_t notificationId) = 0;
  // Whether a reminder can reach the desktop at all. Until that is known it is taken to.
  virtual bool notificationsAvailable() const { return true; }
};

}  // namespace qm::engine
