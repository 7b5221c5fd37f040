#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/taskprogresssituations.h"
#include "data/watchedquery.h"
#include "model/duration.h"
#include "model/enums.h"
#include "model/progressdebtmodel.h"
#include "model/searchmodel.h"
#include "model/stream.h"
#include "model/taskpgrlogmodel.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// Reads and writes progress accounts, keeps their limit, and reads and prunes their log. The
// log is written only by adjustProgressAccount (and the whole-data import). Every check of the
// limit counts in the same transaction as the write it guards. Holds only the database.
class TaskProgressDao {
 public:
  static constexpr std::int64_t accountLimit = 10;

  explicit TaskProgressDao(AppDatabase& database) : m_db(database) {}

  // The account rows by seq, deleted ones only when asked: read once or watched.
  WatchedQuery<std::vector<TaskProgressSituation>> situationsQuery(bool includeDeleted) const;
  // The same watched and read as accounts.
  model::Stream<std::vector<model::ProgressDebtModel>> watchSituations(bool includeDeleted) const;
  // The account list of the progress page: watchSituations with the filter's includeDeleted
  // (the filter's other fields do not apply to accounts).
  model::Stream<std::vector<model::ProgressDebtModel>> progressAccountsStream(
      const model::SearchModel& filter) const;
  // Not deleted, by seq.
  std::vector<model::ProgressDebtModel> getSituations() const;
  // Deleted or not; none when not stored.
  std::optional<model::ProgressDebtModel> getSituation(const model::UuidBytes& uuid) const;

  // Returns the new row's uuid (never the model's own). Throws ProgressLimitExceededException,
  // writing nothing, when 10 accounts are not deleted.
  model::UuidBytes insertSituation(const model::ProgressDebtModel& account) const;
  // Name, desc, mode, direction, seq and deleted of the model's row; nothing without a uuid.
  void updateSituation(const model::ProgressDebtModel& account) const;
  void softDeleteSituation(const model::UuidBytes& uuid) const;
  // Throws ProgressLimitExceededException, writing nothing, when 10 accounts are not deleted
  // (also for an account that is live already).
  void restoreSituation(const model::UuidBytes& uuid) const;
  // Removes the account row only; its log and the links to it stay.
  void purgeSituation(const model::UuidBytes& uuid) const;
  void setSituationSeq(const model::UuidBytes& uuid, std::int64_t seq) const;
  // Every account, deleted ones included, gets a fresh order key in its present order.
  void respaceSituations() const;

  // One transaction: adds the changes to the account's balances (the integer and real ones only
  // when given, a stored none counting as 0) with the change stamp, and writes one log entry
  // recording them. Throws StateError "No element" for an account that is not stored and
  // std::overflow_error for a balance that would leave 64 bits (std::invalid_argument for a real
  // one that would not be finite); each writes nothing. Returns the log entry's uuid.
  model::UuidBytes adjustProgressAccount(const model::UuidBytes& account, model::Duration duration,
                                         std::int64_t times, model::ProgressLogReason reason,
                                         std::optional<std::int64_t> intValue = std::nullopt,
                                         std::optional<double> floatValue = std::nullopt) const;

  // The account's entries created at or after the bound (epoch milliseconds), newest first,
  // then the three newest before it.
  std::vector<model::TaskPgrLogModel> getLogsSince(const model::UuidBytes& account,
                                                   std::int64_t bound) const;
  // All the account's entries, newest first.
  std::vector<model::TaskPgrLogModel> getLogs(const model::UuidBytes& account) const;
  // Removes the entries of every account created before the bound; returns how many.
  std::int64_t deleteLogsBefore(std::int64_t bound) const;

 private:
  std::int64_t countLiveAccounts() const;

  AppDatabase& m_db;
};

}  // namespace qm::data
