/*
 * Makes a plan for the data-access tests from a description and a sequence number.
 */
#include "tests/data/daotestdatabase.h"

#include <nlohmann/json.hpp>

namespace qm::test {

model::Plan DaoTest::plan(const std::string& desc, std::int64_t seq) {
  return model::Plan::create(model::PlanModel::create(model::Json(desc)), model::UuidBytes::zero(),
                             seq);
}

}  // namespace qm::test
