/*
 * Pins the values that the companions for tasks and potential tasks carry into their columns. A
 * table of schedule cases goes through a real insert, and the stored row is compared with literals
 * worked out by hand before the update form is held to the same type and instant. The other tests
 * mostly build a companion directly and ask for each field whether it is present, since an absent
 * field is left out of the write. Insert and update forms differ mainly in the uuid, the sync
 * fields and the timestamps.
 */
#include "data/taskcompanions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "model/datetime.h"
#include "model/jsontext.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::data {
namespace {

using model::DateTime;
using test::TaskDatabase;

// What the five schedule columns hold after an insert; local time is Shanghai (UTC+8).
struct ScheduleCase {
  const char* name;
  std::optional<DateTime> date;
  std::optional<DateTime> startTime;
  std::optional<std::string> zone;
  const char* timeType;
  const char* storedZone;
  // Milliseconds since the epoch. 0 means that no instant is stored: every undated case has it,
  // and so does a zoned date without a time.
  std::int64_t startAtUtc;
  const char* localDate;
  const char* localTime;
  friend void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }
};

using test::march14;

// Shanghai is 8 hours ahead of UTC, so 08:30 on 14 March is 00:30 UTC and local midnight is 16:00
// UTC on 13 March. New York is already on summer time (UTC-4) that day, so 08:00 there is 12:00
// UTC. A floating date without a time falls back to midnight, whereas a zoned one gets no instant.
const ScheduleCase scheduleCases[] = {
    {"FloatingWithTimeStoresTheLocalInstant", march14, TaskDatabase::at(8, 30), std::nullopt,
     "floating", "", DateTime::utc(2025, 3, 14, 0, 30).millisSinceEpoch(), "2025-03-14",
     "08:30:00"},
    {"FloatingWithoutTimeStoresLocalMidnight", march14, std::nullopt, std::nullopt, "floating", "",
     DateTime::utc(2025, 3, 13, 16).millisSinceEpoch(), "2025-03-14", ""},
    {"AnEmptyZoneTextIsFloating", march14, TaskDatabase::at(8, 30), std::string(), "floating", "",
     DateTime::utc(2025, 3, 14, 0, 30).millisSinceEpoch(), "2025-03-14", "08:30:00"},
    {"ZonedWithTimeStoresTheInstantInItsZone", march14, TaskDatabase::at(8), "America/New_York",
     "absolute", "America/New_York", DateTime::utc(2025, 3, 14, 12).millisSinceEpoch(),
     "2025-03-14", "08:00:00"},
    {"ZonedWithoutTimeKeepsItsDateWithoutInstant", march14, std::nullopt, "America/New_York",
     "absolute", "America/New_York", 0, "2025-03-14", ""},
    {"UndatedFloatingKeepsOnlyItsClock", std::nullopt, TaskDatabase::at(8, 30), std::nullopt,
     "floating", "", 0, "", "08:30:00"},
    {"UndatedZonedStoresNothingOfADay", std::nullopt, std::nullopt, "Asia/Tokyo", "absolute",
     "Asia/Tokyo", 0, "", ""},
};

class StoredScheduleTest : public ::testing::TestWithParam<ScheduleCase> {
 protected:
  TaskDatabase t;
};

TEST_P(StoredScheduleTest, InsertWritesTheFiveScheduleColumns) {
  const ScheduleCase& c = GetParam();
  model::Task task = TaskDatabase::task("task", c.date, c.startTime, c.zone);
  task.scheduledTs = 123;  // never written: the instant always comes from date, time and zone
  const model::UuidBytes uuid = IndependentTasksDao(t.db).insertTask(task);
  const Row row = t.db.query(
      "SELECT time_type, timezone, start_at_utc, local_date, local_time FROM independent_tasks "
      "WHERE uuid = ?",
      uuid)[0];
  EXPECT_EQ(row.text("time_type"), c.timeType);
  EXPECT_EQ(row.text("timezone"), c.storedZone);
  EXPECT_EQ(row.integer("start_at_utc"), c.startAtUtc);
  EXPECT_EQ(row.text("local_date"), c.localDate);
  EXPECT_EQ(row.text("local_time"), c.localTime);
  // The update form writes the same columns.
  task.uuid = uuid;
  // The uuid has to be set first, because the update form throws without one.
  const IndependentTasksCompanion update = taskToUpdateCompanion(task);
  EXPECT_EQ(update.timeType.value(), c.timeType);
  EXPECT_EQ(update.startAtUtc.value(), c.startAtUtc);
}

INSTANTIATE_TEST_SUITE_P(Tasks, StoredScheduleTest, ::testing::ValuesIn(scheduleCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TaskCompanions, TheInsertFormTakesANewUuidAndLeavesTheSyncColumnsToTheDefaults) {
  TaskDatabase t;
  model::Task task = TaskDatabase::task("task", march14);
  // Set only to show that the insert form ignores it and makes its own.
  task.uuid = model::UuidBytes::random();
  task.tag = {"a", "b"};
  task.sync.enableSync = false;
  task.sync.syncStatus = model::SyncStatus::applied;
  task.sync.lastModifiedBy = "peer";
  task.completedAt = DateTime::utcFromMicros(-500);  // 1969-12-31 23:59:59.9995 UTC
  const IndependentTasksCompanion insert = taskToCompanion(task);
  EXPECT_NE(insert.uuid.value(), *task.uuid);
  // Absent is not the same as empty: these three are left to the table's defaults, while
  // lastModifiedBy below is written as an empty text in place of "peer".
  EXPECT_FALSE(insert.syncStatus.present());
  EXPECT_FALSE(insert.updatedAt.present());
  EXPECT_FALSE(insert.createdAt.present());
  EXPECT_EQ(insert.lastModifiedBy.value(), "");
  // The insert form copies this flag from the task; the update form leaves it out.
  EXPECT_EQ(insert.enableSync.value(), false);
  EXPECT_EQ(insert.tagsJoined.value(), "a,b");
  // -500 microseconds are -0.5 ms. Rounding down gives -1; dropping the fraction would give 0, the
  // epoch itself.
  EXPECT_EQ(insert.completedAt.value(), -1);  // rounded down, not towards zero
}

TEST(TaskCompanions, TheAssignColumnIsTheAssignmentsCompactText) {
  model::Assign other;
  other.url = "https://example.org/hook";
  other.data = model::JsonValue(model::Json::parse(R"({"k":"值"})"));
  model::Assign onlyAuth;
  onlyAuth.auth = "";
  // Covers an untouched assignment, one with a url and non-ASCII data, and one where just auth is
  // assigned, as an empty text. The expected text comes from the same compactText call, so this
  // pins agreement with toJson, not a literal format.
  for (const model::Assign& assign : {model::Assign{}, other, onlyAuth}) {
    model::Task task = TaskDatabase::task("task", march14);
    task.assign = assign;
    task.uuid = model::UuidBytes::random();
    const std::string expected = model::compactText(assign.toJson());
    EXPECT_EQ(taskToCompanion(task).assign.value(), expected);
    EXPECT_EQ(taskToUpdateCompanion(task).assign.value(), expected);
  }
}

TEST(TaskCompanions, TheUpdateFormMarksTheRowPendingNowAndNeedsAUuid) {
  TaskDatabase t;
  model::Task task = TaskDatabase::task("task", march14);
  // The inner catch checks the message and throws again. Without the rethrow the outer macro would
  // see no exception and fail.
  EXPECT_THROW(
      {
        try {
          taskToUpdateCompanion(task);
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "Task id cannot be null when updating");
          throw;
        }
      },
      std::invalid_argument);
  task.uuid = model::UuidBytes::random();
  const IndependentTasksCompanion update = taskToUpdateCompanion(task);
  EXPECT_EQ(update.uuid.value(), *task.uuid);
  // Holds only while the clock stands still between building the companion and this second
  // reading.
  EXPECT_EQ(update.updatedAt.value(), model::nowMillis());
  EXPECT_EQ(update.syncStatus.value(), model::SyncStatus::pending);
  EXPECT_EQ(update.lastModifiedBy.value(), "");
  EXPECT_FALSE(update.createdAt.present());
  EXPECT_FALSE(update.version.present());
  EXPECT_FALSE(update.enableSync.present());
  // The field is present and holds an explicit none, unlike the absent fields above.
  EXPECT_FALSE(update.style.value().has_value());
}

TEST(TaskCompanions, APotentialTaskWithAnEmptyZoneIsFloatingAndOneWithoutTimeHasNoInstant) {
  TaskDatabase t;
  const model::UuidBytes plan = t.insertPlan();
  // The returned uuids follow the order of the arguments, which the two indexed reads below rely
  // on.
  const auto uuids = PotentialTasksDao(t.db).insertPotentialTasks({
      TaskDatabase::pTask(plan, "empty zone", march14, TaskDatabase::at(9), std::string()),
      TaskDatabase::pTask(plan, "zoned", march14, std::nullopt, "Asia/Tokyo"),
  });
  const PotentialTask floating = t.pTaskRow(uuids[0]);
  EXPECT_EQ(floating.timeType, "floating");
  // 09:00 in Shanghai is 01:00 UTC.
  EXPECT_EQ(floating.startAtUtc, DateTime::utc(2025, 3, 14, 1).millisSinceEpoch());
  const PotentialTask zoned = t.pTaskRow(uuids[1]);
  EXPECT_EQ(zoned.timeType, "absolute");
  EXPECT_EQ(zoned.startAtUtc, 0);
  EXPECT_EQ(zoned.localDate, "2025-03-14");
}

TEST(TaskCompanions, ThePotentialTaskUpdateFormAlwaysMarksItChanged) {
  TaskDatabase t;
  model::PTask pTask = TaskDatabase::pTask(model::UuidBytes::random(), "p", march14);
  pTask.changed = false;
  const PotentialTasksCompanion update = pTaskToUpdateCompanion(pTask);
  // The model says false, yet the update form sets true; the insert form checked last keeps the
  // model's value.
  EXPECT_EQ(update.changed.value(), true);
  // Unlike the update form of a task, this one does not carry the uuid.
  EXPECT_FALSE(update.uuid.present());
  EXPECT_FALSE(update.createdAt.present());
  EXPECT_EQ(update.updatedAt.value(), model::nowMillis());
  EXPECT_EQ(potentialTaskToCompanion(pTask).changed.value(), false);
}

}  // namespace
}  // namespace qm::data
