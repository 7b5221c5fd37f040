#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/appdatabase.h"
#include "model/assign.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/planmodel.h"
#include "model/ptask.h"
#include "model/task.h"
#include "model/uuidbytes.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::test {

// The day the fixture's clock stands on, as a floating date.
inline const model::DateTime march14 = model::DateTime::local(2025, 3, 14);

// A fresh database file per test, a clock that stands still at 2025-03-14 12:00 UTC and local
// time in Shanghai (no daylight saving), with small builders of tasks and raw rows.
struct TaskDatabase {
  TempDir dir;
  ScopedManualClock clock{model::DateTime::utc(2025, 3, 14, 12)};
  model::ScopedLocalZone local{"Asia/Shanghai"};
  ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};

  static model::Task task(std::string content, std::optional<model::DateTime> date,
                          std::optional<model::DateTime> startTime = std::nullopt,
                          std::optional<std::string> zone = std::nullopt, std::int64_t seq = 0) {
    model::Task out;
    out.content = std::move(content);
    out.date = std::move(date);
    out.startTime = std::move(startTime);
    out.timezone = std::move(zone);
    out.seq = seq;
    return out;
  }

  static model::PTask pTask(const model::UuidBytes& plan, std::string content,
                            const model::DateTime& day,
                            std::optional<model::DateTime> startTime = std::nullopt,
                            std::optional<std::string> zone = std::nullopt, std::int64_t seq = 0) {
    model::PTask out;
    out.planPk = plan;
    out.content = std::move(content);
    out.whichDay = day;
    out.startTime = std::move(startTime);
    out.timezone = std::move(zone);
    out.seq = seq;
    return out;
  }

  // A clock time on no particular day.
  static model::DateTime at(int hour, int minute = 0, int second = 0) {
    return model::DateTime::local(0, 1, 1, hour, minute, second);
  }

  // A plan row the potential tasks can join.
  model::UuidBytes insertPlan(std::string description = "plan");

  // A task row written as stored, for schedules no Task value produces (fractions of a second,
  // damaged zones). No order row.
  model::UuidBytes insertRawTask(std::string content, std::string timeType, std::string zone,
                                 std::int64_t startAtUtc, std::string localDate,
                                 std::string localTime = "", std::int64_t seq = 0);

  model::UuidBytes insertRawPTask(const model::UuidBytes& plan, std::string content,
                                  std::string timeType, std::string zone, std::int64_t startAtUtc,
                                  std::string localDate, std::int64_t seq = 0) {
    const model::UuidBytes uuid = model::UuidBytes::random();
    db.insert(db.potentialTasks(),
              data::PotentialTasksCompanion::insert(
                  std::move(zone), std::move(timeType), startAtUtc, std::move(localDate),
                  std::string(), uuid, plan, seq, std::move(content), false, false));
    return uuid;
  }

  data::IndependentTask taskRow(const model::UuidBytes& uuid) {
    return *db.selectSingle(db.independentTasks(), "SELECT * FROM independent_tasks WHERE uuid = ?",
                            uuid);
  }
  data::PotentialTask pTaskRow(const model::UuidBytes& uuid) {
    return *db.selectSingle(db.potentialTasks(), "SELECT * FROM potential_tasks WHERE uuid = ?",
                            uuid);
  }
  std::int64_t count(const std::string& table) {
    // The table name is one of the tests' own constants; names cannot be bound.
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM " + table).value_or(-1);
  }
  // Rows written by this connection so far: unchanged across a call that writes nothing.
  std::int64_t totalChanges() {
    return db.queryScalar<std::int64_t>("SELECT total_changes()").value_or(-1);
  }
};

}  // namespace qm::test
