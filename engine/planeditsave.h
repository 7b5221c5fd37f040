#pragma once

#include <string>
#include <vector>

#include "model/plan.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
class PlanInfosDao;
}  // namespace qm::data

// What the plan editor writes: Save, Copy and the stored definition it exports.
namespace qm::engine {

class PlanEditController;

// Stores one plan whose row was `stored` when read (only what differs is written). A plan that
// names itself as its parent is never written.
void savePlanEntry(const data::PlanInfosDao& plans, const model::Plan& stored,
                   const model::Plan& edited);

// Save of the editor, in one transaction: the edited plan (toPlan) and, when its category
// changed, its direct sub-plans (deleted ones too, not their own sub-plans) moved into the
// plan's category.
void savePlanFromEditor(data::AppDatabase& database, const PlanEditController& controller);

// Copy of the editor: a new plan of the copy controller's draft, its plan's seq + 2, the
// selected category and the copy's links. Returns the new uuid; throws, writing nothing,
// BilingualError when the copy holds more than a plan may (its "Clone - " can take a plan at the
// bound past it) and PlanLimitExceededException at the plan limit.
model::UuidBytes copyPlanFromEditor(data::AppDatabase& database, const PlanEditController& copy);

// The stored definition's compact JSON text; throws std::runtime_error("Plan not found") when
// the plan is not stored.
std::string storedPlanJson(data::AppDatabase& database, const model::UuidBytes& uuid);

// Every plan below the plan, at any depth, deleted ones included, each once, nearest first. A
// ring of parent links in stored rows ends the walk instead of running forever.
std::vector<model::UuidBytes> subPlanTree(const data::PlanInfosDao& plans,
                                          const model::UuidBytes& uuid);

}  // namespace qm::engine
