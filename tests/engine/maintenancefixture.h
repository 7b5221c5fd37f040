#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "model/clock.h"
#include "model/logger.h"
#include "model/progressdebtmodel.h"
#include "model/uuidbytes.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/memorypreferences.h"

namespace qm::test {

// A temporary database and an in-memory preferences store per test, the clock standing at
// 2025-03-14 12:00 UTC (20:00 in Shanghai, the local zone), rows that were trashed or logged a
// given time ago, and the warnings logged during the test.
class MaintenanceFixture : public testing::Test {
 public:
  static constexpr std::int64_t hourMs = 3'600'000;
  static constexpr std::int64_t dayMs = 24 * hourMs;

  TaskDatabase base;
  data::AppDatabase& db = base.db;
  std::shared_ptr<MemoryPreferences> store = std::make_shared<MemoryPreferences>();
  std::vector<std::string> warnings;
  model::ScopedLogSink sink{[this](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  }};

  ManualClock& clock() { return base.clock.clock(); }
  static std::int64_t nowMs() { return model::nowMillis(); }

  // Runs `body` with the clock `msAgo` milliseconds back, then puts the clock back.
  template <class Body>
  auto earlier(std::int64_t msAgo, Body body) {
    const std::int64_t saved = clock().nowMicros();
    clock().advanceMillis(-msAgo);
    struct Restore {
      ManualClock& clock;
      std::int64_t micros;
      ~Restore() { clock.set(micros); }
    } restore{clock(), saved};
    return body();
  }

  // A task (with its order row) that went to the trash `msAgo` milliseconds ago.
  model::UuidBytes trashedTask(std::string content, std::int64_t msAgo) {
    return earlier(msAgo, [&] {
      data::IndependentTasksDao tasks(db);
      const model::UuidBytes uuid = tasks.insertTask(
          TaskDatabase::task(std::move(content), model::DateTime::local(2024, 9, 1)));
      tasks.softDeleteTask(uuid);
      return uuid;
    });
  }
  // A task (with its order row) last changed `msAgo` milliseconds ago and never deleted.
  model::UuidBytes keptTask(std::string content, std::int64_t msAgo) {
    return earlier(msAgo, [&] {
      return data::IndependentTasksDao(db).insertTask(
          TaskDatabase::task(std::move(content), model::DateTime::local(2024, 9, 1)));
    });
  }
  // A potential task (with its order row) that went to the trash `msAgo` milliseconds ago.
  model::UuidBytes trashedPTask(std::string content, std::int64_t msAgo) {
    return earlier(msAgo, [&] {
      if (!m_plan) {
        m_plan = base.insertPlan();
      }
      data::PotentialTasksDao pTasks(db);
      const model::UuidBytes uuid =
          pTasks
              .insertPotentialTasks({TaskDatabase::pTask(*m_plan, std::move(content),
                                                         model::DateTime::local(2024, 9, 1))})
              .front();
      pTasks.softDeletePotentialTask(uuid);
      return uuid;
    });
  }

  // A progress-log entry written `msAgo` milliseconds ago.
  void logEntry(std::int64_t msAgo) {
    earlier(msAgo, [&] {
      if (!m_account) {
        m_account = data::TaskProgressDao(db).insertSituation(model::newProgressAccountModel(
            model::ProgressDebtMode::time, "reading", 1, model::SyncModel::initial()));
      }
      data::TaskProgressDao(db).adjustProgressAccount(*m_account, std::chrono::minutes(5), 1,
                                                      model::ProgressLogReason::manualAdjust);
    });
  }

  bool exists(const std::string& table, const model::UuidBytes& uuid) {
    // The table name is one of the tests' own constants; names cannot be bound.
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM " + table + " WHERE uuid = ?", uuid)
               .value_or(0) > 0;
  }
  std::int64_t orderRows(const model::UuidBytes& uuid) {
    return db
        .queryScalar<std::int64_t>("SELECT count(*) FROM global_orders WHERE entity_uuid = ?", uuid)
        .value_or(-1);
  }
  std::int64_t count(const std::string& table) { return base.count(table); }

  // Makes every delete from the table fail, as a full disk would.
  void failDeletesOf(const std::string& table) {
    db.executeUncached("CREATE TRIGGER fail_delete_" + table + " BEFORE DELETE ON " + table +
                       " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  }
  void healDeletesOf(const std::string& table) {
    db.executeUncached("DROP TRIGGER fail_delete_" + table);
  }

 private:
  std::optional<model::UuidBytes> m_plan;
  std::optional<model::UuidBytes> m_account;
};

}  // namespace qm::test
