/*
 * Changes progress accounts in two stages: the free functions work on copies of a draft in memory,
 * and ProgressOperations carries results to the stored rows through the TaskProgressDao. Saving
 * needs both the loaded value and the draft, because a balance is written as the difference
 * between them and not as a new total. Whole-number and duration balances go through checkedAdd
 * and checkedSub, so an overflow throws before the dao is asked to write. Decimal balances are
 * compared with a tolerance instead, so rounding left by earlier steps does not count as an edit.
 */
#include "engine/progressaccounts.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "data/appdatabase.h"
#include "data/taskprogressdao.h"
#include "engine/orderkeys.h"
#include "engine/progresslogs.h"
#include "model/errors.h"
#include "model/syncmodel.h"

namespace qm::engine {
namespace {

// Signed overflow is undefined in C++, so the builtin reports it instead of letting the sum wrap:
// the largest 64-bit value plus 1 throws.
std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    throw std::overflow_error("The balance would leave 64 bits");
  }
  return sum;
}

// Two valid balances can still lie too far apart: 0 minus the smallest 64-bit value does not fit
// and throws.
std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    throw std::overflow_error("The balance change would leave 64 bits");
  }
  return difference;
}

// The steps of the decimal dialog are tenths, which binary numbers hold only nearly; a sum of
// them that returns to where it started may be off by a few units in the last place.
bool nearlyEqual(double a, double b) {
  // Two infinities of the same sign match only here, as their difference further down would be
  // NaN.
  if (a == b) {
    return true;
  }
  // Without this, infinity against 5 would give an infinite difference and an infinite tolerance,
  // and the last comparison would call them equal.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    return false;
  }
  // The tolerance is a flat 1e-9 for values up to 1 and grows with the larger value beyond that:
  // at 1,000,000 it is 0.001, still well below a step of 0.1.
  const double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= 1e-9 * scale;
}

bool floatChanged(const std::optional<double>& loaded, const std::optional<double>& draft) {
  if (!loaded && !draft) {
    return false;
  }
  // None against 0.0 counts as a change although both read as 0.0, hence the separate has_value
  // test.
  return !nearlyEqual(loaded.value_or(0.0), draft.value_or(0.0)) ||
         loaded.has_value() != draft.has_value();
}

}  // namespace

std::string progressBalanceLabel(const services::AppLocalizations& texts,
                                 model::ProgressDebtDirection direction, bool flag) {
  if (direction == model::ProgressDebtDirection::reverse) {
    return flag ? texts.pick("拖欠", "Behind") : texts.pick("超前", "Ahead");
  }
  return flag ? texts.pick("节省", "Saved") : texts.pick("超支", "Over Budget");
}

model::UuidBytes ProgressOperations::createAccount(std::string name, model::ProgressDebtMode mode,
                                                   bool enableSync) {
  data::TaskProgressDao& accounts = m_database.taskProgressDao();
  const std::vector<model::ProgressDebtModel> live = accounts.getSituations();
  // Taking back() as the highest key relies on getSituations returning the accounts in seq order.
  // With no account the new key is generated as if one stood at 1.
  const std::int64_t prev = live.empty() ? 1 : live.back().seq;
  const std::int64_t seq = generateOrderKeyBetween(prev, std::nullopt).key;
  model::SyncModel sync = model::SyncModel::initial();
  sync.enableSync = enableSync;
  return accounts.insertSituation(
      model::newProgressAccountModel(mode, std::move(name), seq, std::move(sync)));
}

void ProgressOperations::reorderAccount(std::span<const model::ProgressDebtModel> shown,
                                        std::size_t oldIndex, std::size_t newIndex) {
  // newIndex may equal the size, which means a drop after the last account, while oldIndex has to
  // name an existing one.
  if (oldIndex >= shown.size() || newIndex > shown.size()) {
    throw std::out_of_range("No account at that place of the list");
  }
  // Before itself or before its next neighbour: it stays where it is.
  if (newIndex == oldIndex || newIndex == oldIndex + 1) {
    // In a list of three, dropping index 1 at 1 or at 2 gives the same order back, so no key is
    // spent on it.
    return;
  }
  // The key is worked out from the list as it was before the move. The return above ensures that
  // the moved account is not one of its own neighbours: moving index 0 to 3 in a list of four
  // lands between the accounts shown at 2 and 3.
  const OrderKey key = orderKeyAtIndex(shown, newIndex);
  const model::ProgressDebtModel& moved = shown[oldIndex];
  // Without a uuid there is no row to address, so the drop ends without a write.
  if (!moved.uuid) {
    return;
  }
  data::TaskProgressDao& accounts = m_database.taskProgressDao();
  accounts.setSituationSeq(*moved.uuid, key.key);
  // The new key is stored first even when the gap is used up, so that the renumbering starts from
  // the order the user asked for.
  if (key.gapUsedUp) {
    accounts.respaceSituations();
  }
}

// Works on a copy, so the caller's draft keeps its balance when checkedAdd throws. Adding to an
// intValue of none sets it, even with an amount of 0, and progressBalanceChanged then reports a
// change.
model::ProgressDebtModel withWholeAdded(const model::ProgressDebtModel& draft,
                                        std::int64_t amount) {
  model::ProgressDebtModel next = draft;
  if (draft.mode == model::ProgressDebtMode::count) {
    next.times = checkedAdd(draft.times, amount);
  } else if (draft.mode == model::ProgressDebtMode::customInt) {
    next.intValue = checkedAdd(draft.intValue.value_or(0), amount);
  }
  return next;
}

model::ProgressDebtModel withDecimalAdded(const model::ProgressDebtModel& draft, double amount) {
  model::ProgressDebtModel next = draft;
  if (draft.mode == model::ProgressDebtMode::customFloat) {
    // A double goes to infinity instead of wrapping, so there is no overflow check here. Rounding
    // remainders stay in the draft and are ignored later by nearlyEqual.
    next.floatValue = draft.floatValue.value_or(0.0) + amount;
  }
  return next;
}

model::ProgressDebtModel withDurationAdded(const model::ProgressDebtModel& draft,
                                           model::Duration amount) {
  model::ProgressDebtModel next = draft;
  if (draft.mode == model::ProgressDebtMode::time) {
    // The raw counts are added so that the sum passes through checkedAdd.
    next.duration = model::Duration(checkedAdd(draft.duration.count(), amount.count()));
  }
  return next;
}

// Compares all four balances whatever the mode, so an edit made before the mode was switched is
// still noticed.
bool progressBalanceChanged(const model::ProgressDebtModel& loaded,
                            const model::ProgressDebtModel& draft) {
  return draft.duration != loaded.duration || draft.times != loaded.times ||
         draft.intValue != loaded.intValue || floatChanged(loaded.floatValue, draft.floatValue);
}

void ProgressOperations::saveAccount(const model::ProgressDebtModel& loaded,
                                     const model::ProgressDebtModel& draft) {
  if (!loaded.uuid) {
    throw model::StateError("The account is not stored");
  }
  data::TaskProgressDao& accounts = m_database.taskProgressDao();
  if (progressBalanceChanged(loaded, draft)) {
    // Sending differences keeps changes made since loading: loaded 10, draft 13 and stored 12 by
    // now gives a delta of 3 and a balance of 15. All deltas are computed before the single
    // adjustment, so an overflow in one leaves the others unwritten too.
    const model::Duration durationDelta(
        checkedSub(draft.duration.count(), loaded.duration.count()));
    const std::int64_t timesDelta = checkedSub(draft.times, loaded.times);
    std::optional<std::int64_t> intDelta;
    // The delta stays none when neither side has a value; otherwise a missing side counts as 0, so
    // none to 4 gives 4.
    if (loaded.intValue || draft.intValue) {
      intDelta = checkedSub(draft.intValue.value_or(0), loaded.intValue.value_or(0));
    }
    std::optional<double> floatDelta;
    if (loaded.floatValue || draft.floatValue) {
      const double delta = draft.floatValue.value_or(0.0) - loaded.floatValue.value_or(0.0);
      // When another balance changed, a mere rounding remainder in this one is sent as exactly
      // 0.0, which keeps tiny false changes out of the log entry.
      floatDelta = nearlyEqual(draft.floatValue.value_or(0.0), loaded.floatValue.value_or(0.0))
                       ? 0.0
                       : delta;
    }
    accounts.adjustProgressAccount(*loaded.uuid, durationDelta, timesDelta,
                                   model::ProgressLogReason::manualAdjust, intDelta, floatDelta);
  }
  // The balances are left out of this comparison because the adjustment above has dealt with them.
  const bool otherChanged = draft.name != loaded.name || draft.desc != loaded.desc ||
                            draft.unit != loaded.unit || draft.mode != loaded.mode ||
                            draft.direction != loaded.direction || draft.seq != loaded.seq ||
                            draft.deleted != loaded.deleted;
  if (otherChanged) {
    model::ProgressDebtModel stored = draft;
    // The loaded uuid decides which row is updated, even if the draft carries a different one or
    // none.
    stored.uuid = loaded.uuid;
    accounts.updateSituation(stored);
  }
}

void ProgressOperations::deleteAccount(const model::UuidBytes& uuid) {
  m_database.taskProgressDao().softDeleteSituation(uuid);
}

void ProgressOperations::restoreAccount(const model::UuidBytes& uuid) {
  m_database.taskProgressDao().restoreSituation(uuid);
}

void ProgressOperations::purgeAccount(const model::UuidBytes& uuid) {
  m_database.taskProgressDao().purgeSituation(uuid);
}

model::UuidBytes ProgressOperations::copyAccount(const model::ProgressDebtModel& value) {
  return m_database.taskProgressDao().insertSituation(value);
}

std::optional<model::ProgressDebtModel> ProgressOperations::getAccount(
    const model::UuidBytes& uuid) const {
  return m_database.taskProgressDao().getSituation(uuid);
}

// Entries are not filtered by mode here, so progressSummary can filter the same result again after
// a mode switch.
std::vector<model::TaskPgrLogModel> ProgressOperations::recentLogs(const model::UuidBytes& uuid,
                                                                   std::int64_t since) const {
  return m_database.taskProgressDao().getLogsSince(uuid, since);
}

std::vector<model::TaskPgrLogModel> ProgressOperations::logs(const model::UuidBytes& uuid,
                                                             model::ProgressDebtMode mode) const {
  return loadProgressLogs(m_database, uuid, mode);
}

}  // namespace qm::engine
