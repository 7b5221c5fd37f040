/*
 * Turns real and potential tasks into the partial rows that insert or update them. For each kind
 * of task one helper fills the columns that both writes share, and the public functions then add
 * what differs, such as the uuid, the change markers and the update time. Both helpers derive
 * their schedule columns through storedSchedule, so the two tables encode dates, start times and
 * zones the same way. A field that no step sets stays absent from the write.
 */
#include "data/taskcompanions.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "model/datefunctions.h"
#include "model/enums.h"
#include "model/jsontext.h"
#include "model/lazyassign.h"
#include "model/partialdatetime.h"
#include "model/uuidbytes.h"

namespace qm::data {

namespace {

// The five schedule columns of a date, a start time and a zone.
struct StoredSchedule {
  std::string timeType;
  std::int64_t startAtUtc = 0;
  std::optional<std::string> localDate;
  std::optional<std::string> localTime;
};

// The local date and time are kept beside the computed instant, each present only when its input
// is. A date without a start time therefore still yields a localDate.
StoredSchedule storedSchedule(const std::optional<model::DateTime>& date,
                              const std::optional<model::DateTime>& startTime,
                              const std::optional<std::string>& zone) {
  StoredSchedule out;
  out.timeType = timeTypeOfZone(zone);
  // An instant that cannot be computed becomes 0, so 0 alone does not prove that the task has no
  // date.
  out.startAtUtc = model::PartialDateTime::fromParts(date, startTime, zone).toEpochMs().value_or(0);
  if (date) {
    out.localDate = model::dateKey(*date);
  }
  if (startTime) {
    out.localTime = model::formatHms(*startTime);
  }
  return out;
}

// Puts a comma between tags only: a and b give "a,b", one tag gives itself, and no tags give an
// empty string.
std::string joinTags(const std::vector<std::string>& tags) {
  std::string joined;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) {
      joined += ',';
    }
    joined += tags[i];
  }
  return joined;
}

// The assign column's text: most tasks keep the default assignment, whose text is written once.
std::string assignText(const model::Assign& assign) {
  return assign == model::Assign{} ? model::defaultAssignText()
                                   : model::compactText(assign.toJson());
}

// The columns a real task's insert and update share.
IndependentTasksCompanion taskModelColumns(const model::Task& task) {
  // A column set in this helper reaches both the insert and the update. Uuid, sync fields and
  // timestamps are left out so that each caller decides on them.
  const StoredSchedule schedule = storedSchedule(task.date, task.startTime, task.timezone);
  IndependentTasksCompanion row;
  row.timezone = task.timezone;
  row.timeType = schedule.timeType;
  row.startAtUtc = schedule.startAtUtc;
  row.localDate = schedule.localDate;
  row.localTime = schedule.localTime;
  row.planPk = task.planPk;
  row.seq = task.seq;
  row.content = task.content;
  row.assign = assignText(task.assign);
  std::optional<std::string> style;
  if (task.style) {
    style = model::compactText(task.style->toJson());
  }
  row.style = std::move(style);
  row.tagsJoined = joinTags(task.tag);
  row.done = task.done;
  row.deleted = task.deleted;
  row.progressId = task.link.progressId;
  row.parentId = task.link.parentId;
  row.notificationId = task.notificationId;
  // An unfinished task passes none rather than 0, which would read as a completion at the epoch.
  // The explicit optional type lets both branches of the conditional agree.
  row.completedAt = task.completedAt
                        ? std::optional<std::int64_t>(task.completedAt->millisSinceEpoch())
                        : std::nullopt;
  return row;
}

// Leaves uuid, changed and updatedAt unset, because the insert and update forms treat them
// differently.
PotentialTasksCompanion pTaskModelColumns(const model::PTask& pTask) {
  const StoredSchedule schedule = storedSchedule(pTask.whichDay, pTask.startTime, pTask.timezone);
  PotentialTasksCompanion row;
  row.timezone = pTask.timezone;
  row.timeType = schedule.timeType;
  row.startAtUtc = schedule.startAtUtc;
  // Always written: a potential task without a day carries emptyDate() and its key.
  row.localDate = model::dateKey(pTask.whichDay);
  row.localTime = schedule.localTime;
  row.planPk = pTask.planPk;
  row.seq = pTask.seq;
  row.content = pTask.content;
  row.deleted = pTask.deleted;
  // A missing link and a link without a parent both end up as no parentId.
  row.parentId = pTask.link ? pTask.link->parentId : std::nullopt;
  return row;
}

}  // namespace

std::string timeTypeOfZone(const std::optional<std::string>& zone) {
  // The presence test runs first, so the zone is dereferenced only when there is one.
  return zone && !zone->empty() ? "absolute" : "floating";
}

IndependentTasksCompanion taskToCompanion(const model::Task& task) {
  IndependentTasksCompanion row = taskModelColumns(task);
  row.uuid = model::UuidBytes::random();
  row.lastModifiedBy = std::string();
  row.enableSync = task.sync.enableSync;
  return row;
}

IndependentTasksCompanion taskToUpdateCompanion(const model::Task& task) {
  // Checked before any column is built, since the uuid is dereferenced below.
  if (!task.uuid) {
    throw std::invalid_argument("Task id cannot be null when updating");
  }
  IndependentTasksCompanion row = taskModelColumns(task);
  row.uuid = *task.uuid;
  row.updatedAt = nowMillisBigInt();
  // Set on every update regardless of the task's own sync data, whose enableSync is not copied
  // here, so the stored setting stays as it is.
  row.syncStatus = model::SyncStatus::pending;
  row.lastModifiedBy = std::string();
  return row;
}

PotentialTasksCompanion potentialTaskToCompanion(const model::PTask& pTask) {
  PotentialTasksCompanion row = pTaskModelColumns(pTask);
  row.uuid = model::UuidBytes::random();
  row.changed = pTask.changed;
  return row;
}

PotentialTasksCompanion pTaskToUpdateCompanion(const model::PTask& pTask) {
  PotentialTasksCompanion row = pTaskModelColumns(pTask);
  // Forced to true even if the value says false, whereas the insert form copies the flag.
  row.changed = true;
  row.updatedAt = nowMillisBigInt();
  return row;
}

}  // namespace qm::data
