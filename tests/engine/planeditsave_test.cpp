/*
 * Checks what saving, copying and exporting a plan from the editor do to a real database in a
 * temporary directory. Each test stores categories and plans through the fixture, builds a
 * controller from a stored plan, edits it and calls the function under test. The results are then
 * read back from the database rather than from the controller. The last test covers the walk that
 * collects the plans below a given one.
 */
#include "engine/planeditsave.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "engine/planeditcontroller.h"
#include "model/errors.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::engine {
namespace {

using model::Json;
using model::Plan;
using model::PlanCatg;
using model::PlanModel;
using model::UuidBytes;

class PlanEditSaveTest : public ::testing::Test {
 protected:
  UuidBytes addCategory(const std::string& name) {
    PlanCatg category = PlanCatg::empty();
    category.name = name;
    return data::PlanCategoriesDao(db).insertCategory(category);
  }
  // Looks the category up by its stored uuid, as the controller wants the whole category and not
  // just its uuid. Gives none if it is not in the table.
  std::optional<PlanCatg> categoryOf(const UuidBytes& uuid) {
    for (const PlanCatg& category : data::PlanCategoriesDao(db).getCategories()) {
      if (category.uuid == uuid) {
        return category;
      }
    }
    return std::nullopt;
  }
  // The plan goes in with a zero uuid, so the returned one is the only way to find the row again.
  UuidBytes addPlan(const std::string& desc, std::optional<UuidBytes> category = std::nullopt,
                    std::optional<UuidBytes> parent = std::nullopt, std::int64_t seq = 0) {
    Plan plan = Plan::create(PlanModel::create(Json(desc)), UuidBytes::zero(), seq, parent,
                             std::nullopt, model::DateTime(), category);
    return plans.insertPlan(plan);
  }
  // Reads the row afresh on each call, so a test sees what was written. The result is dereferenced
  // unchecked: the plan must exist, though it may be soft-deleted.
  Plan stored(const UuidBytes& uuid) { return *plans.getPlanByUuid(uuid); }

  // The order of these members matters. The database needs the directory and the scheduler when it
  // is built, and members are destroyed in reverse, so it is gone before the directory is.
  test::TempDir dir;
  test::ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
  data::PlanInfosDao plans{db};
};

// Saving moves the plan and its direct children from A to B, a child in the trash included, which
// stays deleted. The grandchild keeps A because the cascade goes one level down, and the unrelated
// plan shows that sharing the old category is not enough.
TEST_F(PlanEditSaveTest, ANewCategoryReachesTheDirectSubPlansDeletedOnesTooButNoDeeper) {
  const UuidBytes a = addCategory("A");
  const UuidBytes b = addCategory("B");
  const UuidBytes parent = addPlan("parent", a);
  const UuidBytes child = addPlan("child", a, parent);
  const UuidBytes trashed = addPlan("trashed child", a, parent);
  plans.softDeletePlan(trashed);
  const UuidBytes grandchild = addPlan("grandchild", a, child);
  const UuidBytes other = addPlan("other", a);

  PlanEditController controller(stored(parent), categoryOf(a));
  ASSERT_FALSE(controller.hasChanges());
  controller.setSelectedCategory(categoryOf(b));
  savePlanFromEditor(db, controller);

  EXPECT_EQ(stored(parent).category, b);
  EXPECT_EQ(stored(child).category, b);
  EXPECT_EQ(stored(trashed).category, b);
  EXPECT_TRUE(stored(trashed).deleted);
  EXPECT_EQ(stored(grandchild).category, a);
  EXPECT_EQ(stored(other).category, a);
}

TEST_F(PlanEditSaveTest, NoCategoryIsCascadedTooAndAnUnchangedCategoryTouchesNoSubPlan) {
  const UuidBytes a = addCategory("A");
  const UuidBytes parent = addPlan("parent", a);
  const UuidBytes child = addPlan("child", a, parent);
  // A rewrite of the child that changed nothing visible would still show in this stamp.
  const auto childStamp = stored(child).updatedAt;

  PlanEditController edited(stored(parent), categoryOf(a));
  PlanModel next = edited.value();
  next.comment = "note";
  edited.setValue(next);
  savePlanFromEditor(db, edited);
  EXPECT_EQ(stored(parent).model.comment, "note");
  EXPECT_EQ(stored(child).updatedAt, childStamp);

  // Built from a fresh read, because the row now holds the note written by the first save.
  PlanEditController moved(stored(parent), categoryOf(a));
  moved.setSelectedCategory(std::nullopt);
  savePlanFromEditor(db, moved);
  EXPECT_EQ(stored(parent).category, std::nullopt);
  EXPECT_EQ(stored(child).category, std::nullopt);
}

// B is selected from the start, so the controller differs from the stored child. Saving still
// writes back A, since a plan with a parent does not take the selected category.
TEST_F(PlanEditSaveTest, ASubPlanKeepsItsCategoryWhateverIsSelected) {
  const UuidBytes a = addCategory("A");
  const UuidBytes b = addCategory("B");
  const UuidBytes parent = addPlan("parent", a);
  const UuidBytes child = addPlan("child", a, parent);
  PlanEditController controller(stored(child), categoryOf(b));
  savePlanFromEditor(db, controller);
  EXPECT_EQ(stored(child).category, a);
}

TEST_F(PlanEditSaveTest, APlanNamingItselfAsParentIsNeverWritten) {
  const UuidBytes uuid = addPlan("loop");
  Plan loop = stored(uuid);
  loop.link.parentId = uuid;
  // updatePlan itself accepts the self link, which is how the test gets such a row into the table.
  plans.updatePlan(loop);
  loop = stored(uuid);

  PlanEditController controller(loop, std::nullopt);
  PlanModel next = controller.value();
  next.desc = Json("edited");
  controller.setValue(next);
  // Validation refuses it first, so the editor never closes as saved.
  EXPECT_FALSE(controller.validate().empty());
  // Called in spite of the failed validation: the save refuses by writing nothing and does not
  // throw, so the stored text stays "loop".
  savePlanFromEditor(db, controller);
  EXPECT_EQ(stored(uuid).model.behavior(), "loop");
}

// forCopy takes a step of 2, as the controller test shows with 40 and 42. With the same step this
// draft carries 12, and storing it adds 2 more to reach 14. In a list description only the first
// item gets the "Clone - " prefix.
TEST_F(PlanEditSaveTest, ACopyOfSeqTenIsStoredAtFourteenWithTheCopysCategoryAndLinks) {
  const UuidBytes a = addCategory("A");
  const UuidBytes b = addCategory("B");
  const UuidBytes parent = addPlan("parent", a);
  Plan plan = Plan::create(PlanModel::create(Json::array({"first", "second"})), UuidBytes::zero(),
                           10, parent, std::nullopt, model::DateTime(), a);
  const UuidBytes uuid = plans.insertPlan(plan);

  PlanEditController controller(stored(uuid), categoryOf(b));
  const auto copy = controller.forCopy();
  const UuidBytes copied = copyPlanFromEditor(db, *copy);
  ASSERT_NE(copied, uuid);
  const Plan result = stored(copied);
  EXPECT_EQ(result.seq, 14);
  EXPECT_EQ(result.model.desc, model::JsonValue(Json::array({"Clone - first", "second"})));
  EXPECT_EQ(result.category, b);
  EXPECT_EQ(result.link.parentId, parent);
  EXPECT_FALSE(result.deleted);
}

// Fills the table to exactly the limit, so one more plan is too many. The count afterwards proves
// that the refused copy left no row behind.
TEST_F(PlanEditSaveTest, ACopyAtTheLimitWritesNothing) {
  for (int i = 0; i < data::PlanInfosDao::planLimit; ++i) {
    addPlan("plan " + std::to_string(i));
  }
  PlanEditController controller(plans.getPlans().front(), std::nullopt);
  EXPECT_THROW(copyPlanFromEditor(db, *controller.forCopy()), model::PlanLimitExceededException);
  EXPECT_EQ(plans.getPlans().size(), static_cast<std::size_t>(data::PlanInfosDao::planLimit));
}

TEST_F(PlanEditSaveTest, TheExportIsTheStoredTextNotAnEditOrAMissingPlan) {
  const UuidBytes uuid = addPlan("stored text");
  PlanEditController controller(stored(uuid), std::nullopt);
  PlanModel next = controller.value();
  next.desc = Json("unsaved edit");
  controller.setValue(next);
  // The export takes the uuid and reads the row itself, so the edit held by the controller cannot
  // reach it.
  EXPECT_EQ(storedPlanJson(db, uuid), stored(uuid).model.toJsonString());
  EXPECT_NE(storedPlanJson(db, uuid).find("stored text"), std::string::npos);

  plans.purgePlan(uuid);
  try {
    storedPlanJson(db, uuid);
    FAIL() << "a purged plan has no definition";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Plan not found");
  }
}

// The result leaves out the starting plan and lists a child before its own children. Once top
// hangs below grandchild the links form a ring, and the walk must stop on coming back to top
// instead of listing it or looping forever.
TEST_F(PlanEditSaveTest, TheSubPlanTreeGoesDownEveryLevelAndStopsAtARing) {
  const UuidBytes top = addPlan("top");
  const UuidBytes child = addPlan("child", std::nullopt, top);
  const UuidBytes grandchild = addPlan("grandchild", std::nullopt, child);
  EXPECT_EQ(subPlanTree(plans, top), (std::vector<UuidBytes>{child, grandchild}));
  EXPECT_TRUE(subPlanTree(plans, grandchild).empty());

  // Stored rows can hold a ring; the walk still ends.
  Plan looped = stored(top);
  looped.link.parentId = grandchild;
  plans.updatePlan(looped);
  EXPECT_EQ(subPlanTree(plans, top), (std::vector<UuidBytes>{child, grandchild}));
}

}  // namespace
}  // namespace qm::engine
