#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/appdatabase.h"
#include "data/tablebase.h"
#include "engine/remindersink.h"
#include "model/clock.h"
#include "model/task.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"

namespace qm::fuzz {

// A reminder service that takes every reminder and hands out new ids.
class CountingReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override { return ++m_last; }
  void cancelReminder(std::int64_t) override {}

 private:
  std::int64_t m_last = 0;
};

// A database in memory on a clock that stands still at 2025-03-14 12:00 UTC with local time in
// Shanghai, kept for every input and emptied before each (creating one per input would be most of
// an input's time), so that an input behaves the same on every run.
struct FuzzDatabase {
  test::ScopedManualClock clock{model::DateTime::utc(2025, 3, 14, 12)};
  model::ScopedLocalZone local{"Asia/Shanghai"};
  test::ManualScheduler scheduler;
  data::AppDatabase db{":memory:", scheduler};
  CountingReminders reminders;

  // Every row gone but the seeded devices, as in a new database; the change reports of the last
  // input run and are dropped.
  void clear() {
    scheduler.runPending();
    db.transaction([&] {
      for (const data::TableBase* table : data::AppDatabase::allTables()) {
        if (table->sqlName() != "devices") {
          db.execute("DELETE FROM \"" + table->sqlName() + "\"");
        }
      }
    });
    scheduler.runPending();
  }

  std::int64_t count(std::string_view sql) {
    return db.queryScalar<std::int64_t>(sql).value_or(-1);
  }
};

}  // namespace qm::fuzz
