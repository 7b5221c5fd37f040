#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/duration.h"
#include "model/enums.h"
#include "model/progressdebtmodel.h"
#include "model/taskpgrlogmodel.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::data {
class AppDatabase;
}

namespace qm::engine {

// The word beside an account's balance. The pages pass isNegative as the flag: reverse reads
// "Behind" below zero and "Ahead" otherwise, forward "Saved" below zero and "Over Budget"
// otherwise (zero included).
std::string progressBalanceLabel(const services::AppLocalizations& texts,
                                 model::ProgressDebtDirection direction, bool flag);

// The editor's "+" and "−" on the draft, by its mode: a whole amount moves times (count) or
// intValue (customInt, none counting as 0), a decimal one floatValue (none counting as 0.0), a
// duration the duration. An amount that does not fit the mode changes nothing; one that would
// leave 64 bits throws std::overflow_error.
model::ProgressDebtModel withWholeAdded(const model::ProgressDebtModel& draft, std::int64_t amount);
model::ProgressDebtModel withDecimalAdded(const model::ProgressDebtModel& draft, double amount);
model::ProgressDebtModel withDurationAdded(const model::ProgressDebtModel& draft,
                                           model::Duration amount);

// Whether the draft's balances differ from the loaded ones; floatValues that differ only by the
// rounding of the "+" and "−" steps (0.3 + 0.1 − 0.1) count as equal.
bool progressBalanceChanged(const model::ProgressDebtModel& loaded,
                            const model::ProgressDebtModel& draft);

// The one door to the stored progress accounts: what the progress pages and the routes read and
// write. Each call writes through the data-access objects; the watched account lists pick the
// changes up, so nothing here refreshes a list. The limit of ten accounts that are not deleted is
// kept in the same transaction as the write it guards.
class ProgressOperations {
 public:
  explicit ProgressOperations(data::AppDatabase& database) : m_database(database) {}

  // A new account after the last one that is not deleted (seq 1025 for the first). Throws
  // ProgressLimitExceededException, storing nothing, when 10 accounts are not deleted. Returns
  // the new account's uuid.
  model::UuidBytes createAccount(std::string name, model::ProgressDebtMode mode, bool enableSync);

  // A drop in the shown list: the account at oldIndex goes before the one at newIndex (counted
  // in the list as it was before the move; the list's size for the end). It takes the key
  // between its new neighbours; when they were too close, every account is renumbered. A drop
  // where the account already is changes nothing. Throws std::out_of_range for an index outside
  // the list.
  void reorderAccount(std::span<const model::ProgressDebtModel> shown, std::size_t oldIndex,
                      std::size_t newIndex);

  // Stores the editor's draft of a stored account: a changed balance as one manualAdjust entry
  // of the net change (added to the balance stored now, so a task's change made meanwhile
  // stays), then the other fields when they changed. A failing adjustment stops before the
  // update. Throws model::StateError for a loaded value without uuid.
  void saveAccount(const model::ProgressDebtModel& loaded, const model::ProgressDebtModel& draft);

  // The trash: deleting keeps the row, marked deleted; restoring brings it back and throws
  // ProgressLimitExceededException, writing nothing, when 10 accounts are not deleted; purging
  // removes the row only (its log entries and the links to it stay).
  void deleteAccount(const model::UuidBytes& uuid);
  void restoreAccount(const model::UuidBytes& uuid);
  void purgeAccount(const model::UuidBytes& uuid);

  // Stores the value as a new account with a uuid of its own and returns that uuid. Throws
  // ProgressLimitExceededException, storing nothing, when 10 accounts are not deleted.
  model::UuidBytes copyAccount(const model::ProgressDebtModel& value);

  // The stored account, deleted or not; none when there is no such account.
  std::optional<model::ProgressDebtModel> getAccount(const model::UuidBytes& uuid) const;
  // The account's entries of every mode created at or after `since` (epoch milliseconds),
  // newest first, then the three newest before it.
  std::vector<model::TaskPgrLogModel> recentLogs(const model::UuidBytes& uuid,
                                                 std::int64_t since) const;
  // Every entry of the account whose change in the mode is not zero, newest first.
  std::vector<model::TaskPgrLogModel> logs(const model::UuidBytes& uuid,
                                           model::ProgressDebtMode mode) const;

 private:
  data::AppDatabase& m_database;
};

}  // namespace qm::engine
