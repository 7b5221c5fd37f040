/*
 * Exercises the logic behind a task's detail view: the reasons why a reminder will not fire, edits
 * to date, start, completion and done state, the written forms of times, and turning a task into a
 * plan. The edit functions return a changed copy, so one base task can feed several expectations.
 * A TaskDatabase opens each test that reads the clock or stores rows, and has to be built before
 * the current time is read. The plan tests look at the converted value first and then at what
 * reaches the database.
 */
#include "engine/taskdetails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/planinfosdao.h"
#include "model/errors.h"
#include "model/stylemodel.h"
#include "services/applocalizations.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::engine {
namespace {

using model::DateTime;
using test::TaskDatabase;

const services::AppLocalizations& english() {
  return services::lookupAppLocalizations("en");
}

// Every case is read at 2025-03-14 12:00 UTC, 20:00 in Shanghai (the local zone).
struct DiagnosisCase {
  const char* name;
  model::Task task;
  std::vector<std::string> reasons;
};

// The diagnosis is asked about tasks that want a reminder, so the flag is set here; the task is
// taken by value and the caller's own stays as it was.
model::Task reminding(model::Task task) {
  model::StyleModel style;
  style.reminder = true;
  task.style = style;
  return task;
}

TEST(ReminderDiagnosticsTest, ReasonsFollowTheTaskAndTheClock) {
  TaskDatabase base;
  const DateTime today = test::march14;
  const auto task = [](std::optional<DateTime> date, std::optional<DateTime> start) {
    return reminding(TaskDatabase::task("Water plants", date, start));
  };
  model::Task done = task(today, TaskDatabase::at(21));
  done.done = true;
  // Starts from the finished task, so both flags are set: the single reason expected below shows
  // that deletion is reported ahead of completion.
  model::Task deleted = done;
  deleted.deleted = true;
  // Read in Shanghai, 09:00 would lie eleven hours back, so the empty list expected for this case
  // depends on the task's own zone being used.
  model::Task zoned = task(today, TaskDatabase::at(9));
  // 09:00 in Los Angeles is 17:00 UTC: still ahead.
  zoned.timezone = "America/Los_Angeles";

  const std::vector<DiagnosisCase> cases{
      {"no date, no time", task(std::nullopt, std::nullopt), {"No date set", "No start time set"}},
      {"no date", task(std::nullopt, TaskDatabase::at(21)), {"No date set"}},
      {"no time", task(today, std::nullopt), {"No start time set"}},
      {"past time", task(today, TaskDatabase::at(19, 59)), {"Start time has passed"}},
      {"scheduled", task(today, TaskDatabase::at(20, 1)), {}},
      {"own zone", zoned, {}},
      {"done", done, {"Task is already completed"}},
      {"deleted", deleted, {"Task is already deleted"}},
  };
  // Read once for the whole table, since two cases sit a minute either side of it: 19:59 has
  // passed and 20:01 is still ahead.
  const std::int64_t now = model::nowMillis();
  for (const DiagnosisCase& c : cases) {
    EXPECT_EQ(reminderDiagnosticReasons(c.task, std::nullopt, now, true, english()), c.reasons)
        << c.name;
  }
  // The settings' zone counts for a task without its own: 19:00 in Tokyo has passed by then.
  EXPECT_EQ(reminderDiagnosticReasons(task(today, TaskDatabase::at(20, 30)), "Asia/Tokyo", now,
                                      true, english()),
            std::vector<std::string>{"Start time has passed"});
  EXPECT_EQ(reminderDiagnosticReasons(task(std::nullopt, std::nullopt), std::nullopt, now, true,
                                      services::lookupAppLocalizations("zh")),
            (std::vector<std::string>{"没有设定日期", "没有设定开始时间"}));
}

TEST(ReminderDiagnosticsTest, WithoutDesktopNotificationsEvenAScheduledTaskSaysWhy) {
  TaskDatabase base;
  const std::int64_t now = model::nowMillis();
  const model::Task scheduled =
      reminding(TaskDatabase::task("Water plants", test::march14, TaskDatabase::at(21)));
  EXPECT_EQ(reminderDiagnosticReasons(scheduled, std::nullopt, now, false, english()),
            std::vector<std::string>{"Desktop notifications are unavailable"});
  EXPECT_EQ(reminderDiagnosticReasons(scheduled, std::nullopt, now, false,
                                      services::lookupAppLocalizations("zh")),
            std::vector<std::string>{"桌面通知不可用"});
  const model::Task undated = reminding(TaskDatabase::task("Water plants", std::nullopt));
  // Reasons add up in a fixed order, with the task's own gaps first and the unavailable
  // notifications last.
  EXPECT_EQ(reminderDiagnosticReasons(undated, std::nullopt, now, false, english()),
            (std::vector<std::string>{"No date set", "No start time set",
                                      "Desktop notifications are unavailable"}));
  // A finished task gives only the one reason that matters.
  model::Task done = scheduled;
  done.done = true;
  EXPECT_EQ(reminderDiagnosticReasons(done, std::nullopt, now, false, english()),
            std::vector<std::string>{"Task is already completed"});
}

TEST(TaskDetailEditsTest, DateChangesCarryTheStartTime) {
  TaskDatabase base;
  const model::Task task =
      TaskDatabase::task("Run", test::march14, DateTime::local(2025, 3, 14, 9, 30, 15));
  // The clock moves to the new day but loses its seconds: 09:30:15 on the 14th becomes 09:30:00 on
  // the 20th.
  const model::Task moved = withDate(task, DateTime::local(2025, 3, 20));
  EXPECT_EQ(moved.date, DateTime::local(2025, 3, 20));
  EXPECT_EQ(moved.startTime, DateTime::local(2025, 3, 20, 9, 30));
  // Clearing the date leaves the start time untouched, its old day and its seconds included.
  const model::Task cleared = withDate(task, std::nullopt);
  EXPECT_FALSE(cleared.date);
  EXPECT_EQ(cleared.startTime, task.startTime);
  // Setting a date does not invent a start time for a task that had none.
  EXPECT_FALSE(withDate(TaskDatabase::task("Run", std::nullopt), test::march14).startTime);
}

TEST(TaskDetailEditsTest, ClockPicksLandOnTheRightDay) {
  TaskDatabase base;
  const DateTime picked = DateTime::local(2030, 1, 1, 7, 5, 40);
  model::Task task = TaskDatabase::task("Run", test::march14, DateTime::local(2025, 3, 14, 9));
  // Of the pick only hour and minute count: its 2030 date and its 40 seconds are dropped, and the
  // day is that of the start time being replaced.
  EXPECT_EQ(withStartClock(task, picked).startTime, DateTime::local(2025, 3, 14, 7, 5));
  task.startTime.reset();
  // Without an old start there is no day to keep, so the clock lands on 1 January of year 0,
  // although the task itself has a date.
  EXPECT_EQ(withStartClock(task, picked).startTime, DateTime::local(0, 1, 1, 7, 5));
  task.startTime = picked;
  EXPECT_FALSE(withStartClock(task, std::nullopt).startTime);

  model::PTask pTask =
      TaskDatabase::pTask(model::UuidBytes::random(), "Read", DateTime::local(2025, 3, 16));
  // For a potential task the result falls on 16 March, the day it was built with, and again not on
  // the day of the pick.
  EXPECT_EQ(withStartClock(pTask, picked).startTime, DateTime::local(2025, 3, 16, 7, 5));
  pTask.startTime = picked;
  EXPECT_FALSE(withStartClock(pTask, std::nullopt).startTime);
}

TEST(TaskDetailEditsTest, DoneAndCompletionTimeChangeTogether) {
  TaskDatabase base;
  const model::Task open = TaskDatabase::task("Run", test::march14);
  const model::Task done = withDone(open, true);
  EXPECT_TRUE(done.done);
  ASSERT_TRUE(done.completedAt);
  // Compared as an instant first; the next check then pins that it is held as local time, 20:00 on
  // the 14th in Shanghai.
  EXPECT_EQ(done.completedAt->microsSinceEpoch(),
            DateTime::utc(2025, 3, 14, 12).microsSinceEpoch());
  EXPECT_TRUE(done.completedAt->isLocal());
  const model::Task reopened = withDone(done, false);
  EXPECT_FALSE(reopened.done);
  EXPECT_FALSE(reopened.completedAt);

  const model::Task moved = withCompletedClock(done, 6, 45);
  // Keeps the day of completion and replaces the clock, so 20:00 becomes 06:45 on the same 14
  // March.
  EXPECT_EQ(moved.completedAt, DateTime::local(2025, 3, 14, 6, 45));
  // An open task has no completion time to adjust and comes back equal to itself, not marked done.
  EXPECT_EQ(withCompletedClock(open, 6, 45), open);
}

TEST(TaskDetailTextsTest, TimesAreWrittenInTheirForms) {
  EXPECT_EQ(formatDateTime(DateTime::local(2026, 12, 14, 9, 5, 59)), "2026-12-14 09:05");
  // This form leaves a three-digit year unpadded, while the standard text further down pads it to
  // 0987.
  EXPECT_EQ(formatDateTime(DateTime::local(987, 1, 2, 3, 4)), "987-01-02 03:04");
  EXPECT_EQ(standardDateTimeText(DateTime::local(2026, 12, 14, 9, 30)), "2026-12-14 09:30:00.000");
  // The fraction grows to six digits when there are microseconds: 60 ms and 7 µs give .060007,
  // whereas whole milliseconds keep three digits. UTC values end in Z.
  EXPECT_EQ(standardDateTimeText(DateTime::local(2026, 1, 2, 3, 4, 5, 60, 7)),
            "2026-01-02 03:04:05.060007");
  EXPECT_EQ(standardDateTimeText(DateTime::utc(987, 1, 2, 3, 4, 5, 6)), "0987-01-02 03:04:05.006Z");
}

TEST(PlanFromTaskTest, TheTaskBecomesAStoredPlanOfItsOwn) {
  TaskDatabase base;
  model::Task task =
      TaskDatabase::task("Stretch", test::march14, DateTime::local(2025, 3, 14, 7, 5, 30));
  task.tag = {"health", "morning"};
  task.seq = 42;
  task.timezone = "Asia/Tokyo";
  task.link.progressId = model::UuidBytes::random();
  model::StyleModel style;
  style.reminder = true;
  task.style = style;

  const model::Plan plan = planFromTask(task);
  EXPECT_EQ(plan.behavior(), "Stretch");
  EXPECT_EQ(plan.model.tag, task.tag);
  // The plan keeps hour and minute as text, so the 30 seconds of 07:05:30 are lost.
  EXPECT_EQ(plan.model.at, "07:05");
  EXPECT_EQ(plan.model.style, task.style);
  EXPECT_EQ(plan.seq, 42);
  EXPECT_FALSE(plan.category);
  // Zone and progressId are set on the task above and still stay behind, unlike the tags, style
  // and order key.
  EXPECT_FALSE(plan.timezone);
  EXPECT_FALSE(plan.link.progressId);
  EXPECT_FALSE(planFromTask(TaskDatabase::task("Untimed", std::nullopt)).model.at);

  const model::UuidBytes uuid = createPlanFromTask(base.db, task);
  // Reads the row back by the returned uuid, which checks the stored form and not just the value
  // in memory.
  const std::optional<model::Plan> stored = data::PlanInfosDao(base.db).getPlanByUuid(uuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->model.at, "07:05");
  EXPECT_EQ(stored->model.tag, task.tag);
}

TEST(PlanFromTaskTest, ThePlanLimitStoresNothing) {
  TaskDatabase base;
  for (int i = 0; i < 100; ++i) {
    base.insertPlan("plan " + std::to_string(i));
  }
  // Counted after the inserts, so the final comparison needs no assumption about which rows the
  // database starts with.
  const auto before = data::PlanInfosDao(base.db).getPlans();
  EXPECT_THROW(createPlanFromTask(base.db, TaskDatabase::task("One more", std::nullopt)),
               model::PlanLimitExceededException);
  EXPECT_EQ(data::PlanInfosDao(base.db).getPlans().size(), before.size());
}

}  // namespace
}  // namespace qm::engine
