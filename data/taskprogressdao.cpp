/*
 * Keeps progress accounts and their change log in two SQLite tables, turning stored rows into
 * models on the way out and models into partial rows on the way in. The account lists, read once
 * or watched, share one row query, so their order is the same everywhere. Soft deletes, restores,
 * order changes and balance changes start from a common stamp that marks the row as pending for
 * sync. Inserts and restores count the live accounts inside their own transaction before writing,
 * and a balance change commits together with its log entry.
 */
#include "data/taskprogressdao.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "data/progresscompanions.h"
#include "data/queryhelpers.h"
#include "data/recordreaders.h"
#include "model/errors.h"
#include "model/orderkeys.h"

namespace qm::data {
namespace {

std::vector<TaskProgressSituation> situationRows(AppDatabase& db, bool includeDeleted) {
  // rowid breaks ties so that rows sharing a key keep one order everywhere.
  return db.select(db.taskProgressSituations(),
                   includeDeleted
                       ? "SELECT * FROM task_progress_situations ORDER BY seq ASC, rowid ASC"
                       : "SELECT * FROM task_progress_situations WHERE deleted = 0"
                         " ORDER BY seq ASC, rowid ASC");
}

// Converts in row order, so the result keeps the query's ORDER BY; no rows give an empty list.
std::vector<model::ProgressDebtModel> accountsOf(const std::vector<TaskProgressSituation>& rows) {
  std::vector<model::ProgressDebtModel> out;
  out.reserve(rows.size());
  for (const TaskProgressSituation& row : rows) {
    out.push_back(progressDebtModelFromRow(row));
  }
  return out;
}

std::vector<model::TaskPgrLogModel> logsOf(const std::vector<TaskProgressLog>& rows) {
  std::vector<model::TaskPgrLogModel> out;
  out.reserve(rows.size());
  for (const TaskProgressLog& row : rows) {
    out.push_back(taskPgrLogModelFromRow(row));
  }
  return out;
}

// Only the two fields set here are present. The others stay absent, so an update built on this
// stamp leaves their columns as stored, and a caller adds just the columns it means to change.
TaskProgressSituationsCompanion accountChangeStamp() {
  TaskProgressSituationsCompanion row;
  row.updatedAt = nowMillisBigInt();
  row.syncStatus = model::SyncStatus::pending;
  return row;
}

// Signed overflow is undefined in C++, so the builtin does the addition and reports whether the
// result fits. A stored 9223372036854775807 with a change of 1 throws, while 5 with a change of -8
// gives -3: a balance may go below zero.
std::int64_t checkedSum(std::int64_t stored, std::int64_t change) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(stored, change, &sum)) {
    throw std::overflow_error("Progress account balance out of range");
  }
  return sum;
}

}  // namespace

WatchedQuery<std::vector<TaskProgressSituation>> TaskProgressDao::situationsQuery(
    bool includeDeleted) const {
  // The query runs after this call has returned, so it captures the database pointer and not
  // `this`. The DAO may be gone by then; the database may not.
  AppDatabase* db = &m_db;
  return WatchedQuery<std::vector<TaskProgressSituation>>(
      m_db, {"task_progress_situations"},
      [db, includeDeleted] { return situationRows(*db, includeDeleted); });
}

model::Stream<std::vector<model::ProgressDebtModel>> TaskProgressDao::watchSituations(
    bool includeDeleted) const {
  AppDatabase* db = &m_db;
  return m_db.watchStream({"task_progress_situations"}, [db, includeDeleted] {
    return accountsOf(situationRows(*db, includeDeleted));
  });
}

model::Stream<std::vector<model::ProgressDebtModel>> TaskProgressDao::progressAccountsStream(
    const model::SearchModel& filter) const {
  return watchSituations(filter.includeDeleted);
}

std::vector<model::ProgressDebtModel> TaskProgressDao::getSituations() const {
  return accountsOf(situationRows(m_db, false));
}

std::optional<model::ProgressDebtModel> TaskProgressDao::getSituation(
    const model::UuidBytes& uuid) const {
  const auto row = m_db.selectSingle(m_db.taskProgressSituations(),
                                     "SELECT * FROM task_progress_situations WHERE uuid = ?", uuid);
  if (!row) {
    return std::nullopt;
  }
  return progressDebtModelFromRow(*row);
}

std::int64_t TaskProgressDao::countLiveAccounts() const {
  return m_db
      .queryScalar<std::int64_t>("SELECT COUNT(*) FROM task_progress_situations WHERE deleted = 0")
      .value_or(0);
}

model::UuidBytes TaskProgressDao::insertSituation(const model::ProgressDebtModel& account) const {
  return m_db.transaction([&] {
    // With 9 live accounts the insert goes through and makes 10; with 10 the throw comes before
    // any write. Soft-deleted accounts are not counted, so deleting one frees a place.
    if (countLiveAccounts() >= accountLimit) {
      throw model::ProgressLimitExceededException();
    }
    const TaskProgressSituationsCompanion row = progressAccountToCompanion(account);
    m_db.insert(m_db.taskProgressSituations(), row);
    // The companion carries the uuid chosen for the new row, so the caller learns it from here and
    // not from the model it passed in.
    return row.uuid.value();
  });
}

void TaskProgressDao::updateSituation(const model::ProgressDebtModel& account) const {
  if (!account.uuid) {
    return;
  }
  m_db.update(m_db.taskProgressSituations(), progressAccountToUpdateCompanion(account), "uuid = ?",
              *account.uuid);
}

void TaskProgressDao::softDeleteSituation(const model::UuidBytes& uuid) const {
  // The row keeps its balances and its place in the order, which lets restoreSituation bring the
  // account back by flipping one column.
  TaskProgressSituationsCompanion row = accountChangeStamp();
  row.deleted = true;
  m_db.update(m_db.taskProgressSituations(), row, "uuid = ?", uuid);
}

void TaskProgressDao::restoreSituation(const model::UuidBytes& uuid) const {
  m_db.transaction([&] {
    // The account to restore is normally still deleted here and so not in the count: 9 live ones
    // leave room for it. Counting outside the transaction would let another write take the last
    // place in between.
    if (countLiveAccounts() >= accountLimit) {
      throw model::ProgressLimitExceededException();
    }
    TaskProgressSituationsCompanion row = accountChangeStamp();
    row.deleted = false;
    m_db.update(m_db.taskProgressSituations(), row, "uuid = ?", uuid);
  });
}

void TaskProgressDao::purgeSituation(const model::UuidBytes& uuid) const {
  m_db.execute("DELETE FROM task_progress_situations WHERE uuid = ?", uuid);
}

// Two accounts may end up with the same seq; nothing here checks for it, and the list then falls
// back to rowid order.
void TaskProgressDao::setSituationSeq(const model::UuidBytes& uuid, std::int64_t seq) const {
  TaskProgressSituationsCompanion row = accountChangeStamp();
  row.seq = seq;
  m_db.update(m_db.taskProgressSituations(), row, "uuid = ?", uuid);
}

void TaskProgressDao::respaceSituations() const {
  respaceByKey(m_db, m_db.taskProgressSituations(), "task_progress_situations", accountChangeStamp);
}

model::UuidBytes TaskProgressDao::adjustProgressAccount(const model::UuidBytes& account,
                                                        model::Duration duration,
                                                        std::int64_t times,
                                                        model::ProgressLogReason reason,
                                                        std::optional<std::int64_t> intValue,
                                                        std::optional<double> floatValue) const {
  // The old balances are read in the same transaction that writes the new ones, so no other change
  // can slip in between and be lost. With 1000 ms and 3 times stored, a change of 500 ms and -1
  // times stores 1500 and 2, while the log entry records 500 and -1.
  return m_db.transaction([&] {
    const std::vector<TaskProgressSituation> rows =
        m_db.select(m_db.taskProgressSituations(),
                    "SELECT * FROM task_progress_situations WHERE uuid = ?", account);
    if (rows.size() != 1) {
      throw model::StateError("No element");
    }
    const TaskProgressSituation& stored = rows.front();
    const std::int64_t durationMillis = durationToMillis(duration);

    TaskProgressSituationsCompanion balance = accountChangeStamp();
    balance.duration = checkedSum(stored.duration, durationMillis);
    balance.times = checkedSum(stored.times, times);
    // Without an integer change the field stays absent, so a stored none remains none and does not
    // turn into 0. With a stored none and a change of 5 the balance becomes 0 + 5 = 5.
    if (intValue) {
      balance.intValue =
          std::optional<std::int64_t>(checkedSum(stored.intValue.value_or(0), *intValue));
    }
    if (floatValue) {
      // Two finite numbers can still add up to infinity, such as 1e308 + 1e308, so the sum is
      // checked and not only the change.
      const double sum = stored.floatValue.value_or(0.0) + *floatValue;
      // SQLite would store a NaN as NULL and so wipe the balance.
      if (!std::isfinite(sum)) {
        throw std::invalid_argument("Progress account real balance must stay a finite number");
      }
      balance.floatValue = std::optional<double>(sum);
    }
    m_db.update(m_db.taskProgressSituations(), balance, "uuid = ?", account);

    TaskProgressLogsCompanion rest;
    // The entry holds the changes as given, not the resulting balances, so a none here means that
    // this balance was not touched.
    rest.delta4int = intValue;
    rest.delta4float = floatValue;
    rest.delta4times = times;
    // An empty optional makes the field present with none, which is different from leaving it
    // absent: the insert names the column and stores NULL.
    rest.revertedLogId = std::optional<model::UuidBytes>();
    rest.relatedTaskId = std::optional<model::UuidBytes>();
    rest.enableSync = true;
    rest.syncStatus = model::SyncStatus::pending;
    rest.lastModifiedBy = std::string();
    const TaskProgressLogsCompanion entry =
        TaskProgressLogsCompanion::insert(model::UuidBytes::random(), account, durationMillis,
                                          std::string(model::enumName(reason)), std::move(rest));
    m_db.insert(m_db.taskProgressLogs(), entry);
    return entry.uuid.value();
  });
}

std::vector<model::TaskPgrLogModel> TaskProgressDao::getLogsSince(const model::UuidBytes& account,
                                                                  std::int64_t bound) const {
  // The two queries split the log at the bound with >= and <, so an entry falls in exactly one of
  // them. With entries at 130, 100, 90, 80, 70 and 60 and a bound of 100, the first gives 130 and
  // 100, the second 90, 80 and 70.
  std::vector<model::TaskPgrLogModel> out = logsOf(
      m_db.select(m_db.taskProgressLogs(),
                  "SELECT * FROM task_progress_logs WHERE progress_id = ? AND created_at >= ?"
                  " ORDER BY created_at DESC, rowid DESC",
                  account, bound));
  std::vector<model::TaskPgrLogModel> before =
      logsOf(m_db.select(m_db.taskProgressLogs(),
                         "SELECT * FROM task_progress_logs WHERE progress_id = ? AND created_at < ?"
                         " ORDER BY created_at DESC, rowid DESC LIMIT 3",
                         account, bound));
  // Appending the older part after the newer one keeps the whole list newest first without sorting
  // again.
  out.insert(out.end(), std::make_move_iterator(before.begin()),
             std::make_move_iterator(before.end()));
  return out;
}

std::vector<model::TaskPgrLogModel> TaskProgressDao::getLogs(
    const model::UuidBytes& account) const {
  return logsOf(m_db.select(m_db.taskProgressLogs(),
                            "SELECT * FROM task_progress_logs WHERE progress_id = ?"
                            " ORDER BY created_at DESC, rowid DESC",
                            account));
}

// An entry created exactly at the bound stays, which matches getLogsSince, where the bound belongs
// to the newer part.
std::int64_t TaskProgressDao::deleteLogsBefore(std::int64_t bound) const {
  return m_db.execute("DELETE FROM task_progress_logs WHERE created_at < ?", bound).changes;
}

}  // namespace qm::data
