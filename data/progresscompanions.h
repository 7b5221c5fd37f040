#pragma once

#include <cstdint>
#include <string_view>

#include "data/taskprogresssituations.h"
#include "model/duration.h"
#include "model/enums.h"
#include "model/progressdebtmodel.h"

namespace qm::data {

// The partial rows that progress accounts are written with.

// "forward" or "reverse", as the direction column holds it.
std::string_view progressDirectionToColumn(model::ProgressDebtDirection direction);

// Whole milliseconds, truncated toward zero, as the duration columns hold them.
std::int64_t durationToMillis(model::Duration duration);

// A new account row: a new uuid (never the model's own), the balances, mode and direction in
// their column forms, sync_status "pending", last_modified_by "", enable_sync from the model.
TaskProgressSituationsCompanion progressAccountToCompanion(const model::ProgressDebtModel& account);

// The update of an account: name, desc, mode, direction, seq and deleted with the change stamp
// and last_modified_by "". The balances and the unit are not written: they change only through
// an adjustment, which logs each change.
TaskProgressSituationsCompanion progressAccountToUpdateCompanion(
    const model::ProgressDebtModel& account);

}  // namespace qm::data
