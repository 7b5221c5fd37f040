#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/plancategories.h"
#include "data/planinfos.h"
#include "model/plan.h"
#include "model/plancatg.h"

namespace qm::data {

// The partial rows that plans and categories are written with.

// Tags as the tags_joined column holds them: joined with "," and no spaces; none gives "".
std::string joinTags(const std::vector<std::string>& tags);

// A new plan row: a new uuid (never the plan's own), the given order key or else the plan's
// seq, last_modified_by "" and enable_sync from the plan's sync data; updated_at, created_at,
// version and sync_status are left to their defaults.
PlanInfosCompanion planToInsertCompanion(const model::Plan& plan,
                                         std::optional<std::int64_t> seq = std::nullopt);

// The full-row update of a plan: every column the plan owns with the change stamp and
// last_modified_by "". The uuid (the row's key), seq, created_at, version and enable_sync are
// not written.
PlanInfosCompanion planToCompanion(const model::Plan& plan);
// The same update when `before` is the row as stored: the change stamp and last_modified_by
// "", and of the other columns only those in which `after` differs. It leaves the row as
// planToCompanion(after) would, without rewriting (and re-indexing) what stays.
PlanInfosCompanion planChangesToCompanion(const model::Plan& before, const model::Plan& after);

// A new category row: a new uuid, sync_status "pending", last_modified_by "", enable_sync from
// the category's sync data.
PlanCategoriesCompanion categoryToInsertCompanion(const model::PlanCatg& category);

// The update of a category row (chosen by its uuid, which is not written): its fields, updated_at
// now and last_modified_by ""; sync_status becomes "pending" unless the category is in conflict,
// which the stored status keeps until the conflict is resolved.
PlanCategoriesCompanion categoryToUpdateCompanion(const model::PlanCatg& category);

}  // namespace qm::data
