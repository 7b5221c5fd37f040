/*
 * Derives new values from a task or potential task for the detail pages. The edit functions copy
 * their argument, change the copy and return it, so an edit is lost unless the caller keeps the
 * result. Day and clock edits meet in startTime, which carries both: withDate replaces its day,
 * withStartClock its hour and minute. Only createPlanFromTask reaches the database, through
 * planFromTask, a bounds check and an insert.
 */
#include "engine/taskdetails.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/partialdatetime.h"
#include "model/planholding.h"
#include "model/planmodel.h"
#include "services/applocalizations.h"

namespace qm::engine {
namespace {

// An empty zone name counts as no zone, so the task then falls back to the settings zone.
bool hasZone(const std::optional<std::string>& zone) {
  return zone && !zone->empty();
}

// Two is the minimum width: 5 gives "05", while 123 keeps all its digits.
std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::vector<std::string> reminderDiagnosticReasons(const model::Task& task,
                                                   const std::optional<std::string>& settingsZone,
                                                   std::int64_t nowMillis,
                                                   bool notificationsAvailable,
                                                   const services::AppLocalizations& texts) {
  if (task.deleted) {
    return {texts.pick("任务已删除", "Task is already deleted")};
  }
  if (task.done) {
    return {texts.pick("任务已完成", "Task is already completed")};
  }
  std::vector<std::string> reasons;
  if (!task.date) {
    reasons.push_back(texts.pick("没有设定日期", "No date set"));
  }
  if (!task.startTime) {
    reasons.push_back(texts.pick("没有设定开始时间", "No start time set"));
  }
  // Both parts are needed to form an instant, so a task lacking either gets the missing-part
  // reason above and no past check.
  if (task.date && task.startTime) {
    const std::optional<std::string> zone = hasZone(task.timezone) ? task.timezone : settingsZone;
    const std::optional<std::int64_t> start =
        model::PartialDateTime::fromParts(task.date, task.startTime, zone).toEpochMs();
    // A start that yields no instant adds no reason, and the comparison is strict: a start equal
    // to nowMillis has not passed.
    if (start && *start < nowMillis) {
      reasons.push_back(texts.pick("开始时间已过去", "Start time has passed"));
    }
  }
  if (!notificationsAvailable) {
    reasons.push_back(texts.pick("桌面通知不可用", "Desktop notifications are unavailable"));
  }
  return reasons;
}

std::string reminderDiagnosticsHeading(const services::AppLocalizations& texts) {
  return texts.pick("当前任务不会到点提醒，因为：", "This task will not remind you because:");
}

model::Task withDone(const model::Task& task, bool done) {
  model::Task next = task;
  next.done = done;
  // Set together with done so the two agree; marking an already done task as done again replaces
  // its earlier completion time.
  next.completedAt =
      done ? std::optional<model::DateTime>(model::DateTime::nowLocal()) : std::nullopt;
  return next;
}

model::Task withDate(const model::Task& task, const std::optional<model::DateTime>& date) {
  model::Task next = task;
  next.date = date;
  // Without this the start would stay on the old day: a start of 2026-12-10 09:30 with the date
  // 2026-12-14 becomes 2026-12-14 09:30.
  if (date && task.startTime) {
    next.startTime = model::DateTime::local(date->year(), date->month(), date->day(),
                                            task.startTime->hour(), task.startTime->minute());
  }
  return next;
}

model::Task withStartClock(const model::Task& task, const std::optional<model::DateTime>& picked) {
  model::Task next = task;
  if (!picked) {
    next.startTime = std::nullopt;
    return next;
  }
  // A first pick of 09:30 is held as 09:30 on 1 January of year 0; a later withDate call moves it
  // to the chosen day and keeps the clock.
  const model::DateTime day = task.startTime.value_or(model::DateTime::local(0, 1, 1));
  next.startTime =
      model::DateTime::local(day.year(), day.month(), day.day(), picked->hour(), picked->minute());
  return next;
}

model::PTask withStartClock(const model::PTask& pTask,
                            const std::optional<model::DateTime>& picked) {
  model::PTask next = pTask;
  if (!picked) {
    next.startTime = std::nullopt;
    return next;
  }
  // whichDay is not optional, so no placeholder day is needed here.
  const model::DateTime& day = pTask.whichDay;
  next.startTime =
      model::DateTime::local(day.year(), day.month(), day.day(), picked->hour(), picked->minute());
  return next;
}

model::Task withCompletedClock(const model::Task& task, int hour, int minute) {
  if (!task.completedAt) {
    return task;
  }
  model::Task next = task;
  const model::DateTime& at = *task.completedAt;
  next.completedAt = model::DateTime::local(at.year(), at.month(), at.day(), hour, minute);
  return next;
}

std::string formatDateTime(const model::DateTime& value) {
  return std::to_string(value.year()) + "-" + twoDigits(value.month()) + "-" +
         twoDigits(value.day()) + " " + model::formatHm(value);
}

std::string standardDateTimeText(const model::DateTime& value) {
  char text[64];
  const int year = value.year();
  // Years before 0 and after 9999 keep their sign and digits.
  if (year >= 0 && year <= 9999) {
    std::snprintf(text, sizeof text, "%04d", year);
  } else {
    std::snprintf(text, sizeof text, "%d", year);
  }
  std::string out = text;
  std::snprintf(text, sizeof text, "-%02d-%02d %02d:%02d:%02d.%03d", value.month(), value.day(),
                value.hour(), value.minute(), value.second(), value.millisecond());
  out += text;
  // The digits continue the milliseconds: 5 milliseconds and 42 microseconds read ".005042".
  if (value.microsecond() != 0) {
    std::snprintf(text, sizeof text, "%03d", value.microsecond());
    out += text;
  }
  if (value.isUtc()) {
    out += "Z";
  }
  return out;
}

model::Plan planFromTask(const model::Task& task) {
  model::PlanModel plan;
  // Wrapped as a JSON string, not parsed, so content that looks like JSON stays plain text.
  plan.desc = model::Json(task.content);
  plan.tag = task.tag;
  if (task.startTime) {
    plan.at = model::formatHm(*task.startTime);
  }
  plan.style = task.style;
  plan.assign = task.assign;
  return model::Plan::create(std::move(plan), model::UuidBytes::zero(), task.seq);
}

model::UuidBytes createPlanFromTask(data::AppDatabase& database, const model::Task& task) {
  // The bounds check runs before the insert, so a plan over the bounds throws with the database
  // untouched.
  const model::Plan plan = planFromTask(task);
  // A task's tags are not bounded as a plan's definition is.
  model::requireWithinPlanBounds(plan.model);
  return data::PlanInfosDao(database).insertPlan(plan);
}

}  // namespace qm::engine
