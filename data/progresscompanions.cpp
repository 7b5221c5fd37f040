/*
 * Turns a progress account into the column values for inserting its row or updating it, converting
 * enums and durations to their stored types. Both paths mark the row as pending for sync.
 */
#include "data/progresscompanions.h"

#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "model/uuidbytes.h"

namespace qm::data {

std::string_view progressDirectionToColumn(model::ProgressDebtDirection direction) {
  return direction == model::ProgressDebtDirection::forward ? "forward" : "reverse";
}

// Takes the count as thousandths of a millisecond: 1999 gives 1 and -1999 gives -1.
std::int64_t durationToMillis(model::Duration duration) {
  // Integer division truncates toward zero.
  return duration.count() / 1000;
}

TaskProgressSituationsCompanion progressAccountToCompanion(
    const model::ProgressDebtModel& account) {
  TaskProgressSituationsCompanion rest;
  rest.intValue = account.intValue;
  rest.floatValue = account.floatValue;
  rest.unit = account.unit;
  rest.direction = std::string(progressDirectionToColumn(account.direction));
  rest.enableSync = account.sync.enableSync;
  rest.syncStatus = model::SyncStatus::pending;
  rest.lastModifiedBy = std::string();
  // The uuid is fresh at every call, so converting one account twice and inserting both makes two
  // rows.
  return TaskProgressSituationsCompanion::insert(
      model::UuidBytes::random(), account.name, account.desc, durationToMillis(account.duration),
      account.times, std::string(model::progressDebtModeToColumn(account.mode)), account.seq,
      account.deleted, std::move(rest));
}

TaskProgressSituationsCompanion progressAccountToUpdateCompanion(
    const model::ProgressDebtModel& account) {
  // The amounts, unit, duration, times and enableSync are left unset, so this update does not
  // write them.
  TaskProgressSituationsCompanion row;
  row.name = account.name;
  row.desc = account.desc;
  row.mode = std::string(model::progressDebtModeToColumn(account.mode));
  row.direction = std::string(progressDirectionToColumn(account.direction));
  row.seq = account.seq;
  row.deleted = account.deleted;
  row.updatedAt = nowMillisBigInt();
  row.syncStatus = model::SyncStatus::pending;
  row.lastModifiedBy = std::string();
  return row;
}

}  // namespace qm::data
