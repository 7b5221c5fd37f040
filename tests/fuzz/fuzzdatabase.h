#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/appdatabase.h"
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

// A fresh database in memory for one input, on a clock that stands still at 2025-03-14 12:00 UTC
// with local time in Shanghai, so that an input behaves the same on every run.
struct FuzzDatabase {
  test::ScopedManualClock clock{model::DateTime::utc(2025, 3, 14, 12)};
  model::ScopedLocalZone local{"Asia/Shanghai"};
  test::ManualScheduler scheduler;
  data::AppDatabase db{":memory:", scheduler};
  CountingReminders reminders;

  std::int64_t count(std::string_view sql) {
    return db.queryScalar<std::int64_t>(sql).value_or(-1);
  }
};

}  // namespace qm::fuzz
