/*
 * Exercises the once-a-day check that counts the unfinished tasks of the calendar day before now,
 * in the settings' zone. Each test writes task rows, sets the fixture's clock and calls check(): a
 * number means the check ran, an empty result that it was not due. A run leaves its time as a
 * marker in the preference store, and that marker is what holds back a second run on the same day.
 * The order of clock settings and checks within a test therefore matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/maintenancemarkers.h"
#include "engine/yesterdaytaskscheckservice.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/settingsmodel.h"
#include "tests/engine/maintenancefixture.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::SettingsModel;
using model::UuidBytes;
using Value = test::MemoryPreferences::Value;

// Shanghai is eight hours ahead of UTC all through 2025, so midnight on the 14th here is 16:00 UTC
// on the 13th.
DateTime shanghai(int day, int hour, int minute = 0, int second = 0, int milli = 0, int micro = 0) {
  return DateTime::zoned("Asia/Shanghai", 2025, 3, day, hour, minute, second, milli, micro);
}

class YesterdayCheckTest : public test::MaintenanceFixture {
 protected:
  SettingsModel settings = [] {
    SettingsModel s;
    s.timezone = "Asia/Shanghai";
    return s;
  }();

  // Builds a new service for each call, as a fresh program start would, so only the database and
  // the preference store carry anything from one check to the next.
  std::optional<std::int64_t> check() {
    return YesterdayTasksCheckService(db, *store, settings).run();
  }
  std::optional<Value> marker() { return store->value(lastYesterdayTasksCheckDateKey); }

  // The zone is empty and the start is 0, so the local date alone places the row in a day.
  UuidBytes floating(const std::string& content, const std::string& localDate) {
    return base.insertRawTask(content, "floating", "", 0, localDate);
  }
  // Stores the instant together with the zone that start itself carries, which need not be the
  // zone of the settings.
  UuidBytes absolute(const std::string& content, const DateTime& start) {
    return base.insertRawTask(content, "absolute", start.zoneName(), start.millisSinceEpoch(),
                              model::dateKey(start));
  }
  void markDone(const UuidBytes& uuid) {
    db.execute("UPDATE independent_tasks SET done = 1 WHERE uuid = ?", uuid);
  }
  void markDeleted(const UuidBytes& uuid) {
    db.execute("UPDATE independent_tasks SET deleted = 1 WHERE uuid = ?", uuid);
  }
};

TEST_F(YesterdayCheckTest, CountsTheOpenTasksOfTheDayBeforeAsTheDayListShowsThem) {
  // Today is 14 March in Shanghai; yesterday runs from 13 March 00:00 to 14 March 00:00 there.
  floating("floating, open", "2025-03-13");
  markDone(floating("floating, done", "2025-03-13"));
  markDeleted(floating("floating, trashed", "2025-03-13"));
  absolute("zoned, at the first instant", shanghai(13, 0));
  absolute("zoned, at 23:59:59", shanghai(13, 23, 59, 59));
  absolute("zoned, in the last millisecond", shanghai(13, 23, 59, 59, 999));
  // The start of 0 must not be taken as an instant in 1970; the row counts by its date.
  base.insertRawTask("zoned, with a date and no start time", "absolute", "Asia/Shanghai", 0,
                     "2025-03-13");
  absolute("zoned, at the next midnight", shanghai(14, 0));
  // 20:00 UTC on the 13th is 04:00 on the 14th in Shanghai, so this row belongs to today.
  absolute("zoned, the 13th in UTC but the 14th here", DateTime::utc(2025, 3, 13, 20));
  absolute("zoned, the 12th", shanghai(12, 23, 59, 59, 999));
  floating("floating, today", "2025-03-14");
  base.insertRawTask("no date", "floating", "", 0, "");
  clock().set(shanghai(14, 9));

  // The five are the open floating task, the three zoned ones from 00:00 to 23:59:59.999, and the
  // one with a date but no start time.
  EXPECT_EQ(check(), 5);
  EXPECT_EQ(countUnfinishedTasksOfDate(db, shanghai(13, 12), settings.timezone), 5);
  // Today: the floating task, the one at midnight and the one that is the 13th only in UTC.
  EXPECT_EQ(countUnfinishedTasksOfDate(db, shanghai(14, 12), settings.timezone), 3);
}

TEST_F(YesterdayCheckTest, WaitsUntilTheClockIsPastTheDayStart) {
  struct Case {
    std::string name;
    DateTime now;
    // Only the time of day counts, hence the placeholder date in the cases below; without a value
    // the day starts at 06:00.
    std::optional<DateTime> dayStart;
    bool runs;
  };
  const std::vector<Case> cases{
      {"05:59:59 with the default start", shanghai(14, 5, 59, 59), std::nullopt, false},
      {"06:00:00 exactly: the day has not begun", shanghai(14, 6), std::nullopt, false},
      {"one microsecond after 06:00", shanghai(14, 6, 0, 0, 0, 1), std::nullopt, true},
      {"04:31 with a start of 04:30", shanghai(14, 4, 31), DateTime::local(0, 1, 1, 4, 30), true},
      {"23:00 with a start of 23:30", shanghai(14, 23), DateTime::local(0, 1, 1, 23, 30), false},
  };
  floating("yesterday", "2025-03-13");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker of an earlier case would hold this one back. The write count is read after the
    // removal, so it compares only what the check writes.
    store->remove(lastYesterdayTasksCheckDateKey);
    clock().set(c.now);
    settings.dayStartTime = c.dayStart;
    const int writes = store->writeCount();

    EXPECT_EQ(check(), c.runs ? std::optional<std::int64_t>(1) : std::nullopt);

    EXPECT_EQ(marker().has_value(), c.runs);
    EXPECT_EQ(store->writeCount(), writes + (c.runs ? 1 : 0))
        << "a check that is not due does not touch its marker";
  }
}

TEST_F(YesterdayCheckTest, RunsOnTheFirstStartOfEachLocalDayAndStoresItsMarkerEvenForZero) {
  clock().set(shanghai(14, 6, 30));  // 22:30 UTC on the 13th
  // Zero is a run that found nothing, unlike the empty result of a check that did not run.
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(marker(), std::optional<Value>(std::string("2025-03-14T06:30:00.000+0800")));

  // Later that morning it is already the 14th in UTC too; the marker is read in the settings'
  // zone, so this is still the day it ran.
  clock().set(shanghai(14, 10));
  EXPECT_EQ(check(), std::nullopt);
  clock().set(shanghai(14, 23, 59, 59));
  EXPECT_EQ(check(), std::nullopt);

  floating("open on the 14th", "2025-03-14");
  clock().set(shanghai(15, 7));
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(marker(), std::optional<Value>(std::string("2025-03-15T07:00:00.000+0800")));
}

TEST_F(YesterdayCheckTest, WithoutAZoneTheMarkerIsLocalTimeAndReadBackAsSuch) {
  settings.timezone = std::nullopt;  // local time: Shanghai
  clock().set(shanghai(14, 6, 30));

  EXPECT_EQ(check(), 0);
  // Without a zone in the settings the text carries no offset, where a zoned marker ends in +0800.
  EXPECT_EQ(marker(), std::optional<Value>(std::string("2025-03-14T06:30:00.000")));
  clock().set(shanghai(14, 10));
  EXPECT_EQ(check(), std::nullopt);
}

TEST_F(YesterdayCheckTest, YesterdayIsTheCalendarDayBeforeAlsoAfterALongDay) {
  // 2 November 2025 has 25 hours in New York; at 23:30 that day, 24 hours back is still the 2nd.
  settings.timezone = "America/New_York";
  floating("open on the 1st", "2025-11-01");
  floating("open on the 2nd", "2025-11-02");
  floating("another on the 2nd", "2025-11-02");
  clock().set(DateTime::zoned("America/New_York", 2025, 11, 2, 23, 30));

  // Clocks go back an hour that night, so 24 hours before 23:30 is 00:30 on the 2nd. Counting that
  // day would give 2 instead of 1.
  EXPECT_EQ(check(), 1);
}

TEST_F(YesterdayCheckTest, AMarkerThatCannotBeReadDoesNotHoldTheCheckBack) {
  floating("yesterday", "2025-03-13");
  clock().set(shanghai(14, 9));
  // Two texts that are no date, and a whole number, which is the wrong type for a marker the check
  // writes as text.
  const std::vector<Value> unreadable{std::string("not a date"), std::string(""),
                                      std::int64_t{1741910400000}};
  for (const Value& stored : unreadable) {
    SCOPED_TRACE(testing::PrintToString(stored));
    if (const auto* text = std::get_if<std::string>(&stored)) {
      store->setString(lastYesterdayTasksCheckDateKey, *text);
    } else {
      store->setInt(lastYesterdayTasksCheckDateKey, std::get<std::int64_t>(stored));
    }
    // Cleared for each value, so that the size below shows exactly one warning per unreadable
    // marker.
    warnings.clear();

    EXPECT_EQ(check(), 1);

    EXPECT_EQ(marker(), std::optional<Value>(std::string("2025-03-14T09:00:00.000+0800")));
    EXPECT_EQ(warnings.size(), 1U);
  }
}

TEST_F(YesterdayCheckTest, AFailedCheckLeavesTheMarker) {
  floating("yesterday", "2025-03-13");
  clock().set(shanghai(14, 9));
  settings.timezone = "Mars/Olympus_Mons";
  EXPECT_THROW(check(), model::UnknownZoneError);
  EXPECT_FALSE(marker().has_value());

  settings.timezone = "Asia/Shanghai";
  // With the table gone the count itself fails. The marker may be written only after a successful
  // count, or the day would pass as checked and not be tried again.
  db.executeUncached("ALTER TABLE independent_tasks RENAME TO moved_away");
  EXPECT_THROW(check(), std::exception);
  EXPECT_FALSE(marker().has_value());
}

}  // namespace
}  // namespace qm::engine
