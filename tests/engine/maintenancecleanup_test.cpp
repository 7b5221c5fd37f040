/*
 * Checks the clean-ups that delete old progress logs and old trash, together with the cutoff they
 * count back to. Rules common to both run as parameterized tests over CleanupKind, while the later
 * tests look at the rows of one clean-up. A test ages rows against the fixture's clock, runs a
 * clean-up, then compares the returned count, the rows left and the marker in the preference
 * store. The marker holds the time of the last run and is written after the work, so a failed run
 * leaves it alone. The stepwise trash run moves on only as the test runs the scheduler.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/maintenancemarkers.h"
#include "engine/progresslogcleanupservice.h"
#include "engine/trashcleanupservice.h"
#include "model/errors.h"
#include "model/uuidbytes.h"
#include "tests/engine/maintenancefixture.h"

namespace qm::engine {
namespace {

using model::UuidBytes;
using Value = test::MemoryPreferences::Value;

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Builds a new service for a run, so two runs in one test share nothing but the database and the
// store.
class CleanupTest : public test::MaintenanceFixture {
 public:
  std::int64_t cleanLogs(std::int64_t days) {
    return ProgressLogCleanupService(db, *store, days).run();
  }
  std::int64_t cleanTrash(std::int64_t days) { return TrashCleanupService(db, *store, days).run(); }
};

// ---- What both clean-ups share: the due test, "off", and huge periods -------------------------

// One clean-up as the shared cases see it: its marker, a run with a number of days, and a row
// that a run with the default period removes.
struct CleanupKind {
  // Also becomes the end of the test's name, where googletest accepts only letters, digits and
  // underscores.
  std::string name;
  std::string_view key;
  std::int64_t defaultDays;
  // Takes the fixture as an argument because the kinds are constants, while the database they work
  // on is new for a table case.
  std::function<std::int64_t(CleanupTest&, std::int64_t days)> run;
  // Adds a row old enough to go with the default period; returns a check that it is still there.
  std::function<std::function<bool()>(CleanupTest&)> addRemovable;

  // Found by googletest when it prints the parameter; otherwise a failure would show the raw bytes
  // of the struct.
  friend void PrintTo(const CleanupKind& kind, std::ostream* out) { *out << kind.name; }
};

class CleanupKindTest : public testing::TestWithParam<CleanupKind> {
 protected:
  // A fresh database and store per case of a table.
  struct Case : CleanupTest {
    // The base declares this pure virtual, so a Case could not be created as a local variable
    // without it. Googletest does not drive these objects and calls no SetUp() on them, so the
    // constructor has to make them ready.
    void TestBody() override {}
  };
};

const CleanupKind logsKind{"ProgressLogs", lastProgressLogCleanupKey, 30,
                           [](CleanupTest& t, std::int64_t days) { return t.cleanLogs(days); },
                           [](CleanupTest& t) -> std::function<bool()> {
                             // One day past the default period of 30, so a due run removes it.
                             t.logEntry(31 * test::MaintenanceFixture::dayMs);
                             // Holds the fixture by reference, so the check must not outlive its
                             // Case. It expects this to be the only log row.
                             return [&t] { return t.count("task_progress_logs") == 1; };
                           }};

const CleanupKind trashKind{"Trash", lastTrashCleanupKey, 180,
                            [](CleanupTest& t, std::int64_t days) { return t.cleanTrash(days); },
                            [](CleanupTest& t) -> std::function<bool()> {
                              const UuidBytes uuid =
                                  t.trashedTask("old", 181 * test::MaintenanceFixture::dayMs);
                              // The uuid is copied because the local one is gone when the check
                              // runs; the fixture is held by reference and must still exist.
                              return [&t, uuid] { return t.exists("independent_tasks", uuid); };
                            }};

// The marker is a function of now because the time is read from a Case that does not exist yet
// when the table is built.
struct DueCase {
  std::string name;
  // What the marker holds before the run; none: nothing stored.
  std::function<std::optional<Value>(std::int64_t nowMs)> marker;
  bool due;
};

TEST_P(CleanupKindTest, RunsOnlyWhenAFullDayHasPassedSinceTheMarker) {
  constexpr std::int64_t day = test::MaintenanceFixture::dayMs;
  // A day is 86,400,000 ms: a marker exactly that old is due, one of 86,399,999 ms is not. A
  // marker in the future is due as well, or a clock set back would stop the clean-up for a year.
  // The earliest instant is included because now minus that value does not fit in 64 bits for a
  // now of zero or more.
  const std::vector<DueCase> cases{
      {"never ran", [](std::int64_t) { return std::nullopt; }, true},
      {"ran 24 h ago", [=](std::int64_t now) { return Value(now - day); }, true},
      {"ran 23 h 59 min ago", [=](std::int64_t now) { return Value(now - day + 60'000); }, false},
      {"ran 1 ms short of a day ago", [=](std::int64_t now) { return Value(now - day + 1); },
       false},
      {"ran just now", [](std::int64_t now) { return Value(now); }, false},
      {"marker a year ahead: the clock was set back",
       [=](std::int64_t now) { return Value(now + 365 * day); }, true},
      {"marker at the earliest 64-bit instant", [](std::int64_t) { return Value(int64Min); }, true},
      {"marker of the wrong type", [](std::int64_t) { return Value(std::string("yesterday")); },
       true},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case t;
    const std::int64_t now = t.nowMs();
    const auto stillThere = GetParam().addRemovable(t);
    const std::optional<Value> before = c.marker(now);
    if (before) {
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Only the two types used in the table are written. A case with another type would
            // leave the store empty without a word here.
            if constexpr (std::is_same_v<V, std::string>) {
              t.store->setString(GetParam().key, v);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
              t.store->setInt(GetParam().key, v);
            }
          },
          *before);
    }

    const std::int64_t removed = GetParam().run(t, GetParam().defaultDays);

    EXPECT_EQ(removed, c.due ? 1 : 0);
    EXPECT_EQ(stillThere(), !c.due);
    // Comparing with the time read before the run works only because the fixture's clock stands
    // still meanwhile. After a due run even the marker of the wrong type is replaced by a number.
    EXPECT_EQ(t.store->value(GetParam().key), c.due ? std::optional<Value>(now) : before)
        << "the marker is now after a run and untouched otherwise";
  }
}

TEST_P(CleanupKindTest, ZeroOrFewerDaysTurnTheCleanupOff) {
  for (const std::int64_t days : {std::int64_t{0}, std::int64_t{-1}, int64Min}) {
    SCOPED_TRACE(days);
    Case t;
    const auto stillThere = GetParam().addRemovable(t);
    // Counting writes also catches one that would store the same value again.
    const int writes = t.store->writeCount();

    EXPECT_EQ(GetParam().run(t, days), 0);

    EXPECT_TRUE(stillThere());
    EXPECT_EQ(t.store->writeCount(), writes) << "not even the marker is written";
  }
}

TEST_P(CleanupKindTest, APeriodReachingBeforeTheEarliestInstantRemovesNothingAndCountsAsARun) {
  // int64Max / dayMs days still fit, one more does not; neither may wrap round to a cutoff in
  // the future, which would remove everything.
  constexpr std::int64_t fits = int64Max / test::MaintenanceFixture::dayMs;
  // The first value is 106,751,991,167 days, the last whose length in milliseconds fits in 64
  // bits. The other two already overflow when multiplied.
  for (const std::int64_t days : {fits, fits + 1, int64Max}) {
    SCOPED_TRACE(days);
    Case t;
    const auto stillThere = GetParam().addRemovable(t);

    EXPECT_EQ(GetParam().run(t, days), 0);

    EXPECT_TRUE(stillThere());
    // Unlike a period of zero, a huge one is a real run that happens to find nothing, so the
    // marker moves to now.
    EXPECT_EQ(t.store->value(GetParam().key), std::optional<Value>(t.nowMs()));
  }
}

INSTANTIATE_TEST_SUITE_P(BothCleanups, CleanupKindTest, testing::Values(logsKind, trashKind),
                         [](const testing::TestParamInfo<CleanupKind>& kind) {
                           return kind.param.name;
                         });

TEST(CleanupCutoffTest, SubtractsWholeDaysAndSaturatesInsteadOfOverflowing) {
  constexpr std::int64_t day = 86'400'000;
  EXPECT_EQ(cleanupCutoff(100 * day, 30), 70 * day);
  EXPECT_EQ(cleanupCutoff(0, 1), -day);
  // One day back from here lands exactly on the earliest instant. The next line starts 1 ms lower,
  // where a plain subtraction would overflow, and must give the same result.
  EXPECT_EQ(cleanupCutoff(int64Min + day, 1), int64Min);
  EXPECT_EQ(cleanupCutoff(int64Min + day - 1, 1), int64Min);
  EXPECT_EQ(cleanupCutoff(5, int64Max), int64Min);
  // Nothing is earlier than the earliest instant, so a period that is off can remove nothing even
  // if its cutoff is used.
  EXPECT_EQ(cleanupCutoff(5, 0), int64Min);
  EXPECT_EQ(cleanupCutoff(5, -3), int64Min) << "never a cutoff after now";
}

// ---- Progress logs ---------------------------------------------------------------------------

TEST_F(CleanupTest, ProgressLogsOlderThanThePeriodGoAndTheEntryAtTheCutoffStays) {
  // The cutoff is now minus 30 days, and only rows created before it go: the 31-day entry. The one
  // exactly at the cutoff, the one 1 ms younger and the new one make up the three that stay.
  logEntry(31 * dayMs);
  logEntry(30 * dayMs);  // created_at equals the cutoff: not before it
  logEntry(30 * dayMs - 1);
  logEntry(0);

  EXPECT_EQ(cleanLogs(30), 1);

  EXPECT_EQ(count("task_progress_logs"), 3);
  EXPECT_EQ(count("task_progress_situations"), 1) << "the accounts stay";
}

// ---- Trash -----------------------------------------------------------------------------------

TEST_F(CleanupTest, TrashOlderThanThePeriodGoesWithItsOrderRowsAndEverythingElseStays) {
  const UuidBytes old = trashedTask("trashed 181 days ago", 181 * dayMs);
  const UuidBytes recent = trashedTask("trashed 179 days ago", 179 * dayMs);
  // Older than both trashed tasks, yet it stays: what counts is the time since deletion, not the
  // age of the task.
  const UuidBytes kept = keptTask("written 400 days ago, never deleted", 400 * dayMs);
  const UuidBytes oldPTask = trashedPTask("preview trashed 181 days ago", 181 * dayMs);
  const UuidBytes recentPTask = trashedPTask("preview trashed 179 days ago", 179 * dayMs);
  ASSERT_EQ(orderRows(old), 1);
  ASSERT_EQ(orderRows(oldPTask), 1);

  // One from each table; the two order rows that go with them are not counted.
  EXPECT_EQ(cleanTrash(180), 2);

  EXPECT_FALSE(exists("independent_tasks", old));
  EXPECT_EQ(orderRows(old), 0);
  EXPECT_FALSE(exists("potential_tasks", oldPTask));
  EXPECT_EQ(orderRows(oldPTask), 0);
  for (const UuidBytes& uuid : {recent, kept}) {
    EXPECT_TRUE(exists("independent_tasks", uuid));
    EXPECT_EQ(orderRows(uuid), 1);
  }
  EXPECT_TRUE(exists("potential_tasks", recentPTask));
  EXPECT_EQ(orderRows(recentPTask), 1);
}

TEST_F(CleanupTest, OrderRowsWithoutTheirItemGoWhetherOrNotAnythingWasPurged) {
  const UuidBytes kept = keptTask("kept", dayMs);
  data::GlobalOrdersDao orders(db);
  // These uuids belong to no stored item, one for each task type, so the sweep has to look for
  // orphans of both.
  orders.insertOrder(model::TaskType::task, UuidBytes::random(), 10);
  orders.insertOrder(model::TaskType::pTask, UuidBytes::random(), 20);
  ASSERT_EQ(count("global_orders"), 3);

  EXPECT_EQ(cleanTrash(180), 0) << "the orphans are not counted as purged tasks";

  EXPECT_EQ(count("global_orders"), 1);
  EXPECT_EQ(orderRows(kept), 1);
}

// The clean-up in steps (one turn of the scheduler each) against the clean-up at once, over old
// and recent trash of both kinds among kept tasks and order rows that lost their item.
TEST(TrashCleanupStepsTest, StepsOfAnySizeGiveWhatTheWholeRunGives) {
  // 0: run() at once; else runInSteps with that many order rows per step.
  for (const std::int64_t rowsPerStep : {0, 1, 2, 3, 1000}) {
    SCOPED_TRACE("rows per step: " + std::to_string(rowsPerStep));
    struct Case : CleanupTest {
      void TestBody() override {}
    } t;
    using F = test::MaintenanceFixture;
    const UuidBytes orphanTask = UuidBytes::random();
    data::GlobalOrdersDao orders(t.db);
    orders.insertOrder(model::TaskType::task, orphanTask, 1);
    const UuidBytes old = t.trashedTask("trashed 181 days ago", 181 * F::dayMs);
    const UuidBytes recent = t.trashedTask("trashed 179 days ago", 179 * F::dayMs);
    const UuidBytes kept = t.keptTask("kept", 400 * F::dayMs);
    const UuidBytes oldPTask = t.trashedPTask("preview trashed 181 days ago", 181 * F::dayMs);
    const UuidBytes recentPTask = t.trashedPTask("preview trashed 179 days ago", 179 * F::dayMs);
    orders.insertOrder(model::TaskType::pTask, UuidBytes::random(), 2);
    // Five tasks with an order row each, and two rows without an item.
    ASSERT_EQ(t.count("global_orders"), 7);

    // Stays empty until the answer comes, which tells "not finished" from "finished with nothing
    // purged".
    std::optional<std::int64_t> purged;
    // The purge takes two of the seven order rows and needs no turn of its own. The remaining five
    // take 6 turns at one row per step, 3 at two, 2 at three and 1 at a thousand.
    int turns = 0;
    if (rowsPerStep == 0) {
      purged = TrashCleanupService(t.db, *t.store, 180).run();
    } else {
      // Shared ownership, because the steps run from the scheduler after the call that started
      // them has returned.
      auto service = std::make_shared<TrashCleanupService>(t.db, *t.store, 180);
      TrashCleanupService::runInSteps(
          service, t.base.scheduler, [&](std::int64_t count) { purged = count; },
          [](std::exception_ptr) { FAIL() << "the clean-up failed"; }, rowsPerStep);
      EXPECT_FALSE(purged) << "the answer comes on the scheduler";
      EXPECT_FALSE(t.store->contains(lastTrashCleanupKey)) << "the marker comes after the steps";
      // One posted piece at a time, as the event loop takes them.
      while (t.base.scheduler.runNext()) {
        ++turns;
        // Ends the test if the steps keep posting themselves instead of looping forever.
        ASSERT_LE(turns, 100);
      }
      // The five order rows the purge left, a step's share per turn, and the step that finds
      // the end.
      EXPECT_EQ(turns, 5 / rowsPerStep + 1);
    }

    EXPECT_EQ(purged, 2);
    EXPECT_EQ(t.store->value(lastTrashCleanupKey), std::optional<Value>(F::nowMs()));
    // The rows of the two kept or recent tasks and of the recent preview; the purged and the
    // orphaned ones are gone.
    EXPECT_EQ(t.count("global_orders"), 3);
    EXPECT_EQ(t.orderRows(orphanTask), 0);
    for (const UuidBytes& uuid : {recent, kept}) {
      EXPECT_TRUE(t.exists("independent_tasks", uuid));
      EXPECT_EQ(t.orderRows(uuid), 1);
    }
    EXPECT_FALSE(t.exists("independent_tasks", old));
    EXPECT_FALSE(t.exists("potential_tasks", oldPTask));
    EXPECT_TRUE(t.exists("potential_tasks", recentPTask));
    EXPECT_EQ(t.orderRows(recentPTask), 1);
  }
}

TEST_F(CleanupTest, AStepwiseCleanupThatIsNotDueOrFailsLeavesTheMarker) {
  trashedTask("trashed 181 days ago", 181 * dayMs);
  // Returns the count, if one was reported, and whether the failure callback came. The callbacks
  // write to local variables, so the scheduler must be drained before the return.
  const auto stepwise = [&](std::int64_t days) {
    std::optional<std::int64_t> done;
    std::exception_ptr failed;
    TrashCleanupService::runInSteps(
        std::make_shared<TrashCleanupService>(db, *store, days), base.scheduler,
        [&](std::int64_t count) { done = count; }, [&](std::exception_ptr e) { failed = e; }, 1);
    base.scheduler.runPending();
    return std::make_pair(done, failed != nullptr);
  };
  // Being off is still an answer: the caller gets 0, not silence, and no marker is written.
  EXPECT_EQ(stepwise(0), std::make_pair(std::optional<std::int64_t>(0), false));
  EXPECT_FALSE(store->contains(lastTrashCleanupKey));

  // Now the run is due, but the order row cannot be deleted. Only the failure is reported, and the
  // trashed task must still be there.
  failDeletesOf("global_orders");
  EXPECT_EQ(stepwise(180), std::make_pair(std::optional<std::int64_t>(), true));
  EXPECT_FALSE(store->contains(lastTrashCleanupKey));
  EXPECT_EQ(count("independent_tasks"), 1);

  // Deletes work again, so the 0 that follows comes from the half-day-old marker and not from the
  // failure.
  healDeletesOf("global_orders");
  store->setInt(lastTrashCleanupKey, nowMs() - dayMs / 2);
  EXPECT_EQ(stepwise(180), std::make_pair(std::optional<std::int64_t>(0), false))
      << "ran half a day ago";
  EXPECT_EQ(count("independent_tasks"), 1);
}

// The failing table is the first one purged, which shows both that its transaction is undone and
// that the previews are not reached. With no marker stored, the second run is due at once and
// removes both items.
TEST_F(CleanupTest, AFailedPurgeKeepsTheOrderRowsAndTheMarkerSoTheNextStartTriesAgain) {
  const UuidBytes old = trashedTask("trashed 181 days ago", 181 * dayMs);
  const UuidBytes oldPTask = trashedPTask("preview trashed 181 days ago", 181 * dayMs);
  failDeletesOf("independent_tasks");

  EXPECT_THROW(cleanTrash(180), std::exception);

  EXPECT_TRUE(exists("independent_tasks", old));
  EXPECT_EQ(orderRows(old), 1) << "the order row went in the same transaction";
  EXPECT_TRUE(exists("potential_tasks", oldPTask)) << "the run stopped at the first failure";
  EXPECT_FALSE(store->contains(lastTrashCleanupKey));

  healDeletesOf("independent_tasks");
  EXPECT_EQ(cleanTrash(180), 2);
  EXPECT_EQ(orderRows(old), 0);
  EXPECT_EQ(store->value(lastTrashCleanupKey), std::optional<Value>(nowMs()));
}

TEST_F(CleanupTest, AMarkerThatCannotBeStoredFailsTheRunAfterTheWork) {
  logEntry(31 * dayMs);
  store->setFailing(true);

  EXPECT_THROW(cleanLogs(30), model::PreferencesError);

  // The deletion is not undone when the marker cannot be written: the caller sees the error, but
  // the old entry is already gone.
  EXPECT_EQ(count("task_progress_logs"), 0);
}

}  // namespace
}  // namespace qm::engine
