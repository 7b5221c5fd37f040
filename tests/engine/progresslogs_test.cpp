/*
 * Checks how progress log entries are turned into text, filtered by debt mode, summed up for today
 * and loaded from the database. Small builders at the top make entries with just the fields a test
 * needs, and the text, filter and summary tests pass those straight to the functions, with no
 * database behind them. The summary tests also pass in the start of today as epoch milliseconds,
 * so they do not depend on the real date. The loading test at the end writes through the DAO while
 * it moves a clock, then reads the entries back, so the clock has to be set before each write.
 */
#include "engine/progresslogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/taskprogressdao.h"
#include "engine/progressaccounts.h"
#include "model/timezones.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::engine {
namespace {

using model::ProgressDebtMode;
using model::ProgressLogReason;
using model::TaskPgrLogModel;
using namespace std::chrono_literals;

TaskPgrLogModel entry(ProgressLogReason reason, std::int64_t createdAt = 0) {
  TaskPgrLogModel out;
  out.reason = reason;
  out.createdAt = createdAt;
  return out;
}

// Moves the count alone. A test that needs the entry to move the time as well sets
// `delta4duration` on the result.
TaskPgrLogModel timesEntry(std::int64_t times, std::int64_t createdAt,
                           ProgressLogReason reason = ProgressLogReason::manualAdjust) {
  TaskPgrLogModel out = entry(reason, createdAt);
  out.delta4times = times;
  return out;
}

// One row of the parameterised test. gtest finds `PrintTo` through argument-dependent lookup, so a
// failure shows the row's name and not a dump of the struct.
struct DeltaCase {
  const char* name;
  TaskPgrLogModel entry;
  ProgressDebtMode mode;
  std::optional<std::string> unit;
  std::string expected;
  friend void PrintTo(const DeltaCase& c, std::ostream* out) { *out << c.name; }
};

// Leaves the reason and the creation time at their defaults. An empty optional means that no value
// was recorded, which differs from the explicit 0 and 0.0 that the filter test passes in.
TaskPgrLogModel deltas(model::Duration duration, std::int64_t times,
                       std::optional<std::int64_t> whole, std::optional<double> decimal) {
  TaskPgrLogModel out;
  out.delta4duration = duration;
  out.delta4times = times;
  out.delta4int = whole;
  out.delta4float = decimal;
  return out;
}

// Rows that differ in one rule at a time. Recorded changes carry a sign, zero included ("+0"), but
// an absent custom value gives a bare "0" or "0.0" with neither sign nor unit. Count and time
// ignore the unit. Time drops the parts that are zero: 3'605'000 ms is 3605 s, so 1 h, 0 min and 5
// s become "+1h 5s". A change of -900 µs comes to zero whole milliseconds, so its minus sign is
// lost too.
const DeltaCase kDeltaCases[] = {
    {"count_gain", deltas({}, 1, {}, {}), ProgressDebtMode::count, std::nullopt, "+1"},
    {"count_zero", deltas({}, 0, {}, {}), ProgressDebtMode::count, std::nullopt, "+0"},
    {"count_loss_ignores_unit", deltas({}, -1, {}, {}), ProgressDebtMode::count, "kg", "-1"},
    {"int_with_unit", deltas({}, 0, 3, {}), ProgressDebtMode::customInt, "kg", "+3kg"},
    {"int_absent", deltas({}, 0, {}, {}), ProgressDebtMode::customInt, "kg", "0"},
    {"float_with_unit", deltas({}, 0, {}, 1.5), ProgressDebtMode::customFloat, "km", "+1.5km"},
    {"float_loss", deltas({}, 0, {}, -0.5), ProgressDebtMode::customFloat, "km", "-0.5km"},
    {"float_absent", deltas({}, 0, {}, {}), ProgressDebtMode::customFloat, "km", "0.0"},
    {"time_loss", deltas(-90'000ms, 0, {}, {}), ProgressDebtMode::time, "h", "-1m 30s"},
    {"time_hours_and_seconds", deltas(3'605'000ms, 0, {}, {}), ProgressDebtMode::time, std::nullopt,
     "+1h 5s"},
    {"time_hours_and_minutes", deltas(3'900'000ms, 0, {}, {}), ProgressDebtMode::time, std::nullopt,
     "+1h 5m"},
    {"time_zero", deltas({}, 4, {}, {}), ProgressDebtMode::time, std::nullopt, "+0s"},
    {"time_below_a_millisecond_is_zero", deltas(-900us, 0, {}, {}), ProgressDebtMode::time,
     std::nullopt, "+0s"},
    {"the_mode_passed_in_counts", deltas(60s, 2, {}, {}), ProgressDebtMode::count, std::nullopt,
     "+2"},
};

class DeltaTextTest : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaTextTest, WritesTheModesChange) {
  const DeltaCase& c = GetParam();
  EXPECT_EQ(progressLogDeltaText(c.entry, c.mode, c.unit), c.expected);
}

// The row's name becomes part of the test's name, so gtest needs the names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DeltaTextTest, ::testing::ValuesIn(kDeltaCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ProgressLogTextTest, ReasonDeltaAndLocalTime) {
  // The text shows the creation time in the local zone, so the zone is fixed here; otherwise the
  // result would depend on the machine. It must be set before `DateTime::local` below.
  const model::ScopedLocalZone local("Asia/Shanghai");
  TaskPgrLogModel value = timesEntry(3, 0);
  // The 123 ms are there to show that the text stops at whole seconds.
  value.createdAt = model::DateTime::local(2025, 3, 1, 8, 5, 9, 123).millisSinceEpoch();
  const auto& english = services::lookupAppLocalizations("en");
  const auto& chinese = services::lookupAppLocalizations("zh");
  EXPECT_EQ(progressLogText(english, value, ProgressDebtMode::count, std::nullopt),
            "Manual Adjust: +3 (2025-03-01 08:05:09)");
  EXPECT_EQ(progressLogText(chinese, value, ProgressDebtMode::count, std::nullopt),
            "手动调整: +3 (2025-03-01 08:05:09)");
}

TEST(ProgressLogTextTest, EveryReasonHasItsLabel) {
  const auto& english = services::lookupAppLocalizations("en");
  const auto& chinese = services::lookupAppLocalizations("zh");
  // The position in this list is the numeric value of the reason, so the rows must stay in the
  // order of the enum.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Task Duration Changed", "任务时长变更"},
      {"Task Deleted", "任务删除"},
      {"Task Copied", "任务复制"},
      {"Task Restored", "任务恢复"},
      {"Task Linked", "任务关联"},
      {"Task Unlinked", "任务取消关联"},
      {"Manual Adjust", "手动调整"},
      {"Revert", "撤销"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto reason = static_cast<ProgressLogReason>(i);
    EXPECT_EQ(progressLogReasonLabel(english, reason), expected[i].first);
    EXPECT_EQ(progressLogReasonLabel(chinese, reason), expected[i].second);
  }
}

TEST(FilterLogsByModeTest, KeepsTheEntriesThatMoveTheMode) {
  // One entry for each mode. The second has an explicit 0 and 0.0 beside its 5 s, so a custom
  // value that is present but zero must not count as a change.
  const std::vector<TaskPgrLogModel> entries = {deltas({}, 1, {}, {}), deltas(5s, 0, 0, 0.0),
                                                deltas({}, 0, 2, {}), deltas({}, 0, {}, 1.5)};
  const auto count = [&](ProgressDebtMode mode) { return filterLogsByMode(entries, mode).size(); };
  EXPECT_EQ(count(ProgressDebtMode::count), 1u);
  EXPECT_EQ(count(ProgressDebtMode::time), 1u);
  EXPECT_EQ(count(ProgressDebtMode::customInt), 1u);
  EXPECT_EQ(count(ProgressDebtMode::customFloat), 1u);
}

// Despite the function's name, the result is the midnight that starts the value's day in its own
// zone. 07:30 on 14 March in Shanghai, at UTC+8, belongs to a day that began at 16:00 UTC on 13
// March. Cutting the instant to a UTC day would give 00:00 UTC on 13 March instead.
TEST(DateToUtcMidnightTest, TakesTheValuesOwnOffset) {
  const model::DateTime shanghai = model::DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 7, 30);
  EXPECT_EQ(dateToUtcMidnightMs(shanghai),
            model::DateTime::utc(2025, 3, 13, 16).millisSinceEpoch());
  EXPECT_EQ(dateToUtcMidnightMs(model::DateTime::utc(2025, 3, 14, 23, 59)),
            model::DateTime::utc(2025, 3, 14).millisSinceEpoch());
}

class ProgressSummaryTest : public ::testing::Test {
 protected:
  static model::ProgressDebtModel countAccount(std::int64_t times) {
    model::ProgressDebtModel out;
    out.mode = ProgressDebtMode::count;
    out.times = times;
    return out;
  }

  // The start of the day, in epoch milliseconds. Entries are placed relative to it, and it is the
  // bound that the summary uses for "today".
  const std::int64_t today = model::DateTime::utc(2025, 3, 14).millisSinceEpoch();
  const std::int64_t hour = 3'600'000;
};

TEST_F(ProgressSummaryTest, TodaysFiguresFromTheDraftAndTodaysEntries) {
  // Today's two entries cancel out (-1 + 1 = 0), so the initial balance is 5 - 0 = 5 and the
  // change is a plain "0" without a sign. The +3 from an hour before midnight stays in the list
  // but enters neither the change nor today's count.
  const std::vector<TaskPgrLogModel> loaded = {
      timesEntry(-1, today + 3 * hour, ProgressLogReason::taskDeleted),
      timesEntry(1, today + hour, ProgressLogReason::taskLink),
      timesEntry(3, today - hour, ProgressLogReason::manualAdjust)};
  const ProgressSummary summary = progressSummary(loaded, countAccount(5), today);
  EXPECT_EQ(summary.initialText, "5");
  EXPECT_EQ(summary.changeText, "0");
  EXPECT_FALSE(summary.changeNegative);
  EXPECT_EQ(summary.todayCount, 2u);
  ASSERT_EQ(summary.entries.size(), 3u);
  EXPECT_EQ(summary.entries[2].reason, ProgressLogReason::manualAdjust);

  // An unsaved "+3" raises the initial balance; the change stays what the entries say.
  const ProgressSummary draft = progressSummary(loaded, countAccount(8), today);
  EXPECT_EQ(draft.initialText, "8");
  EXPECT_EQ(draft.changeText, "0");
}

TEST_F(ProgressSummaryTest, AnEntryAtMidnightIsTodays) {
  // The bound is inclusive: the +2 at midnight counts, which puts the initial balance at 5 - 2 =
  // 3. One millisecond earlier, the entry below is still listed but no longer today's.
  const ProgressSummary summary = progressSummary({timesEntry(2, today)}, countAccount(5), today);
  EXPECT_EQ(summary.todayCount, 1u);
  EXPECT_EQ(summary.initialText, "3");
  EXPECT_EQ(summary.changeText, "+2");
  const ProgressSummary earlier =
      progressSummary({timesEntry(-2, today - 1)}, countAccount(5), today);
  EXPECT_EQ(earlier.todayCount, 0u);
  EXPECT_EQ(earlier.entries.size(), 1u);
  EXPECT_EQ(earlier.changeText, "0");
}

TEST_F(ProgressSummaryTest, FollowsTheDraftsCurrentMode) {
  // This entry moves both the count and the time, so it must show up in both modes.
  TaskPgrLogModel timeEntry = timesEntry(1, today + hour, ProgressLogReason::taskLink);
  timeEntry.delta4duration = -30s;
  const std::vector<TaskPgrLogModel> loaded = {timesEntry(4, today + 2 * hour), timeEntry};
  model::ProgressDebtModel draft = countAccount(5);
  const ProgressSummary counted = progressSummary(loaded, draft, today);
  EXPECT_EQ(counted.entries.size(), 2u);
  EXPECT_EQ(counted.changeText, "+5");

  // The mode switched in the editor: only the entries that moved the time, and time figures.
  draft.mode = ProgressDebtMode::time;
  draft.duration = 10min;
  // The initial balance is the draft's time minus today's change: 10 min - (-30 s) = 10m30s.
  // Balances are written without the space that changes have between their parts.
  const ProgressSummary timed = progressSummary(loaded, draft, today);
  ASSERT_EQ(timed.entries.size(), 1u);
  EXPECT_EQ(timed.entries[0].reason, ProgressLogReason::taskLink);
  EXPECT_EQ(timed.changeText, "-30s");
  EXPECT_TRUE(timed.changeNegative);
  EXPECT_EQ(timed.initialText, "10m30s");
}

TEST_F(ProgressSummaryTest, CustomModesWithoutValues) {
  model::ProgressDebtModel draft;
  draft.mode = ProgressDebtMode::customFloat;
  const ProgressSummary empty = progressSummary({}, draft, today);
  EXPECT_EQ(empty.initialText, "0.0");
  EXPECT_EQ(empty.changeText, "0.0");
  // With a value present, the initial balance is 2.0 - 1.5 = 0.5.
  TaskPgrLogModel gain = entry(ProgressLogReason::manualAdjust, today);
  gain.delta4float = 1.5;
  draft.floatValue = 2.0;
  const ProgressSummary raised = progressSummary({gain}, draft, today);
  EXPECT_EQ(raised.initialText, "0.5");
  EXPECT_EQ(raised.changeText, "+1.5");
  // The entry has no time change, so the same draft in time mode shows none.
  draft.mode = ProgressDebtMode::time;
  EXPECT_EQ(progressSummary({gain}, draft, today).changeText, "0s");
}

class ProgressLogLoadTest : public ::testing::Test, public test::TaskDatabase {};

TEST_F(ProgressLogLoadTest, LoadsTheModesEntriesNewestFirst) {
  model::ProgressDebtModel value;
  value.name = "a";
  const model::UuidBytes uuid = db.taskProgressDao().insertSituation(value);
  data::TaskProgressDao& dao = db.taskProgressDao();
  // Writes one entry at noon UTC on each day from 10 to 15 March. Each adds 1 to the count, but
  // only those of the 10th, 12th and 14th also add a minute, which gives six entries for the count
  // and three for the time.
  for (int i = 0; i < 6; ++i) {
    clock.clock().set(model::DateTime::utc(2025, 3, 10 + i, 12));
    dao.adjustProgressAccount(uuid, i % 2 == 0 ? model::Duration(1min) : model::Duration(0), 1,
                              ProgressLogReason::manualAdjust);
  }
  EXPECT_EQ(loadProgressLogs(db, uuid, ProgressDebtMode::count).size(), 6u);
  const auto timed = loadProgressLogs(db, uuid, ProgressDebtMode::time);
  ASSERT_EQ(timed.size(), 3u);
  EXPECT_GT(timed[0].createdAt, timed[1].createdAt);
  // The result reaches back before `since`. Only the entry of 15 March is later than this
  // midnight, yet four count entries and two time entries are expected, which fits those of 12 to
  // 15 March and those of the 12th and 14th.
  const std::int64_t since = model::DateTime::utc(2025, 3, 15).millisSinceEpoch();
  EXPECT_EQ(loadProgressLogsSince(db, ProgressDebtMode::count, uuid, since).size(), 4u);
  EXPECT_EQ(loadProgressLogsSince(db, ProgressDebtMode::time, uuid, since).size(), 2u);
}

}  // namespace
}  // namespace qm::engine
