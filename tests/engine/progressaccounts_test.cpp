/*
 * Checks progress accounts from their display to their storage. The first part covers the label,
 * flag and text that follow from an account's mode, direction and sign. The database tests then go
 * through ProgressOperations for creating, reordering, saving, trashing and copying, and use the
 * DAO directly to prepare rows or to read back what was written. Saving works on two copies, the
 * account as loaded and the edited draft, and records the difference between them. The order of
 * accounts rests on numeric sequence keys with gaps, so many expected values are midpoints or
 * fixed steps.
 */
#include "engine/progressaccounts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/taskprogressdao.h"
#include "model/errors.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::engine {
namespace {

using model::ProgressDebtDirection;
using model::ProgressDebtMode;
using model::ProgressDebtModel;
using namespace std::chrono_literals;

ProgressDebtModel account(ProgressDebtMode mode, ProgressDebtDirection direction) {
  ProgressDebtModel out;
  out.name = "Reading";
  out.mode = mode;
  out.direction = direction;
  return out;
}

// One account with what must be shown for it. unsignedValue is the same text without the minus
// sign, for places where the label already tells the direction.
struct BalanceCase {
  const char* name;
  ProgressDebtModel account;
  std::string label;
  // The warning sign in the error colour, else the check circle in the primary colour.
  bool flag;
  std::string value;
  std::string unsignedValue;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
  // of its bytes.
  friend void PrintTo(const BalanceCase& c, std::ostream* out) { *out << c.name; }
};

// Takes the account by value, so the setter changes a copy. The plain function pointer accepts
// only lambdas without captures.
ProgressDebtModel with(ProgressDebtModel base, void (*set)(ProgressDebtModel&)) {
  set(base);
  return base;
}

// Zero counts as not negative, so it reads Ahead in reverse and Over Budget in forward. The flag
// is set for Behind and Over Budget, the two bad outcomes. Values are formatted by mode: 3661 s is
// 1h1m1s, -999 µs is less than a millisecond and reads 0s without a sign, and -0.46 rounds to
// -0.5.
const BalanceCase kBalanceCases[] = {
    {"count zero reverse is ahead",
     account(ProgressDebtMode::count, ProgressDebtDirection::reverse), "Ahead", false, "0", "0"},
    {"count zero forward is over budget",
     account(ProgressDebtMode::count, ProgressDebtDirection::forward), "Over Budget", true, "0",
     "0"},
    {"count below zero reverse is behind",
     with(account(ProgressDebtMode::count, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) { a.times = -2; }),
     "Behind", true, "-2", "2"},
    {"time below zero reverse is behind",
     with(account(ProgressDebtMode::time, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) { a.duration = -90s; }),
     "Behind", true, "-1m30s", "1m30s"},
    {"time below zero forward is saved",
     with(account(ProgressDebtMode::time, ProgressDebtDirection::forward),
          [](ProgressDebtModel& a) { a.duration = -90s; }),
     "Saved", false, "-1m30s", "1m30s"},
    {"time above zero forward is over budget",
     with(account(ProgressDebtMode::time, ProgressDebtDirection::forward),
          [](ProgressDebtModel& a) { a.duration = 3661s; }),
     "Over Budget", true, "1h1m1s", "1h1m1s"},
    {"time shows the mode's field, not times",
     with(account(ProgressDebtMode::time, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) {
            // The two fields disagree on purpose: if times were read, its -5 would give Behind
            // instead of Ahead.
            a.duration = 120s;
            a.times = -5;
          }),
     "Ahead", false, "2min", "2min"},
    {"a sub-millisecond debt is no debt",
     with(account(ProgressDebtMode::time, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) { a.duration = -999us; }),
     "Ahead", false, "0s", "0s"},
    {"customInt without a value reads 0",
     account(ProgressDebtMode::customInt, ProgressDebtDirection::reverse), "Ahead", false, "0",
     "0"},
    {"customInt below zero forward is saved",
     with(account(ProgressDebtMode::customInt, ProgressDebtDirection::forward),
          [](ProgressDebtModel& a) { a.intValue = -7; }),
     "Saved", false, "-7", "7"},
    {"customFloat without a value reads 0.0",
     account(ProgressDebtMode::customFloat, ProgressDebtDirection::reverse), "Ahead", false, "0.0",
     "0.0"},
    {"customFloat to one decimal place",
     with(account(ProgressDebtMode::customFloat, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) { a.floatValue = 2.04; }),
     "Ahead", false, "2.0", "2.0"},
    {"customFloat below zero reverse is behind",
     with(account(ProgressDebtMode::customFloat, ProgressDebtDirection::reverse),
          [](ProgressDebtModel& a) { a.floatValue = -0.46; }),
     "Behind", true, "-0.5", "0.5"},
};

class BalanceTextTest : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceTextTest, LabelIconAndValueFollowModeDirectionAndSign) {
  const BalanceCase& c = GetParam();
  const auto& english = services::lookupAppLocalizations("en");
  // The label needs just the direction and the sign; the mode matters only through isNegative(),
  // which has to look at the mode's own field.
  EXPECT_EQ(progressBalanceLabel(english, c.account.direction, c.account.isNegative()), c.label);
  EXPECT_EQ(c.account.balanceFlag(), c.flag);
  EXPECT_EQ(c.account.valueText(), c.value);
  EXPECT_EQ(c.account.unsignedValueText(), c.unsignedValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, BalanceTextTest, ::testing::ValuesIn(kBalanceCases),
                         [](const auto& testInfo) {
                           // Test names may hold only letters, digits and underscores, so "count
                           // zero reverse is ahead" becomes "count_zero_reverse_is_ahead". Two
                           // cases must not differ in punctuation alone, or their names would
                           // collide.
                           std::string name = testInfo.param.name;
                           for (char& ch : name) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) {
                               ch = '_';
                             }
                           }
                           return name;
                         });

// Covers the four pairs of direction and sign, so swapped labels would be noticed.
TEST(BalanceLabelTest, ChineseLabels) {
  const auto& chinese = services::lookupAppLocalizations("zh");
  EXPECT_EQ(progressBalanceLabel(chinese, ProgressDebtDirection::reverse, true), "拖欠");
  EXPECT_EQ(progressBalanceLabel(chinese, ProgressDebtDirection::reverse, false), "超前");
  EXPECT_EQ(progressBalanceLabel(chinese, ProgressDebtDirection::forward, true), "节省");
  EXPECT_EQ(progressBalanceLabel(chinese, ProgressDebtDirection::forward, false), "超支");
}

// Inherits the database instead of holding it. GoogleTest makes a new fixture object for each
// test, so accounts do not carry over from one test to the next.
class ProgressAccountsTest : public ::testing::Test, public test::TaskDatabase {
 protected:
  data::TaskProgressDao& dao() { return db.taskProgressDao(); }
  // Gives a new object on each call, so whatever carries over between two calls must have gone
  // through the database.
  ProgressOperations accounts() { return ProgressOperations(db); }

  // Inserts through the DAO with a chosen sequence key, which createAccount would pick by itself.
  // The reordering tests need these exact keys.
  model::UuidBytes stored(const std::string& name, std::int64_t seq,
                          ProgressDebtMode mode = ProgressDebtMode::count) {
    ProgressDebtModel value = account(mode, ProgressDebtDirection::reverse);
    value.name = name;
    value.seq = seq;
    return dao().insertSituation(value);
  }

  // Soft-deleted accounts do not appear here, because getSituations leaves them out.
  std::vector<std::string> namesInOrder() {
    std::vector<std::string> out;
    for (const ProgressDebtModel& a : dao().getSituations()) {
      out.push_back(a.name);
    }
    return out;
  }

  // Works for soft-deleted accounts too, but the account must still exist: the result is
  // dereferenced unchecked.
  std::int64_t seqOf(const model::UuidBytes& uuid) { return dao().getSituation(uuid)->seq; }
};

TEST_F(ProgressAccountsTest, NewAccountsFollowTheLastOneThatIsNotDeleted) {
  const model::UuidBytes first = accounts().createAccount("first", ProgressDebtMode::time, true);
  const model::UuidBytes second = accounts().createAccount("second", ProgressDebtMode::count, true);
  // The first key is 1025 and the next lies 1024 further on, at 2049. The wide step leaves room to
  // drop accounts in between later.
  EXPECT_EQ(seqOf(first), 1025);
  EXPECT_EQ(seqOf(second), 2049);
  const ProgressDebtModel created = *dao().getSituation(second);
  EXPECT_EQ(created.mode, ProgressDebtMode::count);
  EXPECT_EQ(created.direction, ProgressDebtDirection::reverse);
  EXPECT_EQ(created.sync.version, 0);
  EXPECT_TRUE(created.sync.enableSync);
}

TEST_F(ProgressAccountsTest, NewAccountNearTheTopHalvesTheDistanceToIt) {
  stored("high", 4'294'967'000);
  const model::UuidBytes next = accounts().createAccount("next", ProgressDebtMode::time, true);
  // A full step of 1024 would pass 2^32 = 4,294,967,296. Half of the remaining 296 is added
  // instead: 4,294,967,000 + 148.
  EXPECT_EQ(seqOf(next), 4'294'967'148);

  dao().softDeleteSituation(next);
  // With "next" already deleted, the front account is "high", so no live account is left after
  // this.
  dao().softDeleteSituation(dao().getSituations().front().uuid.value());
  stored("lower", 4'294'966'000);
  // The deleted accounts with higher keys are ignored. From 4,294,966,000 a full step of 1024
  // still stays below 2^32, so it is not halved.
  EXPECT_EQ(seqOf(accounts().createAccount("after", ProgressDebtMode::time, true)), 4'294'967'024);
}

TEST_F(ProgressAccountsTest, TheEleventhAccountIsRefusedUntilOneIsDeleted) {
  for (int i = 0; i < 10; ++i) {
    accounts().createAccount("account " + std::to_string(i), ProgressDebtMode::time, true);
  }
  // Ten accounts exist, so the next one must be refused, and the count below shows that the
  // refusal left no row behind.
  EXPECT_THROW(accounts().createAccount("eleventh", ProgressDebtMode::time, true),
               model::ProgressLimitExceededException);
  EXPECT_EQ(dao().getSituations().size(), 10u);

  // A soft delete is enough to free a place; the account need not be purged.
  dao().softDeleteSituation(dao().getSituations().front().uuid.value());
  accounts().createAccount("eleventh", ProgressDebtMode::time, true);
  EXPECT_EQ(namesInOrder().back(), "eleventh");
}

TEST_F(ProgressAccountsTest, DraggingTheFirstBelowTheSecondTakesTheMidpointOfTheNextTwo) {
  stored("a", 1000);
  stored("b", 2000);
  stored("c", 3000);
  const std::vector<ProgressDebtModel> shown = dao().getSituations();
  // The target counts the gaps of the list as it was before the move: 2 is the gap between b and
  // c. The new key is (2000 + 3000) / 2 = 2500.
  accounts().reorderAccount(shown, 0, 2);
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"b", "a", "c"}));
  // shown is the list from before the move, so its first entry still identifies a.
  EXPECT_EQ(seqOf(*shown[0].uuid), 2500);
}

TEST_F(ProgressAccountsTest, KeysTooCloseTogetherRenumberEveryAccount) {
  stored("a", 1000);
  stored("b", 2000);
  // Only 3 above b, which is too little room for dropping a between them by midpoint, so the keys
  // have to be spread out again.
  stored("c", 2003);
  const model::UuidBytes gone = stored("deleted", 5000);
  dao().softDeleteSituation(gone);
  const std::vector<ProgressDebtModel> shown = dao().getSituations();
  accounts().reorderAccount(shown, 0, 2);
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"b", "a", "c"}));
  const std::vector<ProgressDebtModel> after = dao().getSituations();
  // A distance of 2 leaves at least one whole number free between two neighbours.
  EXPECT_GE(after[1].seq - after[0].seq, 2);
  EXPECT_GE(after[2].seq - after[1].seq, 2);
  // The deleted account is renumbered too, and stays last.
  EXPECT_GT(seqOf(gone), after[2].seq);
}

TEST_F(ProgressAccountsTest, DraggingBelowTheLastAppends) {
  stored("a", 1000);
  stored("b", 2000);
  const std::vector<ProgressDebtModel> shown = dao().getSituations();
  accounts().reorderAccount(shown, 0, 2);
  // Target 2 is the gap after the last of two accounts. There is no upper neighbour to halve
  // towards, so the key is 2000 + 1024 = 3024.
  EXPECT_EQ(seqOf(*shown[0].uuid), 3024);
  // Dropping where it is changes nothing.
  const std::vector<ProgressDebtModel> now = dao().getSituations();
  // a now stands at index 1, so the gaps 1 and 2 are the ones just before and just after it. Both
  // mean no move, and the key must stay 3024.
  accounts().reorderAccount(now, 1, 2);
  accounts().reorderAccount(now, 1, 1);
  EXPECT_EQ(seqOf(*shown[0].uuid), 3024);
  // Two accounts have the indexes 0 and 1, so a source index of 2 is refused.
  EXPECT_THROW(accounts().reorderAccount(now, 2, 0), std::out_of_range);
}

class SaveProgressAccountTest : public ProgressAccountsTest {
 protected:
  // The account must exist, since the result is dereferenced without a check.
  ProgressDebtModel load(const model::UuidBytes& uuid) { return *dao().getSituation(uuid); }
  std::vector<model::TaskPgrLogModel> logs(const model::UuidBytes& uuid) {
    return dao().getLogs(uuid);
  }
};

TEST_F(SaveProgressAccountTest, SeveralStepsWriteOneEntryOfTheNetChange) {
  const model::UuidBytes uuid = stored("count", 1024);
  const ProgressDebtModel loaded = load(uuid);
  // The steps change only the draft in memory: 3 + 1 - 1 = 3. Nothing reaches the database before
  // saveAccount.
  ProgressDebtModel draft = withWholeAdded(loaded, 3);
  draft = withWholeAdded(draft, 1);
  draft = withWholeAdded(draft, -1);
  EXPECT_EQ(draft.valueText(), "3");

  accounts().saveAccount(loaded, draft);
  const auto entries = logs(uuid);
  ASSERT_EQ(entries.size(), 1u);
  // One entry holds the difference between draft and loaded, not one entry per step. The fields of
  // the other modes stay at zero or without a value.
  EXPECT_EQ(entries[0].delta4times, 3);
  EXPECT_EQ(entries[0].delta4duration, model::Duration(0));
  EXPECT_EQ(entries[0].delta4int, std::nullopt);
  EXPECT_EQ(entries[0].reason, model::ProgressLogReason::manualAdjust);
  EXPECT_EQ(load(uuid).times, 3);
}

TEST_F(SaveProgressAccountTest, ThereAndBackWritesNothing) {
  const model::UuidBytes uuid = stored("count", 1024);
  const ProgressDebtModel loaded = load(uuid);
  accounts().saveAccount(loaded, withWholeAdded(withWholeAdded(loaded, 2), -2));
  EXPECT_TRUE(logs(uuid).empty());

  ProgressDebtModel decimal = load(stored("float", 2048, ProgressDebtMode::customFloat));
  // Written directly so that the stored value is 0.3. This leaves one log entry, which the count
  // at the end has to allow for.
  dao().adjustProgressAccount(*decimal.uuid, {}, 0, model::ProgressLogReason::manualAdjust,
                              std::nullopt, 0.3);
  // Loaded again because decimal was read before the adjustment and does not hold the 0.3.
  const ProgressDebtModel storedDecimal = load(*decimal.uuid);
  // 0.3 + 0.1 − 0.1 is not 0.3 in binary; it is no change all the same.
  accounts().saveAccount(storedDecimal,
                         withDecimalAdded(withDecimalAdded(storedDecimal, 0.1), -0.1));
  // The single entry is the adjustment made above; saving has added none.
  EXPECT_EQ(logs(*decimal.uuid).size(), 1u);
}

TEST_F(SaveProgressAccountTest, ANameAloneWritesNoEntry) {
  const model::UuidBytes uuid = stored("old", 1024);
  const ProgressDebtModel loaded = load(uuid);
  ProgressDebtModel draft = loaded;
  draft.name = "new";
  // The direction is saved like the name: it changes how the balance reads, not the balance, so it
  // needs no log entry.
  draft.direction = ProgressDebtDirection::forward;
  accounts().saveAccount(loaded, draft);
  EXPECT_TRUE(logs(uuid).empty());
  EXPECT_EQ(load(uuid).name, "new");
  EXPECT_EQ(load(uuid).direction, ProgressDebtDirection::forward);
}

TEST_F(SaveProgressAccountTest, ADecimalChangeGivesNoWholeChange) {
  const model::UuidBytes uuid = stored("float", 1024, ProgressDebtMode::customFloat);
  const ProgressDebtModel loaded = load(uuid);
  accounts().saveAccount(loaded, withDecimalAdded(loaded, 2.5));
  const auto entries = logs(uuid);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].delta4float, 2.5);
  EXPECT_EQ(entries[0].delta4int, std::nullopt);
  EXPECT_EQ(load(uuid).floatValue, 2.5);
}

TEST_F(SaveProgressAccountTest, TheChangeAddsToWhatIsStoredAtSaveTime) {
  const model::UuidBytes uuid = stored("time", 1024, ProgressDebtMode::time);
  const ProgressDebtModel loaded = load(uuid);
  const ProgressDebtModel draft = withDurationAdded(loaded, 15min);
  // A task moved the account while the editor was open.
  dao().adjustProgressAccount(uuid, 10min, 1, model::ProgressLogReason::taskLink);
  accounts().saveAccount(loaded, draft);
  // The draft's 15 minutes are added to the 10 stored meanwhile. Writing the draft's value back
  // would give 15 and lose the task's share.
  EXPECT_EQ(load(uuid).duration, model::Duration(25min));
  // The count from the task link survives too, because the draft did not change it.
  EXPECT_EQ(load(uuid).times, 1);
}

TEST_F(SaveProgressAccountTest, AFailingAdjustmentStopsBeforeTheOtherFields) {
  const model::UuidBytes uuid = stored("old", 1024);
  const ProgressDebtModel loaded = load(uuid);
  ProgressDebtModel draft = withWholeAdded(loaded, 1);
  draft.name = "new";
  // With the row gone, the adjustment has nothing to add to. Saving must report this and not end
  // quietly.
  dao().purgeSituation(uuid);
  EXPECT_THROW(accounts().saveAccount(loaded, draft), model::StateError);
}

class ProgressOperationsTest : public ProgressAccountsTest {
 protected:
  // Fills the limit of ten accounts that are not deleted.
  void fillToTheLimit() {
    // Inserts one filler at a time and counts again, so accounts already there are included. The
    // keys 8000, 8001 and so on stay distinct.
    while (dao().getSituations().size() < data::TaskProgressDao::accountLimit) {
      stored("filler", 8000 + static_cast<std::int64_t>(dao().getSituations().size()));
    }
  }
};

TEST_F(ProgressOperationsTest, DeleteRestoreAndPurgeMoveTheAccountThroughTheTrash) {
  const model::UuidBytes uuid = stored("reading", 1024);
  dao().adjustProgressAccount(uuid, {}, 2, model::ProgressLogReason::manualAdjust);

  accounts().deleteAccount(uuid);
  EXPECT_TRUE(namesInOrder().empty());
  // getAccount still finds an account in the trash, while the ordered list no longer has it.
  ASSERT_TRUE(accounts().getAccount(uuid).has_value());
  EXPECT_TRUE(accounts().getAccount(uuid)->deleted);

  accounts().restoreAccount(uuid);
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"reading"}));
  // The balance comes through the trash unchanged.
  EXPECT_EQ(accounts().getAccount(uuid)->times, 2);

  accounts().purgeAccount(uuid);
  EXPECT_FALSE(accounts().getAccount(uuid).has_value());
  // The log of a purged account stays.
  EXPECT_EQ(accounts().logs(uuid, ProgressDebtMode::count).size(), 1u);
}

TEST_F(ProgressOperationsTest, RestoreAndCopyAreRefusedAtTheLimit) {
  const model::UuidBytes trashed = stored("trashed", 1024);
  accounts().deleteAccount(trashed);
  // The trashed account does not count towards the limit, so this adds the full number of fillers
  // and leaves no place to restore it.
  fillToTheLimit();

  EXPECT_THROW(accounts().restoreAccount(trashed), model::ProgressLimitExceededException);
  // A refused restore must leave the account in the trash, not half restored.
  EXPECT_TRUE(accounts().getAccount(trashed)->deleted);
  const ProgressDebtModel source = dao().getSituations().front();
  EXPECT_THROW(accounts().copyAccount(source), model::ProgressLimitExceededException);
  EXPECT_EQ(dao().getSituations().size(), data::TaskProgressDao::accountLimit);
}

TEST_F(ProgressOperationsTest, ACopyIsANewAccountWithTheSameFields) {
  ProgressDebtModel value = account(ProgressDebtMode::customInt, ProgressDebtDirection::forward);
  value.name = "weights";
  value.unit = "kg";
  value.intValue = 12;
  value.seq = 1024;
  const model::UuidBytes source = dao().insertSituation(value);
  ProgressDebtModel copy = *accounts().getAccount(source);
  // The model still carries the source's uuid. copyAccount must give the row a new key, or the
  // copy would clash with its source.
  copy.name = "weights copy";

  const model::UuidBytes made = accounts().copyAccount(copy);
  EXPECT_NE(made, source);
  const ProgressDebtModel stored = *accounts().getAccount(made);
  EXPECT_EQ(stored.name, "weights copy");
  EXPECT_EQ(stored.mode, ProgressDebtMode::customInt);
  EXPECT_EQ(stored.direction, ProgressDebtDirection::forward);
  EXPECT_EQ(stored.unit, "kg");
  EXPECT_EQ(stored.intValue, 12);
  // The source keeps its own name, so the edit went into the copy alone.
  EXPECT_EQ(accounts().getAccount(source)->name, "weights");
}

TEST_F(ProgressOperationsTest, RecentLogsHoldEveryModeAndLogsOnlyTheOneAskedFor) {
  const model::UuidBytes uuid = stored("mixed", 1024, ProgressDebtMode::time);
  dao().adjustProgressAccount(uuid, 15min, 0, model::ProgressLogReason::manualAdjust);
  dao().adjustProgressAccount(uuid, {}, 3, model::ProgressLogReason::taskLink);

  EXPECT_EQ(accounts().recentLogs(uuid, 0).size(), 2u);
  // The second adjustment changed only the count, so asking for time gives just the entry with the
  // 15 minutes.
  const auto timed = accounts().logs(uuid, ProgressDebtMode::time);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_EQ(timed[0].delta4duration, model::Duration(15min));
  EXPECT_TRUE(accounts().logs(uuid, ProgressDebtMode::customFloat).empty());
  // An unknown key gives no value instead of an error.
  EXPECT_FALSE(accounts().getAccount(model::UuidBytes::random()).has_value());
}

TEST(ProgressDraftTest, AmountsGoToTheModesField) {
  ProgressDebtModel customInt =
      account(ProgressDebtMode::customInt, ProgressDebtDirection::reverse);
  // The helpers return a changed copy and leave their argument alone, so customInt can be used
  // again in the next checks.
  EXPECT_EQ(withWholeAdded(customInt, 4).intValue, 4);
  EXPECT_EQ(withWholeAdded(customInt, 4).times, 0);
  // An amount of another kind than the mode keeps changes nothing.
  EXPECT_EQ(withDurationAdded(customInt, 15min), customInt);
  ProgressDebtModel time = account(ProgressDebtMode::time, ProgressDebtDirection::reverse);
  time.duration = -10min;
  // -10 + 15 = 5 minutes: the balance crosses zero, so the sign must be worked out from the new
  // value.
  const ProgressDebtModel raised = withDurationAdded(time, 15min);
  EXPECT_EQ(raised.valueText(), "5min");
  EXPECT_FALSE(raised.isNegative());
  ProgressDebtModel full = account(ProgressDebtMode::count, ProgressDebtDirection::reverse);
  full.times = std::numeric_limits<std::int64_t>::max();
  // One more than the largest 64-bit value must throw, because wrapping round would turn a huge
  // surplus into a huge debt.
  EXPECT_THROW(withWholeAdded(full, 1), std::overflow_error);
}

}  // namespace
}  // namespace qm::engine
