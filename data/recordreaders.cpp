/*
 * Turns stored rows into domain records: plans, categories, tasks, potential tasks, progress
 * accounts and their log entries. Plain columns are copied as they stand, while instants,
 * durations and styles go through local helpers that replace an unreadable value with a default
 * and log a warning, so one damaged column does not cost the whole row. The calls share no state:
 * a record is built from its row alone, plus an order key that callers may pass for the two kinds
 * of task.
 */
#include "data/recordreaders.h"

#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "model/datefunctions.h"
#include "model/linkmodel.h"
#include "model/logger.h"
#include "model/planmodel.h"

namespace qm::data {

namespace {

using model::DateTime;

// Stored epoch milliseconds as a local date-time. A value beyond the calendar's range (only a
// damaged row holds one) reads as the epoch.
DateTime localFromStoredMillis(std::int64_t millis, std::string_view what) {
  // The conversion reports an instant it cannot represent by throwing. Catching it here keeps the
  // rest of the row usable, and the warning keeps the raw number, which the returned date no
  // longer shows.
  try {
    return DateTime::localFromMillis(millis);
  } catch (const std::exception& e) {
    model::logWarning(std::string("Stored ") + std::string(what) + " " + std::to_string(millis) +
                      " cannot be read (" + e.what() + "); using the epoch");
    return DateTime::localFromMillis(0);
  }
}

// An absent instant stays absent and is not turned into the epoch, so a task without a
// completed_at value does not appear to have been completed in 1970.
std::optional<DateTime> localFromStoredMillis(const std::optional<std::int64_t>& millis,
                                              std::string_view what) {
  if (!millis) {
    return std::nullopt;
  }
  return localFromStoredMillis(*millis, what);
}

// Stored milliseconds as a duration, held at the limits a duration can hold.
model::Duration durationFromStoredMillis(std::int64_t millis, std::string_view what) {
  std::int64_t micros = 0;
  // A duration counts microseconds, so 1500 ms becomes 1500000. The builtin returns true when the
  // product does not fit 64 bits, which happens beyond about 9.2e15 ms in either direction.
  if (__builtin_mul_overflow(millis, 1000, &micros)) {
    model::logWarning(std::string("Stored ") + std::string(what) + " " + std::to_string(millis) +
                      " is out of range; holding it at the limit");
    // The sign is taken from millis because micros holds a wrapped product after an overflow.
    micros = millis < 0 ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
  }
  return model::Duration(micros);
}

// Works for both task tables because their rows name the five schedule columns alike; renaming one
// of them in either row type breaks the build here.
template <class Row>
model::ScheduleParts schedulePartsOf(const Row& row) {
  return model::readScheduleParts(row.timeType, row.timezone, row.startAtUtc, row.localDate,
                                  row.localTime);
}

// Splits at every comma without trimming or dropping empty pieces: "a,b" gives "a" and "b", and
// "a,,b" gives three tags with an empty one in the middle.
std::vector<std::string> splitTags(const std::string& joined) {
  std::vector<std::string> tags;
  // Without this check an empty column would give one empty tag, since the loop below always adds
  // the text after the last comma.
  if (joined.empty()) {
    return tags;
  }
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = joined.find(',', begin);
    if (comma == std::string::npos) {
      tags.push_back(joined.substr(begin));
      return tags;
    }
    tags.push_back(joined.substr(begin, comma - begin));
    begin = comma + 1;
  }
}

// Only the style is lost when its text cannot be read; the uuid in the warning tells which task it
// was.
std::optional<model::StyleModel> styleOf(const IndependentTask& row) {
  try {
    return model::styleFromColumn(row.style);
  } catch (const std::exception& e) {
    model::logWarning("Task " + row.uuid.toString() + " has an unreadable style (" + e.what() +
                      "); using no style");
    return std::nullopt;
  }
}

}  // namespace

model::Plan planFromPlanInfo(const PlanInfo& row) {
  model::Plan plan;
  // The definition comes from the JSON text alone. The fields set below come from the row's own
  // columns and describe the record around that definition.
  plan.model = model::parsePlanModelText(row.json);
  plan.uuid = row.uuid;
  plan.seq = row.seq;
  // A plan always gets a link object, even when both ids are none; pTaskFromRow instead leaves the
  // link out when there is no parent.
  plan.link = model::LinkModel{.parentId = model::linkIdOrNone(row.parentId),
                               .progressId = model::linkIdOrNone(row.progressId)};
  plan.deleted = row.deleted;
  plan.updatedAt = localFromStoredMillis(row.updatedAt, "updated_at");
  plan.createdAt = localFromStoredMillis(row.createdAt, "created_at");
  plan.category = row.category;
  plan.timezone = row.timezone;
  plan.sync = syncFromRow(row);
  return plan;
}

model::PlanCatg planCatgFromRow(const PlanCategory& row) {
  return model::PlanCatg{.uuid = row.uuid,
                         .name = row.name,
                         .desc = row.desc,
                         .seq = row.seq,
                         .closed = row.closed,
                         .deleted = row.deleted,
                         .sync = syncFromRow(row)};
}

model::ScheduleParts rowScheduleParts(const IndependentTask& row) {
  return schedulePartsOf(row);
}

model::ScheduleParts rowScheduleParts(const PotentialTask& row) {
  return schedulePartsOf(row);
}

// The row is only read, while the schedule parts are a local copy whose fields are moved into the
// task, so parts must not be used after those moves.
model::Task taskFromRow(const IndependentTask& row, std::optional<std::int64_t> seq) {
  model::ScheduleParts parts = rowScheduleParts(row);
  model::Task task;
  task.uuid = row.uuid;
  task.planPk = model::linkIdOrNone(row.planPk);
  task.link = model::LinkModel{.parentId = model::linkIdOrNone(row.parentId),
                               .progressId = model::linkIdOrNone(row.progressId)};
  task.content = row.content;
  task.date = std::move(parts.date);
  task.startTime = std::move(parts.startTime);
  task.timezone = std::move(parts.timezone);
  // Taken from the raw column and not from the parsed parts, so the stored instant is kept beside
  // the date and start time derived from it.
  task.scheduledTs = row.startAtUtc;
  task.style = styleOf(row);
  // Read when shown: a list of the day never shows it.
  task.assign = model::LazyAssign::fromTaskColumn(row.assign, row.uuid);
  // A given key wins whatever its value, zero included. With a key of 40 and a row seq of 7 the
  // task gets 40; without a key it gets 7.
  task.seq = seq.value_or(row.seq);
  task.done = row.done;
  task.deleted = row.deleted;
  task.completedAt = localFromStoredMillis(row.completedAt, "completed_at");
  task.updatedAt = localFromStoredMillis(row.updatedAt, "updated_at");
  task.createdAt = localFromStoredMillis(row.createdAt, "created_at");
  task.tag = splitTags(row.tagsJoined);
  task.notificationId = row.notificationId;
  task.sync = syncFromRow(row);
  return task;
}

model::PTask pTaskFromRow(const PotentialTask& row, std::optional<std::int64_t> seq) {
  model::ScheduleParts parts = rowScheduleParts(row);
  model::PTask pTask;
  pTask.uuid = row.uuid;
  pTask.planPk = row.planPk;
  if (const auto parent = model::linkIdOrNone(row.parentId)) {
    pTask.link = model::LinkModel{.parentId = parent};
  }
  // whichDay is not optional, so a row without a date gets the model's empty date as its marker.
  pTask.whichDay = parts.date.value_or(model::emptyDate());
  pTask.timezone = std::move(parts.timezone);
  pTask.seq = seq.value_or(row.seq);
  pTask.startTime = std::move(parts.startTime);
  pTask.content = row.content;
  pTask.deleted = row.deleted;
  pTask.changed = row.changed;
  return pTask;
}

// Passes on only the order row's seq. Without an order row the key is none, and pTaskFromRow falls
// back to the row's own seq.
model::PTask pTaskFromJoinedRow(const PotentialTask& row, const std::optional<GlobalOrder>& order) {
  return pTaskFromRow(row, order ? std::optional<std::int64_t>(order->seq) : std::nullopt);
}

model::ProgressDebtModel progressDebtModelFromRow(const TaskProgressSituation& row) {
  model::ProgressDebtModel account;
  account.uuid = row.uuid;
  account.name = row.name;
  account.desc = row.desc;
  account.duration = durationFromStoredMillis(row.duration, "duration");
  account.unit = row.unit;
  // An unknown mode or direction text does not fail the row: each has a fixed fallback, so the
  // account still loads with its balances.
  account.mode =
      model::progressDebtModeFromColumn(row.mode).value_or(model::ProgressDebtMode::time);
  account.intValue = row.intValue;
  account.floatValue = row.floatValue;
  account.direction = model::enumByName<model::ProgressDebtDirection>(row.direction)
                          .value_or(model::ProgressDebtDirection::reverse);
  account.seq = row.seq;
  account.deleted = row.deleted;
  account.times = row.times;
  account.createdAt = localFromStoredMillis(row.createdAt, "created_at");
  account.updatedAt = localFromStoredMillis(row.updatedAt, "updated_at");
  account.sync = syncFromRow(row);
  return account;
}

// The two amounts of time and count are carried as signed changes, and the duration change is held
// at the limits in the same way as an account's balance.
model::TaskPgrLogModel taskPgrLogModelFromRow(const TaskProgressLog& row) {
  return model::TaskPgrLogModel{
      .uuid = row.uuid,
      .progressId = row.progressId,
      .delta4duration = durationFromStoredMillis(row.delta4duration, "delta4duration"),
      .delta4int = row.delta4int,
      .delta4float = row.delta4float,
      .delta4times = row.delta4times,
      .reason = model::progressLogReasonByName(row.reason),
      .revertedLogId = row.revertedLogId,
      .relatedTaskId = row.relatedTaskId,
      .createdAt = row.createdAt,
  };
}

// No order key is passed to taskFromRow, so the wrapper and the task inside it carry the same seq.
std::vector<model::TaskWrapper> wrapTaskRows(const std::vector<IndependentTask>& rows) {
  std::vector<model::TaskWrapper> items;
  items.reserve(rows.size());
  for (const IndependentTask& row : rows) {
    items.push_back(model::TaskWrapper::task(row.seq, taskFromRow(row)));
  }
  return items;
}

}  // namespace qm::data
