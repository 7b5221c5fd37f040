/*
 * Checks the rule that decides whether a moment lies after the configured start of the day. Only
 * the clock fields of the two times are compared, down to the microsecond, and the exact start
 * does not yet count as after it. When no start is set, 06:00 applies.
 */
#include "services/daystart.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/datetime.h"
#include "model/settingsmodel.h"

namespace qm::services {
namespace {

using model::DateTime;
using model::SettingsModel;

// An empty dayStart stands for a setting that was never made, which is judged against 06:00.
struct DayStartCase {
  const char* description;
  std::optional<DateTime> dayStart;
  DateTime time;
  bool after;
};

TEST(DayStartTest, TheDayBeginsStrictlyAfterItsStart) {
  // The year-zero date is only a carrier for the clock time, which is why the cases below can use
  // other dates.
  const DateTime sevenOhFive = DateTime::local(0, 1, 1, 7, 5);
  const DayStartCase cases[] = {
      {"unset, exactly 06:00", std::nullopt, DateTime::local(2025, 3, 1, 6, 0, 0, 0, 0), false},
      {"unset, one microsecond later", std::nullopt, DateTime::local(2025, 3, 1, 6, 0, 0, 0, 1),
       true},
      {"unset, one microsecond earlier", std::nullopt,
       DateTime::local(2025, 3, 1, 5, 59, 59, 999, 999), false},
      {"unset, late evening", std::nullopt, DateTime::local(2025, 3, 1, 23, 59), true},
      {"unset, midnight", std::nullopt, DateTime::local(2025, 3, 1), false},
      {"07:05, exactly", sevenOhFive, DateTime::local(2024, 2, 29, 7, 5), false},
      {"07:05, one millisecond later", sevenOhFive, DateTime::local(2024, 2, 29, 7, 5, 0, 1), true},
      {"07:05, at 06:30", sevenOhFive, DateTime::local(2024, 2, 29, 6, 30), false},
      {"07:05, a zoned time is read on its own clock", sevenOhFive,
       DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 7, 6), true},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh default record, so no start time carries over from the case
    // before.
    const SettingsModel settings = SettingsModel{}.copyWith({.dayStartTime = c.dayStart});
    EXPECT_EQ(isAfterDayStart(settings, c.time), c.after) << c.description;
  }
}

TEST(DayStartTest, TheDefaultStartIsSixOnYearZeroLocalTime) {
  EXPECT_EQ(defaultDayStartTime(), DateTime::local(0, 1, 1, 6));
  EXPECT_TRUE(defaultDayStartTime().isLocal());
}

TEST(DayStartTest, CompareClockTimeLooksOnlyAtTheClockInOrderOfSignificance) {
  const DateTime base = DateTime::local(2025, 3, 1, 10, 20, 30, 400, 500);
  EXPECT_EQ(compareClockTime(base, DateTime::local(0, 1, 1, 10, 20, 30, 400, 500)), 0);
  // The fields are compared as they read, without converting between UTC and local time, so the
  // result does not depend on the zone of the machine.
  EXPECT_EQ(compareClockTime(base, DateTime::utc(1999, 12, 31, 10, 20, 30, 400, 500)), 0);
  EXPECT_GT(compareClockTime(base, DateTime::local(2025, 3, 1, 10, 20, 30, 400, 499)), 0);
  // 401 ms with 0 µs is later than 400 ms with 500 µs: the millisecond decides before the
  // microsecond is looked at.
  EXPECT_LT(compareClockTime(base, DateTime::local(2025, 3, 1, 10, 20, 30, 401)), 0);
  EXPECT_LT(compareClockTime(base, DateTime::local(2025, 3, 1, 10, 20, 31)), 0);
  // The hour decides before the minute, the minute before the second.
  EXPECT_GT(compareClockTime(base, DateTime::local(2025, 3, 1, 9, 59, 59, 999, 999)), 0);
  EXPECT_LT(compareClockTime(base, DateTime::local(2025, 3, 1, 10, 21, 0)), 0);
  // A later date with an earlier clock is still earlier.
  EXPECT_LT(compareClockTime(DateTime::local(2030, 1, 1, 1), DateTime::local(2020, 1, 1, 2)), 0);
}

}  // namespace
}  // namespace qm::services
