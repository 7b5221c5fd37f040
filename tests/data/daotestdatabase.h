#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/stream.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::test {

// A fresh database file per test, a clock that stands still at 2026-03-10 12:00 in Shanghai
// (the local zone) and a scheduler that runs watched queries when told.
class DaoTest : public ::testing::Test {
 protected:
  // Opened before the test, so the writes that create the file reach no watcher.
  void SetUp() override { db.open(); }

  static model::DateTime startTime() { return model::DateTime::utc(2026, 3, 10, 4); }

  // A plan not stored yet, with the description as its text.
  static model::Plan plan(const std::string& desc, std::int64_t seq = 0);

  std::int64_t count(const std::string& sql) {
    return db.queryScalar<std::int64_t>(sql).value_or(-1);
  }

  // Makes the next insert into the table fail inside SQLite when the condition on NEW holds.
  void failInsertsWhen(const std::string& table, const std::string& condition) {
    db.executeUncached("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table + " WHEN " +
                       condition + " BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  }

  // The values a stream gives while the scheduler runs its due work.
  template <class T>
  class Recorder {
   public:
    Recorder(const model::Stream<T>& stream, ManualScheduler& scheduler) : m_scheduler(scheduler) {
      m_subscription = stream.subscribe([this](const T& value) { m_values.push_back(value); },
                                        [this](std::exception_ptr) { ++m_errors; });
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<T>& values() {
      m_scheduler.runPending();
      return m_values;
    }
    int errors() {
      m_scheduler.runPending();
      return m_errors;
    }

   private:
    ManualScheduler& m_scheduler;
    std::vector<T> m_values;
    int m_errors = 0;
    model::Subscription m_subscription;
  };

  template <class T>
  Recorder<T> record(const model::Stream<T>& stream) {
    return Recorder<T>(stream, scheduler);
  }

  model::ScopedLocalZone zone{"Asia/Shanghai"};
  ScopedManualClock clock{startTime()};
  TempDir dir;
  ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
};

}  // namespace qm::test
