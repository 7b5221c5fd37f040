#include "engine/reminderrearm.h"

#include <exception>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "engine/remindersink.h"
#include "model/clock.h"
#include "model/logger.h"
#include "model/task.h"

namespace qm::engine {
namespace {

// The stored start instant of a floating task is read in the machine's zone, its reminder in
// the run's default zone; zones lie at most 26 hours apart, so a task this far before now is
// past in every zone.
constexpr std::int64_t kZoneSpreadMs = 2LL * 24 * 60 * 60 * 1000;

}  // namespace

std::int64_t rearmReminders(data::AppDatabase& database, ReminderScheduler& reminders) {
  // Only the tasks that were given a reminder and are not past everywhere are read: at start-up
  // a long history costs nothing here.
  const std::vector<model::Task> tasks =
      data::IndependentTasksDao(database).notifiedTasksFrom(model::nowMillis() - kZoneSpreadMs);
  std::int64_t armed = 0;
  for (const model::Task& task : tasks) {
    if (task.done || !task.needsReminder()) {
      continue;
    }
    try {
      if (reminders.scheduleTaskReminder(task)) {
        ++armed;
      }
    } catch (const std::exception& e) {
      model::logWarning("The reminder of \"" + task.content +
                        "\" could not be armed again: " + e.what());
    }
  }
  return armed;
}

}  // namespace qm::engine
