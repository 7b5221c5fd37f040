#include "engine/reminderrearm.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "engine/remindersink.h"
#include "model/clock.h"
#include "model/logger.h"
#include "model/searchmodel.h"
#include "model/task.h"
#include "model/taskwrapper.h"

namespace qm::engine {
namespace {

// The stored start instant of a floating task is read in the machine's zone, its reminder in
// the run's default zone; zones lie at most 26 hours apart, so a task this far before now is
// past in every zone.
constexpr std::int64_t kZoneSpreadMs = 2LL * 24 * 60 * 60 * 1000;

}  // namespace

std::int64_t rearmReminders(data::AppDatabase& database, ReminderScheduler& reminders) {
  data::IndependentTasksDao tasks(database);
  // The search lists top-level tasks that are not deleted, latest start first: the pages are
  // read until they reach tasks that are past everywhere.
  const model::SearchModel everyLiveTask;
  const std::int64_t oldest = model::nowMillis() - kZoneSpreadMs;
  std::optional<data::IndependentTasksDao::SearchCursor> cursor;
  std::int64_t armed = 0;
  while (true) {
    const std::vector<model::TaskWrapper> page = tasks.searchTasks(cursor, everyLiveTask);
    bool reachedPast = false;
    for (const model::TaskWrapper& item : page) {
      item.when([](auto&&...) {},
                [&](std::int64_t, const model::Task& task, const model::TaskWrapper::Subs&) {
                  if (task.scheduledTs < oldest) {
                    reachedPast = true;
                    return;
                  }
                  if (!task.notificationId || task.done || task.deleted || !task.needsReminder()) {
                    return;
                  }
                  try {
                    if (reminders.scheduleTaskReminder(task)) {
                      ++armed;
                    }
                  } catch (const std::exception& e) {
                    model::logWarning("The reminder of \"" + task.content +
                                      "\" could not be armed again: " + e.what());
                  }
                });
    }
    if (reachedPast || page.size() < data::IndependentTasksDao::searchPageSize) {
      return armed;
    }
    cursor = data::IndependentTasksDao::SearchCursor::after(page.back());
  }
}

}  // namespace qm::engine
