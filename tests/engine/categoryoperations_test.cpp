/*
 * Checks saving, loading and removing categories through CategoryOperations against a task
 * database that belongs to each test. The same save call inserts or updates, and the tests tell
 * the two apart by the uuid it returns and by the names read back afterwards. Removal is checked
 * from both sides: the list no longer shows the category, while its row can still be fetched and
 * is marked deleted.
 */
#include "engine/categoryoperations.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::engine {
namespace {

using model::PlanCatg;
using model::UuidBytes;

class CategoryOperationsTest : public testing::Test {
 protected:
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const PlanCatg& category : ops.categories()) {
      out.push_back(category.name);
    }
    return out;
  }

  test::TaskDatabase fixture;
  // Built from fixture.db, so it must stay declared after the fixture: members are initialised in
  // declaration order.
  CategoryOperations ops{fixture.db};
};

TEST_F(CategoryOperationsTest, SavingANewCategoryInsertsItAndSavingAStoredOneUpdatesItsRow) {
  const PlanCatg fresh = ops.categoryOrDefault(std::nullopt);
  EXPECT_EQ(fresh, PlanCatg::empty());
  PlanCatg edited = fresh;
  edited.name = "Home";
  const UuidBytes uuid = ops.save(fresh, edited);
  EXPECT_FALSE(uuid.isZero());
  EXPECT_EQ(names(), std::vector<std::string>{"Home"});

  const PlanCatg loaded = ops.categoryOrDefault(uuid);
  ASSERT_EQ(loaded.uuid, uuid);
  PlanCatg renamed = loaded;
  renamed.name = "House";
  renamed.seq = 5;
  EXPECT_EQ(ops.save(loaded, renamed), uuid);
  EXPECT_EQ(names(), std::vector<std::string>{"House"}) << "no second row";
  EXPECT_EQ(ops.categoryOrDefault(uuid).seq, 5);

  EXPECT_EQ(ops.categoryOrDefault(UuidBytes::random()), PlanCatg::empty())
      << "a category that is not stored opens as a new one";
}

TEST_F(CategoryOperationsTest, ARemovedCategoryLeavesTheListAndItsPlansLoseIt) {
  // Work is stored first with seq 2 and Home second with seq 1, so the expected list Home, Work
  // cannot come from insertion order.
  const UuidBytes work = ops.save(PlanCatg::empty(), PlanCatg{.name = "Work", .seq = 2});
  ops.save(PlanCatg::empty(), PlanCatg{.name = "Home", .seq = 1});
  const data::PlanInfosDao plans(fixture.db);
  const UuidBytes plan =
      plans.insertPlan(model::Plan::create(model::PlanModel::create(model::Json("report")), {}, 1,
                                           std::nullopt, std::nullopt, {}, work));
  EXPECT_EQ(names(), (std::vector<std::string>{"Home", "Work"}));

  ops.remove(work);

  EXPECT_EQ(names(), std::vector<std::string>{"Home"});
  EXPECT_EQ(plans.getPlanByUuid(plan)->category, std::nullopt);
  EXPECT_TRUE(data::PlanCategoriesDao(fixture.db).getCategory(work)->deleted);
}

}  // namespace
}  // namespace qm::engine
