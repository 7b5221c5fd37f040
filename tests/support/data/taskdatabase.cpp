/*
 * Inserts plan and task rows directly through the database's companions rather than from a Plan or
 * Task value, each under a fresh random uuid that is returned for later lookups and joins.
 */
#include "tests/support/data/taskdatabase.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace qm::test {

model::UuidBytes TaskDatabase::insertPlan(std::string description) {
  const model::UuidBytes uuid = model::UuidBytes::random();
  model::PlanModel plan;
  // Wrapped as a JSON string value, not parsed, so a description may hold quotes or braces.
  plan.desc = model::Json(std::move(description));
  db.insert(db.planInfos(), data::PlanInfosCompanion::insert(
                                uuid, std::nullopt, 1, plan.toJsonString(), "", false, false, ""));
  return uuid;
}

model::UuidBytes TaskDatabase::insertRawTask(std::string content, std::string timeType,
                                             std::string zone, std::int64_t startAtUtc,
                                             std::string localDate, std::string localTime,
                                             std::int64_t seq) {
  const model::UuidBytes uuid = model::UuidBytes::random();
  // Zone, time type and dates go in exactly as given, unchecked here; the assign column gets a
  // default Assign's JSON, not empty text.
  db.insert(db.independentTasks(),
            data::IndependentTasksCompanion::insert(
                uuid, std::move(zone), std::move(timeType), startAtUtc, std::move(localDate),
                std::move(localTime), seq, std::move(content), model::Assign{}.toJson().dump(), "",
                false, false));
  return uuid;
}

}  // namespace qm::test
