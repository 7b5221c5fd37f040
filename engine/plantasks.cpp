/*
 * Makes a task from a plan and stores it for today. taskFromPlan only builds the value;
 * createTodayTaskFromPlan takes the current time, inserts the task in a transaction and sets its
 * reminder after that. A failed insert throws, while a failed reminder is handed back in the
 * outcome.
 */
#include "engine/plantasks.h"

#include <string_view>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/listroom.h"
#include "engine/nexttaskseq.h"
#include "engine/taskdrafts.h"
#include "engine/taskoperations.h"
#include "model/attime.h"
#include "model/datefunctions.h"

namespace qm::engine {
namespace {

// Treats an empty zone as none, so callers only need to test for presence.
std::optional<std::string> ownZone(const std::optional<std::string>& zone) {
  return zone && !zone->empty() ? zone : std::nullopt;
}

}  // namespace

model::Task taskFromPlan(const model::Plan& plan, const model::DateTime& date,
                         const std::optional<std::string>& zone) {
  const std::optional<std::string> planZone = ownZone(plan.timezone);
  // The fallback zone serves only to resolve the start time. The task records planZone, so a plan
  // without a zone gives a task without one.
  const std::optional<std::string> startZone = planZone ? planZone : ownZone(zone);
  const std::optional<model::DateTime> start =
      model::resolveAtTime(date, plan.model.at, nullptr,
                           startZone ? std::optional<std::string_view>(*startZone) : std::nullopt);
  return createTask(date, NewTaskValues{.planPk = plan.uuid,
                                        .content = plan.behavior(),
                                        .startTime = start,
                                        .timezone = planZone,
                                        .style = plan.model.style,
                                        .assign = plan.model.assign,
                                        .seq = plan.seq,
                                        .tag = plan.model.tag});
}

TodayTaskOutcome createTodayTaskFromPlan(data::AppDatabase& database, ReminderScheduler& reminders,
                                         const model::Plan& plan,
                                         const std::optional<std::string>& settingsZone) {
  const std::optional<std::string> zone = ownZone(settingsZone);
  const model::DateTime now =
      model::nowInZone(zone ? std::optional<std::string_view>(*zone) : std::nullopt);
  model::Task task = taskFromPlan(plan, now, zone);
  const std::optional<std::string> keyZone = task.timezone ? task.timezone : zone;
  // The key and the row land together: a failed insert leaves no renumbered day behind.
  task = database.transaction([&] {
    model::Task stored = task;
    // Replaces the seq taken from the plan with the next one of the day.
    stored.seq = nextTaskSeqForDate(database, now, keyZone);
    stored.uuid = data::IndependentTasksDao(database).insertTask(stored);
    // Runs after the insert, so the new row is already there, and inside the transaction, so a
    // throw undoes the insert too.
    ListRoom(database, zone).check({*stored.uuid});
    return stored;
  });
  TodayTaskOutcome outcome{.uuid = *task.uuid, .reminderError = nullptr};
  try {
    // Outside the transaction on purpose: the task is already stored, and a reminder error must
    // not undo it.
    TaskOperations(database, reminders, zone).rescheduleTaskReminder(task);
  } catch (...) {
    outcome.reminderError = std::current_exception();
  }
  return outcome;
}

}  // namespace qm::engine
