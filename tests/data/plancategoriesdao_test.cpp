/*
 * Stores plan categories through one DAO and plans through another on the same database, then
 * reads both back to pin down how they interact. Rows are often first forced by raw SQL into a
 * synced state with the modifier 'peer', so that a later check shows which rows a call stamped
 * again. The manual clock stands still until a test advances it, which makes the change times
 * exact. Watched queries are recorded from their first result on, and a later write must bring a
 * new one.
 */
#include "data/plancategoriesdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/planinfosdao.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using model::PlanCatg;
using model::UuidBytes;
using ::testing::ElementsAre;

// Both DAOs work on the inherited db, so a category deleted through one is seen at once in the
// plans read through the other.
class PlanCategoriesDaoTest : public test::DaoTest {
 protected:
  // Passing nullopt stores a plan without a category. The returned uuid is the one insertPlan
  // gives, which is needed for later reads.
  UuidBytes insertPlanIn(const std::optional<UuidBytes>& category, const std::string& desc,
                         std::int64_t seq) {
    model::Plan value = plan(desc, seq);
    value.category = category;
    return plans.insertPlan(value);
  }

  // Keeps the order of the list, since the tests check sorting as well as content.
  static std::vector<std::string> names(const std::vector<PlanCatg>& list) {
    std::vector<std::string> out;
    for (const PlanCatg& c : list) {
      out.push_back(c.name);
    }
    return out;
  }

  static std::vector<std::string> descriptions(const std::vector<model::Plan>& list) {
    std::vector<std::string> out;
    for (const model::Plan& p : list) {
      out.push_back(p.behavior());
    }
    return out;
  }

  PlanCategoriesDao dao{db};
  PlanInfosDao plans{db};
};

TEST_F(PlanCategoriesDaoTest, InsertGivesANewUuidAndThePendingState) {
  PlanCatg category{
      .uuid = UuidBytes::random(), .name = "家务", .desc = "d", .seq = 3, .closed = true};
  // Both sync fields start away from what a fresh row would show: the insert must keep enableSync
  // as given but replace the applied status with pending.
  category.sync.enableSync = false;
  category.sync.syncStatus = model::SyncStatus::applied;
  const UuidBytes uuid = dao.insertCategory(category);
  EXPECT_NE(uuid, category.uuid);

  const PlanCatg stored = dao.getCategory(uuid).value();
  EXPECT_EQ(stored.name, "家务");
  EXPECT_EQ(stored.desc, "d");
  EXPECT_EQ(stored.seq, 3);
  EXPECT_TRUE(stored.closed);
  EXPECT_FALSE(stored.sync.enableSync);
  EXPECT_EQ(stored.sync.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(stored.sync.lastModifiedBy, "");
}

TEST_F(PlanCategoriesDaoTest, ListsLiveCategoriesBySeqAndWatchesThem) {
  // Inserted against the order of seq, so that a list in insertion order would fail.
  dao.insertCategory(PlanCatg{.name = "b", .seq = 2});
  dao.insertCategory(PlanCatg{.name = "a", .seq = 1});
  // With seq 0 this category would come first if deleted ones were listed.
  const UuidBytes gone = dao.insertCategory(PlanCatg{.name = "gone", .seq = 0});
  dao.deleteCategory(gone);
  EXPECT_THAT(names(dao.getCategories()), ElementsAre("a", "b"));
  // Deleted rows are still found by uuid.
  EXPECT_TRUE(dao.getCategory(gone)->deleted);

  // Recording yields the current list straight away as the first value; the insert below must add
  // exactly one more.
  auto watched = record(dao.watchCategories());
  ASSERT_EQ(watched.values().size(), 1u);
  EXPECT_THAT(names(watched.values().back()), ElementsAre("a", "b"));
  dao.insertCategory(PlanCatg{.name = "c", .seq = 3});
  ASSERT_EQ(watched.values().size(), 2u);
  EXPECT_THAT(names(watched.values().back()), ElementsAre("a", "b", "c"));
}

// An absent uuid and one that matches no row both fall back to the same value, so callers need not
// tell them apart.
TEST_F(PlanCategoriesDaoTest, CategoryOfUuidOrDefaultGivesTheEmptyCategoryForNoneAndUnknown) {
  const UuidBytes uuid = dao.insertCategory(PlanCatg{.name = "work", .seq = 4});
  EXPECT_EQ(dao.categoryOfUuidOrDefault(std::nullopt), PlanCatg::empty());
  EXPECT_EQ(dao.categoryOfUuidOrDefault(UuidBytes::random()), PlanCatg::empty());
  EXPECT_EQ(PlanCatg::empty().seq, 1);
  EXPECT_EQ(PlanCatg::empty().name, "");
  EXPECT_EQ(dao.categoryOfUuidOrDefault(uuid).name, "work");
  EXPECT_EQ(getCategoryByUuid(db, uuid)->name, "work");
}

struct ConflictCase {
  const char* name;
  model::SyncStatus stored;
  model::SyncStatus expected;
  friend void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }
};

class CategoryUpdateTest : public PlanCategoriesDaoTest,
                           public ::testing::WithParamInterface<ConflictCase> {};

// A conflict has to outlive a local edit, while an edit in another tested state marks the category
// for sync again.
TEST_P(CategoryUpdateTest, ACategoryInConflictKeepsItsStatusAnyOtherBecomesPending) {
  const UuidBytes uuid = dao.insertCategory(PlanCatg{.name = "old", .seq = 1});
  // No WHERE is needed, as the table holds one row. The modifier 'peer' is set so that the update
  // can be seen to replace it.
  db.execute("UPDATE plan_categories SET sync_status = ?, last_modified_by = 'peer'",
             std::string(model::enumName(GetParam().stored)));
  // Moves time between insert and update; otherwise updated_at would look the same whether or not
  // it was stamped.
  clock.clock().advanceMillis(1000);

  PlanCatg category = dao.getCategory(uuid).value();
  category.name = "new";
  category.closed = true;
  dao.updateCategory(category);

  const PlanCatg stored = dao.getCategory(uuid).value();
  EXPECT_EQ(stored.name, "new");
  EXPECT_TRUE(stored.closed);
  EXPECT_EQ(stored.sync.syncStatus, GetParam().expected);
  EXPECT_EQ(stored.sync.lastModifiedBy, "");
  EXPECT_EQ(count("SELECT updated_at FROM plan_categories"), startTime().millisSinceEpoch() + 1000);
}

INSTANTIATE_TEST_SUITE_P(Statuses, CategoryUpdateTest,
                         ::testing::Values(ConflictCase{"Conflict", model::SyncStatus::conflict,
                                                        model::SyncStatus::conflict},
                                           ConflictCase{"Applied", model::SyncStatus::applied,
                                                        model::SyncStatus::pending},
                                           ConflictCase{"Ignore", model::SyncStatus::ignore,
                                                        model::SyncStatus::pending}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A plan that is itself soft-deleted is detached too, so restoring it later cannot bring back a
// link to the deleted category.
TEST_F(PlanCategoriesDaoTest, DeleteCategoryDetachesEveryPlanThenSoftDeletesIt) {
  const UuidBytes work = dao.insertCategory(PlanCatg{.name = "work", .seq = 1});
  const UuidBytes other = dao.insertCategory(PlanCatg{.name = "other", .seq = 2});
  const UuidBytes live = insertPlanIn(work, "live", 1);
  const UuidBytes gone = insertPlanIn(work, "gone", 2);
  const UuidBytes elsewhere = insertPlanIn(other, "elsewhere", 3);
  plans.softDeletePlan(gone);
  // Clears the pending status left by the inserts. The count of 2 below is then just the plans
  // detached from work, and the third plan stays applied.
  db.execute("UPDATE plan_infos SET sync_status = 'applied', last_modified_by = 'peer'");

  dao.deleteCategory(work);

  EXPECT_FALSE(plans.getPlanByUuid(live)->category);
  EXPECT_FALSE(plans.getPlanByUuid(gone)->category);
  EXPECT_EQ(plans.getPlanByUuid(elsewhere)->category, other);
  EXPECT_TRUE(dao.getCategory(work)->deleted);
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos WHERE sync_status = 'pending'"), 2);
  // Detaching leaves the modifier alone: all three plans still carry 'peer'.
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos WHERE last_modified_by = 'peer'"), 3);
  // The plan "gone" has no category either by now, but this read leaves out deleted plans.
  EXPECT_THAT(descriptions(plans.getPlansOfCategory(std::nullopt)), ElementsAre("live"));
}

TEST_F(PlanCategoriesDaoTest, PlansOfCategoryQueryWatchesOneCategoryOrThePlansWithoutOne) {
  const UuidBytes work = dao.insertCategory(PlanCatg{.name = "work", .seq = 1});
  insertPlanIn(work, "w2", 2);
  const UuidBytes w1 = insertPlanIn(work, "w1", 1);
  insertPlanIn(std::nullopt, "none", 1);
  plans.softDeletePlan(w1);

  // The flag decides whether deleted plans are included: w1 is missing from the first result and
  // present in the second.
  auto live = record(dao.plansOfCategoryQuery(work, false));
  auto all = record(dao.plansOfCategoryQuery(work, true));
  // The zero uuid selects the plans that have no category.
  auto without = record(dao.plansOfCategoryQuery(UuidBytes::zero(), false));
  EXPECT_THAT(descriptions(live.values().back()), ElementsAre("w2"));
  EXPECT_THAT(descriptions(all.values().back()), ElementsAre("w1", "w2"));
  EXPECT_THAT(descriptions(without.values().back()), ElementsAre("none"));
  // This query leaves the number of children unset instead of giving 0.
  EXPECT_FALSE(live.values().back()[0].numberOfSubs);

  // Restoring through the other DAO still reaches the watcher, and w1 takes its place by seq
  // before w2.
  plans.restorePlan(w1);
  EXPECT_THAT(descriptions(live.values().back()), ElementsAre("w1", "w2"));
}

}  // namespace
}  // namespace qm::data
