/*
 * Exercises the progress accounts and their log against a test database: the limit on live
 * accounts, the columns that insert and update write, the adjustment that moves balances and logs
 * the change together, and the reading and pruning of log entries. Tests act through the DAO and
 * mostly check raw rows, so that stored forms and soft-deleted accounts can be seen as well. The
 * fixture sets the clock it inherits to date log entries, because their creation time comes from
 * it. Refused writes are checked by comparing the row's full text before and after.
 */
#include "data/taskprogressdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/errors.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using model::ProgressDebtModel;
using model::ProgressLogReason;
using model::UuidBytes;
using ::testing::ElementsAre;

class TaskProgressDaoTest : public test::DaoTest {
 protected:
  // Sets just the name and the position; balances, mode and uuid keep the model's defaults.
  static ProgressDebtModel account(const std::string& name, std::int64_t seq = 0) {
    ProgressDebtModel out;
    out.name = name;
    out.seq = seq;
    return out;
  }

  // Stores `deleted` soft-deleted accounts, then `live` ones.
  void seedAccounts(int live, int deleted) {
    // The deleted ones come first, and each is deleted right after its insert, so none of them
    // takes up a place under the limit. After 10 live accounts the next insert would be refused
    // and the seeding itself would throw.
    for (int i = 0; i < deleted; ++i) {
      dao.softDeleteSituation(dao.insertSituation(account("deleted " + std::to_string(i))));
    }
    for (int i = 0; i < live; ++i) {
      dao.insertSituation(account("live " + std::to_string(i)));
    }
  }

  // Reads the table directly, so soft-deleted accounts are found too. The row has to exist, as
  // value() is taken without a check.
  TaskProgressSituation row(const UuidBytes& uuid) {
    return db
        .selectSingle(db.taskProgressSituations(),
                      "SELECT * FROM task_progress_situations WHERE uuid = ?", uuid)
        .value();
  }

  // One log entry of the account per creation time, each a count change of 1.
  void logAt(const UuidBytes& accountId, const std::vector<std::int64_t>& millis) {
    for (std::int64_t at : millis) {
      // The clock takes microseconds, so 101 ms is set as 101,000. It stays at the last time
      // given, and the times may go backwards from one entry to the next.
      clock.clock().set(at * 1000);
      dao.adjustProgressAccount(accountId, model::Duration(0), 1, ProgressLogReason::manualAdjust);
    }
  }

  // Keeps the order of the logs, so comparing the result also checks the sorting.
  static std::vector<std::int64_t> times(const std::vector<model::TaskPgrLogModel>& logs) {
    std::vector<std::int64_t> out;
    for (const auto& log : logs) {
      out.push_back(log.createdAt);
    }
    return out;
  }

  // db is a base class member and therefore exists before this initializer runs.
  TaskProgressDao dao{db};
};

// ---- The limit of 10 accounts --------------------------------------------------------------

struct AccountLimitCase {
  const char* name;
  int live;
  // Deleted accounts in addition to the one the test itself creates and deletes.
  int deleted;
  bool restoring;  // restore a deleted account instead of inserting one
  bool refused;
  friend void PrintTo(const AccountLimitCase& c, std::ostream* out) { *out << c.name; }
};

class AccountLimitTest : public TaskProgressDaoTest,
                         public ::testing::WithParamInterface<AccountLimitCase> {};

TEST_P(AccountLimitTest, RefusesBeyondTenLiveAccountsAndThenWritesNothing) {
  const AccountLimitCase& c = GetParam();
  // Gives the restoring cases an account to bring back. It is deleted before the seeding, so it
  // does not count as live.
  const UuidBytes extra = dao.insertSituation(account("extra"));
  dao.softDeleteSituation(extra);
  seedAccounts(c.live, c.deleted);
  // The text of the whole row serves as a snapshot, so a change to any column it prints would
  // show.
  const std::string before = row(extra).toString();
  const std::int64_t rowsBefore = count("SELECT COUNT(*) FROM task_progress_situations");

  const auto write = [&] {
    if (c.restoring) {
      dao.restoreSituation(extra);
    } else {
      dao.insertSituation(account("new"));
    }
  };
  if (c.refused) {
    EXPECT_THROW(write(), model::ProgressLimitExceededException);
    EXPECT_EQ(row(extra).toString(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM task_progress_situations"), rowsBefore);
  } else {
    EXPECT_NO_THROW(write());
    // Inserting and restoring both add exactly one live account.
    EXPECT_EQ(dao.getSituations().size(), static_cast<std::size_t>(c.live + 1));
  }
}

// InsertAt9 starts with 13 rows, 9 live and 4 deleted, and is still accepted: only live accounts
// count. At 10 live ones both ways of adding another are refused.
INSTANTIATE_TEST_SUITE_P(Cases, AccountLimitTest,
                         ::testing::Values(AccountLimitCase{"InsertAt9", 9, 3, false, false},
                                           AccountLimitCase{"InsertAt10", 10, 0, false, true},
                                           AccountLimitCase{"RestoreAt9", 9, 2, true, false},
                                           AccountLimitCase{"RestoreAt10", 10, 1, true, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The account to restore is itself one of the 10 counted, so the call is refused although the
// number of live accounts would not change.
TEST_F(TaskProgressDaoTest, RestoringALiveAccountAtTheLimitIsRefusedToo) {
  seedAccounts(9, 0);
  const UuidBytes last = dao.insertSituation(account("tenth"));
  EXPECT_THROW(dao.restoreSituation(last), model::ProgressLimitExceededException);
}

// ---- Account rows --------------------------------------------------------------------------

TEST_F(TaskProgressDaoTest, InsertWritesTheColumnFormsUnderANewUuid) {
  ProgressDebtModel value = account("reading", 4);
  // Must not be used: an insert makes its own uuid even when the model has one.
  value.uuid = UuidBytes::random();
  value.mode = model::ProgressDebtMode::customFloat;
  value.direction = model::ProgressDebtDirection::forward;
  value.duration = model::Duration(1500);  // 1.5 ms
  value.floatValue = 2.5;
  value.unit = "km";
  value.times = 3;
  value.sync.enableSync = false;
  const UuidBytes uuid = dao.insertSituation(value);
  EXPECT_NE(uuid, *value.uuid);

  const TaskProgressSituation stored = row(uuid);
  EXPECT_EQ(stored.mode, "custom_float");
  EXPECT_EQ(stored.direction, "forward");
  // 1500 microseconds are 1.5 ms, stored as whole milliseconds.
  EXPECT_EQ(stored.duration, 1);
  EXPECT_EQ(stored.floatValue, 2.5);
  // A balance that was never set is stored as none, not as 0.
  EXPECT_EQ(stored.intValue, std::nullopt);
  EXPECT_EQ(stored.unit, "km");
  EXPECT_EQ(stored.times, 3);
  EXPECT_EQ(stored.seq, 4);
  EXPECT_FALSE(stored.enableSync);
  EXPECT_EQ(stored.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(stored.lastModifiedBy, "");

  // Reading through the DAO turns the stored texts back into the enum values.
  const ProgressDebtModel back = dao.getSituation(uuid).value();
  EXPECT_EQ(back.mode, model::ProgressDebtMode::customFloat);
  EXPECT_EQ(back.direction, model::ProgressDebtDirection::forward);
}

TEST_F(TaskProgressDaoTest, UpdateChangesTheDescriptionButNeverTheBalances) {
  ProgressDebtModel value = account("old", 1);
  value.duration = model::Duration(60'000'000);
  value.times = 2;
  value.intValue = 5;
  value.unit = "pages";
  const UuidBytes uuid = dao.insertSituation(value);
  // Puts a foreign value into the column, so the test can see that the update resets it to an
  // empty text.
  db.execute("UPDATE task_progress_situations SET last_modified_by = 'peer'");

  ProgressDebtModel changed = dao.getSituation(uuid).value();
  changed.name = "new";
  changed.desc = "described";
  changed.mode = model::ProgressDebtMode::count;
  changed.direction = model::ProgressDebtDirection::forward;
  changed.seq = 9;
  changed.deleted = true;
  // From here on the balances and their unit get new values that the update has to ignore. Only an
  // adjustment may move balances, because it also writes the log entry that accounts for the
  // change.
  changed.duration = model::Duration(1);
  changed.times = 100;
  changed.intValue = 100;
  changed.unit = "km";
  dao.updateSituation(changed);

  const TaskProgressSituation stored = row(uuid);
  EXPECT_EQ(stored.name, "new");
  EXPECT_EQ(stored.desc, "described");
  EXPECT_EQ(stored.mode, "count");
  EXPECT_EQ(stored.direction, "forward");
  EXPECT_EQ(stored.seq, 9);
  // The deletion mark is among the fields an ordinary update writes.
  EXPECT_TRUE(stored.deleted);
  EXPECT_EQ(stored.lastModifiedBy, "");
  // The original 60,000,000 microseconds in milliseconds.
  EXPECT_EQ(stored.duration, 60'000);
  EXPECT_EQ(stored.times, 2);
  EXPECT_EQ(stored.intValue, 5);
  EXPECT_EQ(stored.unit, "pages");

  // Without a uuid nothing happens.
  changed.uuid.reset();
  changed.name = "ignored";
  dao.updateSituation(changed);
  EXPECT_EQ(row(uuid).name, "new");
}

TEST_F(TaskProgressDaoTest, SituationsQueryReadsOnceOrWatchesWithOrWithoutDeletedOnes) {
  // Inserted out of order, so a result in insertion order would fail.
  dao.insertSituation(account("b", 2));
  const UuidBytes a = dao.insertSituation(account("a", 1));
  dao.softDeleteSituation(dao.insertSituation(account("gone", 0)));

  const auto names = [](const std::vector<TaskProgressSituation>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
      out.push_back(r.name);
    }
    return out;
  };
  EXPECT_THAT(names(dao.situationsQuery(false).get()), ElementsAre("a", "b"));
  // The deleted account has seq 0 and so comes first, which shows that it is sorted in with the
  // others and not appended.
  EXPECT_THAT(names(dao.situationsQuery(true).get()), ElementsAre("gone", "a", "b"));

  auto watched = record(dao.watchSituations(false));
  // Watching delivers the current rows at once, before any change.
  ASSERT_EQ(watched.values().size(), 1u);
  EXPECT_EQ(watched.values().back().size(), 2u);
  dao.softDeleteSituation(a);
  // The deletion adds exactly one more result, in which the deleted account is missing.
  ASSERT_EQ(watched.values().size(), 2u);
  EXPECT_EQ(watched.values().back().front().name, "b");
}

TEST_F(TaskProgressDaoTest, RespaceRenumbersDeletedAccountsTooAndKeepsTheOrder) {
  const UuidBytes a = dao.insertSituation(account("a", 1));
  const UuidBytes b = dao.insertSituation(account("b", 2));
  // Shares seq 2 with b. Respacing has to give the two different numbers and keep b in front.
  const UuidBytes c = dao.insertSituation(account("c", 2));
  // The deleted account sits between two live ones. Were it skipped, it would keep its old number
  // and could lose its place between its neighbours.
  dao.softDeleteSituation(b);
  dao.respaceSituations();
  const std::int64_t sa = row(a).seq;
  const std::int64_t sb = row(b).seq;
  const std::int64_t sc = row(c).seq;
  EXPECT_LT(sa, sb);
  EXPECT_LT(sb, sc);
  // The wide gap leaves room to place an account between two others without renumbering the rest.
  EXPECT_GT(sb - sa, 1000);
}

TEST_F(TaskProgressDaoTest, PurgeRemovesTheAccountButKeepsItsLog) {
  const UuidBytes uuid = dao.insertSituation(account("a"));
  dao.adjustProgressAccount(uuid, model::Duration(0), 1, ProgressLogReason::taskLink);
  dao.purgeSituation(uuid);
  EXPECT_FALSE(dao.getSituation(uuid));
  // Log entries outlive their account, so getLogs must not depend on the account's row.
  EXPECT_EQ(dao.getLogs(uuid).size(), 1u);
}

// ---- The adjustment and its log ------------------------------------------------------------

TEST_F(TaskProgressDaoTest, AdjustmentMovesTheBalancesAndLogsTheChange) {
  ProgressDebtModel value = account("a");
  value.duration = model::Duration(10'000'000);
  value.times = 1;
  value.floatValue = 1.5;
  const UuidBytes uuid = dao.insertSituation(value);
  // Moves the row out of the pending state, so the check below proves that the adjustment sets it
  // again.
  db.execute("UPDATE task_progress_situations SET sync_status = 'applied'");
  // Makes the time of the adjustment differ from the time of the insert.
  clock.clock().advanceMillis(250);

  const UuidBytes log = dao.adjustProgressAccount(uuid, model::Duration(-2'500'900), 2,
                                                  ProgressLogReason::taskDurationChanged, 7, 0.25);
  const TaskProgressSituation stored = row(uuid);
  // The change of -2,500,900 microseconds is -2500.9 ms and loses its fraction towards zero,
  // giving -2500; rounding down would give -2501. The balance goes from 10,000 to 7,500, and the
  // log has to hold the same -2500.
  EXPECT_EQ(stored.duration, 10'000 - 2'500);
  EXPECT_EQ(stored.times, 3);
  EXPECT_EQ(stored.intValue, 7);  // a stored none counts as 0
  // 1.5, 0.25 and their sum are exact in binary, so plain equality works.
  EXPECT_EQ(stored.floatValue, 1.75);
  EXPECT_EQ(stored.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(stored.updatedAt, startTime().millisSinceEpoch() + 250);

  const auto entry = db.selectSingle(db.taskProgressLogs(),
                                     "SELECT * FROM task_progress_logs WHERE uuid = ?", log);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->progressId, uuid);
  EXPECT_EQ(entry->delta4duration, -2'500);
  EXPECT_EQ(entry->delta4times, 2);
  EXPECT_EQ(entry->delta4int, 7);
  EXPECT_EQ(entry->delta4float, 0.25);
  EXPECT_EQ(entry->reason, "taskDurationChanged");
  EXPECT_FALSE(entry->revertedLogId);
  EXPECT_FALSE(entry->relatedTaskId);
  EXPECT_TRUE(entry->enableSync);
  EXPECT_EQ(entry->syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(entry->createdAt, startTime().millisSinceEpoch() + 250);

  // Without integer and real changes those balances stay and the log holds NULL.
  const UuidBytes plain =
      dao.adjustProgressAccount(uuid, model::Duration(0), -1, ProgressLogReason::revert);
  EXPECT_EQ(row(uuid).intValue, 7);
  EXPECT_EQ(row(uuid).floatValue, 1.75);
  EXPECT_EQ(count("SELECT COUNT(*) FROM task_progress_logs WHERE delta4int IS NULL AND "
                  "delta4float IS NULL"),
            1);
  // The later entry comes first, although the test does not move the clock between the two
  // adjustments.
  EXPECT_EQ(dao.getLogs(uuid).front().uuid, plain);
}

TEST_F(TaskProgressDaoTest, AdjustmentWritesNothingWhenItCannotComplete) {
  ProgressDebtModel value = account("a");
  // With a balance of 1, adding the largest 64-bit value overflows; starting from 0 it would still
  // fit.
  value.times = 1;
  value.floatValue = 1.0;
  const UuidBytes uuid = dao.insertSituation(value);
  // One snapshot serves all four failures below: they run against the same account, and the row is
  // compared once at the end.
  const std::string before = row(uuid).toString();

  // A missing account.
  EXPECT_THROW(dao.adjustProgressAccount(UuidBytes::random(), model::Duration(1000), 1,
                                         ProgressLogReason::manualAdjust),
               model::StateError);
  // A balance that would not fit.
  EXPECT_THROW(
      dao.adjustProgressAccount(uuid, model::Duration(0), std::numeric_limits<std::int64_t>::max(),
                                ProgressLogReason::manualAdjust),
      std::overflow_error);
  // A real balance that SQLite would store as NULL.
  EXPECT_THROW(
      dao.adjustProgressAccount(uuid, model::Duration(0), 0, ProgressLogReason::manualAdjust,
                                std::nullopt, std::numeric_limits<double>::quiet_NaN()),
      std::invalid_argument);
  // A log entry that cannot be written takes the balance change back with it.
  failInsertsWhen("task_progress_logs", "NEW.reason = 'taskDeleted'");
  // The reason passed here is the one the forced failure reacts to. The exact error type is left
  // open; what counts is that the 5000 ms and the 1 are not left on the balances.
  EXPECT_ANY_THROW(dao.adjustProgressAccount(uuid, model::Duration(5'000'000), 1,
                                             ProgressLogReason::taskDeleted));

  EXPECT_EQ(row(uuid).toString(), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM task_progress_logs"), 0);
}

struct LogsSinceCase {
  const char* name;
  std::vector<std::int64_t> created;  // creation times in ms
  // Also in ms. An entry created exactly at the bound belongs to the part that is returned in
  // full.
  std::int64_t bound;
  // Newest first across both parts.
  std::vector<std::int64_t> expected;
  friend void PrintTo(const LogsSinceCase& c, std::ostream* out) { *out << c.name; }
};

class LogsSinceTest : public TaskProgressDaoTest,
                      public ::testing::WithParamInterface<LogsSinceCase> {};

TEST_P(LogsSinceTest, GivesEverythingFromTheBoundThenTheThreeNewestBefore) {
  const UuidBytes uuid = dao.insertSituation(account("a"));
  const UuidBytes other = dao.insertSituation(account("other"));
  logAt(uuid, GetParam().created);
  // The other account has one entry on each side of the bound of 100, so a query that forgot to
  // filter by account would show it in either part.
  logAt(other, {1'000'000, 1});
  EXPECT_EQ(times(dao.getLogsSince(uuid, GetParam().bound)), GetParam().expected);
}

// In the first case 101 to 105 are all returned, while of the ten older entries only 10, 9 and 8
// follow. With fewer than three older entries, as in the second case, all of those are given.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogsSinceTest,
    ::testing::Values(LogsSinceCase{"FiveAfterTenBefore",
                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 102, 103, 104, 105},
                                    100,
                                    {105, 104, 103, 102, 101, 10, 9, 8}},
                      LogsSinceCase{"AnEntryAtTheBoundBelongsToTheFirstPart",
                                    {98, 99, 100, 101},
                                    100,
                                    {101, 100, 99, 98}},
                      LogsSinceCase{"NothingBefore", {100, 200}, 100, {200, 100}},
                      LogsSinceCase{"NothingFromTheBoundOn", {1, 2, 3, 4}, 100, {4, 3, 2}},
                      LogsSinceCase{"NoEntries", {}, 100, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TaskProgressDaoTest, DeleteLogsBeforeKeepsEntriesAtTheBound) {
  const UuidBytes a = dao.insertSituation(account("a"));
  const UuidBytes b = dao.insertSituation(account("b"));
  logAt(a, {10, 20, 30});
  logAt(b, {15, 30});
  // The oldest entry lies exactly at 10, so nothing is older than the bound.
  EXPECT_EQ(dao.deleteLogsBefore(10), 0);
  // Counts over all accounts: 10 and 20 of the first and 15 of the second. Both entries at 30
  // stay.
  EXPECT_EQ(dao.deleteLogsBefore(30), 3);
  EXPECT_EQ(times(dao.getLogs(a)), (std::vector<std::int64_t>{30}));
  EXPECT_EQ(times(dao.getLogs(b)), (std::vector<std::int64_t>{30}));
}

}  // namespace
}  // namespace qm::data
