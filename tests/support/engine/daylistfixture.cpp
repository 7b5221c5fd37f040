/*
 * Stores a plan parsed from a JSON definition that is joined from the caller's fragments.
 */
#include "tests/support/engine/daylistfixture.h"

#include <nlohmann/json.hpp>

namespace qm::test {

model::UuidBytes DayListFixture::addPlan(const std::string& desc, const std::string& trigger,
                                         const std::string& extra) {
  // Fragments go in unescaped: trigger is the array's elements, and a non-empty extra starts with
  // a comma.
  const std::string json = R"({"desc":")" + desc + R"(","trigger":[)" + trigger +
                           R"(],"tag":[],"off":false,"comment":"")" + extra + "}";
  model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(json)));
  // The first plan gets 1000, the second 2000.
  plan.seq = ++m_plans * 1000;
  return data::PlanInfosDao(db).insertPlan(plan);
}

}  // namespace qm::test
