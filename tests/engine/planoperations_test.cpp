/*
 * Checks how plans, tasks, categories and accounts are copied, edited, moved, created, removed and
 * restored. The first tests compare plain values: the expected one is the source with a few fields
 * changed, so whole-value equality shows a field that was lost or altered. The later tests run
 * against a TaskDatabase, writing through the functions or PlanOperations and reading back through
 * PlanInfosDao, so the stored result is what counts. Two limits recur there, 100 live plans and a
 * definition of 1,048,576 bytes, and a refused write has to leave the database as it was.
 */
#include "engine/planoperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/planinfosdao.h"
#include "engine/planeditcontroller.h"
#include "model/bilingualerror.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/planbounds.h"
#include "services/textlimits.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/largeplans.h"

namespace qm::engine {
namespace {

using model::Json;
using model::Plan;
using model::PlanCatg;
using model::PlanModel;
using model::UuidBytes;

// Equal arguments give equal uuids and different arguments different ones, so a test can name a
// uuid again by its number.
UuidBytes id(std::uint8_t last) {
  std::vector<std::uint8_t> bytes(16, 0x11);
  bytes.back() = last;
  return UuidBytes(bytes);
}

// A stored plan with every field set, so that a lost field shows.
Plan storedPlan(Json desc) {
  // The tests below rely on these values: uuid id(1), key 40, parent id(2), progress id(3) and
  // category id(4).
  PlanModel planModel = PlanModel::create(std::move(desc), {"home"}, "08:00");
  planModel.index = 2;
  planModel.comment = "note";
  Plan plan =
      Plan::create(planModel, id(1), 40, id(2), id(3), model::DateTime::utc(2026, 1, 2), id(4));
  // A clone has to reset this mark; with false here, a reset could not be told from a plain copy.
  plan.deleted = true;
  plan.updatedAt = model::DateTime::utc(2026, 2, 3);
  plan.timezone = "Asia/Shanghai";
  plan.sync.version = 7;
  plan.numberOfSubs = 1;
  plan.subs = std::vector<Plan>{Plan::create(PlanModel::create(Json("child")), id(9))};
  return plan;
}

// An empty text still counts as a text and becomes "Clone - ", while an empty list has no first
// entry to prefix. A list starting with 1 stays whole: the text "run" behind the number is not
// prefixed in its place.
TEST(ClonePlan, PrefixesATextOrTheFirstTextOfAListAndKeepsOtherDescriptions) {
  struct Case {
    const char* name;
    Json desc;
    Json expected;
  };
  const Case cases[] = {
      {"text", Json("walk"), Json("Clone - walk")},
      {"list", Json::array({"walk", "run"}), Json::array({"Clone - walk", "run"})},
      {"empty text", Json(""), Json("Clone - ")},
      {"empty list", Json::array(), Json::array()},
      {"list starting with a number", Json::array({1, "run"}), Json::array({1, "run"})},
      {"number", Json(3), Json(3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clonePlan(storedPlan(c.desc)).model.desc, model::JsonValue(c.expected)) << c.name;
  }
}

TEST(ClonePlan, IsANewUndeletedPlanTwoKeysLaterWithEverythingElseKept) {
  const Plan source = storedPlan(Json::array({"walk", "run"}));
  const Plan clone = clonePlan(source);
  EXPECT_EQ(clone.uuid, UuidBytes::zero());
  EXPECT_EQ(clone.seq, 42);
  EXPECT_FALSE(clone.deleted);

  // Starting from the source and changing four fields makes the comparison cover the rest:
  // timezone, sync version, updatedAt, links and sub-plans must come through unchanged.
  Plan expected = source;
  expected.model.desc = Json::array({"Clone - walk", "run"});
  expected.uuid = UuidBytes::zero();
  expected.seq = 42;
  expected.deleted = false;
  EXPECT_EQ(clone, expected);
  EXPECT_EQ(clone.model.index, 2);
}

TEST(ClonePlan, AKeyAtTheTopOfTheRangeDoesNotWrapAround) {
  Plan source = storedPlan(Json("walk"));
  // One below the largest 64-bit value: adding the usual 2 would overflow, which is undefined for
  // signed integers, so the key has to stop at the maximum.
  source.seq = std::numeric_limits<std::int64_t>::max() - 1;
  EXPECT_EQ(clonePlan(source).seq, std::numeric_limits<std::int64_t>::max());
}

// Two calls with the same number and different names give categories that share a uuid but differ
// as values; the CategoryChanged test uses this.
PlanCatg category(std::uint8_t last, std::string name) {
  return PlanCatg{.uuid = id(last), .name = std::move(name), .desc = "d", .seq = 3};
}

// The state before any edit: model and links repeat those of the plan. The selection is id(4)
// whatever the plan's category is, so a test with another category sets it afterwards.
PlanEditorState editorOf(const Plan& plan) {
  return PlanEditorState{.plan = plan,
                         .selectedCategory = category(4, "home"),
                         .parentId = plan.link.parentId,
                         .progressId = plan.link.progressId,
                         .model = plan.model};
}

// The copy comes from the plan inside the state, not from the edited fields beside it. Of the four
// fields changed here, comment, parent and progress have no effect; the selected category alone
// reaches the copy.
TEST(PlanForCopy, ClonesThePlanAsOpenedIntoTheSelectedCategory) {
  const Plan plan = storedPlan(Json("walk"));
  PlanEditorState source = editorOf(plan);
  source.model.comment = "unsaved edit";
  source.selectedCategory = category(5, "work");
  source.parentId = std::nullopt;
  source.progressId = id(8);

  const PlanEditorState copy = planForCopy(source);
  Plan expectedPlan = clonePlan(plan);
  expectedPlan.category = id(5);
  EXPECT_EQ(copy.plan, expectedPlan);
  EXPECT_EQ(copy.model, expectedPlan.model) << "unsaved edits are not copied";
  EXPECT_EQ(copy.selectedCategory, category(5, "work"));
  EXPECT_EQ(copy.parentId, id(2)) << "the links are the clone's";
  EXPECT_EQ(copy.progressId, id(3));

  // A cleared selection counts as a choice: the copy has no category instead of falling back to
  // the plan's id(4).
  source.selectedCategory = std::nullopt;
  EXPECT_EQ(planForCopy(source).plan.category, std::nullopt);
}

// The parent in the edited state decides, not the stored one, which is id(2) in each case. With
// the parent cleared the plan takes the selection, even an empty one; with parent id(6) it keeps
// its category id(4) whatever is selected.
TEST(ToPlan, TakesTheEditedModelAndLinksAndKeepsASubPlansCategory) {
  struct Case {
    const char* name;
    std::optional<UuidBytes> parentId;
    std::optional<PlanCatg> selected;
    std::optional<UuidBytes> expectedCategory;
  };
  const Case cases[] = {
      {"top-level plan takes the selected category", std::nullopt, category(5, "work"), id(5)},
      {"top-level plan without selection has none", std::nullopt, std::nullopt, std::nullopt},
      {"sub-plan keeps its own category", id(6), category(5, "work"), id(4)},
      {"sub-plan without selection keeps it too", id(6), std::nullopt, id(4)},
  };
  const Plan plan = storedPlan(Json("walk"));
  for (const Case& c : cases) {
    PlanEditorState state = editorOf(plan);
    state.model.comment = "edited";
    state.parentId = c.parentId;
    // The stored plan has id(3) here, so the expected link shows that an emptied link stays empty
    // and the old one does not come back.
    state.progressId = std::nullopt;
    state.selectedCategory = c.selected;

    Plan expected = plan;
    expected.model.comment = "edited";
    expected.link = model::LinkModel{.parentId = c.parentId, .progressId = std::nullopt};
    expected.category = c.expectedCategory;
    EXPECT_EQ(toPlan(state), expected) << c.name;
  }
}

// Only uuids count, so category 4 under another name is no change. The answer is true when exactly
// one side is absent or when the two uuids differ.
TEST(CategoryChanged, ComparesTheSelectedUuidWithThePlansCategory) {
  struct Case {
    const char* name;
    std::optional<UuidBytes> planCategory;
    std::optional<PlanCatg> selected;
    bool expected;
  };
  const Case cases[] = {
      {"same category", id(4), category(4, "other name"), false},
      {"other category", id(4), category(5, "work"), true},
      {"selection cleared", id(4), std::nullopt, true},
      {"neither", std::nullopt, std::nullopt, false},
      {"chosen for a plan without one", std::nullopt, category(5, "work"), true},
  };
  for (const Case& c : cases) {
    Plan plan = storedPlan(Json("walk"));
    plan.category = c.planCategory;
    PlanEditorState state = editorOf(plan);
    state.selectedCategory = c.selected;
    EXPECT_EQ(categoryChanged(state), c.expected) << c.name;
  }
}

// A copied task moves one key on, 10 to 11 and 20 to 21, where a copied plan moves two. Before it
// is stored, the copy of a task or account has no uuid, while that of a category has the zero
// uuid.
TEST(CopyValues, TasksGetThePrefixAndTheNextKeyCategoriesAndAccountsKeepTheirNames) {
  model::Task task;
  task.uuid = id(1);
  task.planPk = id(2);
  task.content = "read";
  task.seq = 10;
  // Done and dated, so that the copy has something to clear; the plan link and the tag stay.
  task.done = true;
  task.completedAt = model::DateTime::utc(2026, 3, 1);
  task.updatedAt = model::DateTime::utc(2026, 3, 2);
  task.tag = {"x"};
  model::Task expectedTask = task;
  expectedTask.uuid = std::nullopt;
  expectedTask.content = "Clone - read";
  expectedTask.seq = 11;
  expectedTask.done = false;
  expectedTask.completedAt = std::nullopt;
  expectedTask.updatedAt = std::nullopt;
  EXPECT_EQ(taskForCopy(task), expectedTask);

  // The changed mark is set because the copy keeps it, unlike the done mark of a task.
  model::PTask pTask{.uuid = id(3), .planPk = id(2), .seq = 20, .content = "run", .changed = true};
  model::PTask expectedPTask = pTask;
  expectedPTask.uuid = std::nullopt;
  expectedPTask.content = "Clone - run";
  expectedPTask.seq = 21;
  EXPECT_EQ(pTaskForCopy(pTask), expectedPTask);

  const PlanCatg loaded = category(4, "home");
  PlanCatg expectedCategory = loaded;
  expectedCategory.uuid = UuidBytes::zero();
  EXPECT_EQ(categoryForCopy(loaded), expectedCategory);

  model::ProgressDebtModel account = model::newProgressAccountModel(
      id(5), model::ProgressDebtMode::count, "pages", 7, model::SyncModel::initial());
  model::ProgressDebtModel expectedAccount = account;
  expectedAccount.uuid = std::nullopt;
  EXPECT_EQ(progressForCopy(account), expectedAccount);
}

// ---- The plans page's writes over a database ------------------------------------------------

class PlanWrites : public ::testing::Test {
 protected:
  // The plan goes in with the zero uuid, so callers have to use the one insertPlan returns.
  UuidBytes store(const std::string& desc, std::int64_t seq,
                  std::optional<UuidBytes> category = std::nullopt) {
    Plan plan = Plan::create(PlanModel::create(Json(desc)), UuidBytes::zero(), seq, std::nullopt,
                             std::nullopt, model::DateTime(), category);
    return plans().insertPlan(plan);
  }
  data::PlanInfosDao plans() { return data::PlanInfosDao(fixture.db); }
  // The stored plans that are not deleted, by order key.
  std::vector<Plan> ordered() { return plans().getPlansOfCategory(std::nullopt); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Plan& plan : ordered()) {
      out.push_back(plan.behavior());
    }
    return out;
  }
  // The keys start at 1000, behind the low keys that tests store by hand. Plans stored earlier
  // count towards the limit too, so a caller subtracts them from the count.
  void fill(int count) {
    for (int i = 0; i < count; ++i) {
      store("plan " + std::to_string(i), 1000 + i);
    }
  }

  test::TaskDatabase fixture;
};

// The target is a gap in the list as shown, counted before the plan is taken out: 0 is before the
// first plan and 4 behind the last of four. Moving "a" from 0 to 2 therefore puts it before "c".
// The two gaps beside a plan, its own index and the next, leave the order alone.
TEST_F(PlanWrites, MovePlanItemPutsThePlanWhereItWasDropped) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t to;
    Names expected;
  };
  const Case cases[] = {
      {"down past the next", 0, 2, {"b", "a", "c", "d"}},
      {"to the end", 0, 4, {"b", "c", "d", "a"}},
      {"up to the front", 3, 0, {"d", "a", "b", "c"}},
      {"up by one", 2, 1, {"a", "c", "b", "d"}},
      {"before itself stays", 1, 1, {"a", "b", "c", "d"}},
      {"before its next neighbour stays", 1, 2, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    // Each case starts from its own database with the keys 1024, 2048, 3072 and 4096, so one move
    // cannot influence the next case.
    test::TaskDatabase fresh;
    const data::PlanInfosDao dao(fresh.db);
    std::int64_t seq = 1024;
    for (const char* desc : {"a", "b", "c", "d"}) {
      dao.insertPlan(Plan::create(PlanModel::create(Json(desc)), UuidBytes::zero(), seq));
      seq += 1024;
    }
    // Read before the move, because both indexes refer to this list.
    const std::vector<Plan> shown = dao.getPlansOfCategory(std::nullopt);
    movePlanItem(fresh.db, shown, c.from, c.to);
    Names after;
    for (const Plan& plan : dao.getPlansOfCategory(std::nullopt)) {
      after.push_back(plan.behavior());
    }
    EXPECT_EQ(after, c.expected) << c.name;
  }
}

TEST_F(PlanWrites, MovePlanItemWritesOnlyTheMovedPlansKeyWithTheChangeStamp) {
  store("a", 1000);
  store("b", 2000);
  store("c", 3000);
  const std::vector<Plan> shown = ordered();
  // The last plan goes to the front and gets the key 500, half the 1000 of the plan that was
  // first, so the other two keys can stay.
  movePlanItem(fixture.db, shown, 2, 0);
  const std::vector<Plan> after = ordered();
  EXPECT_EQ(after[0].uuid, shown[2].uuid);
  EXPECT_EQ(after[0].seq, 500);
  EXPECT_EQ(after[0].sync.syncStatus, model::SyncStatus::pending);
  EXPECT_TRUE(after[0].updatedAt.has_value());
  EXPECT_EQ(after[1].seq, 1000);
  EXPECT_EQ(after[2].seq, 2000);
}

TEST_F(PlanWrites, MovePlanItemBetweenNeighboursWithoutRoomRenumbersAndStillLandsBetween) {
  // No whole number lies between 10 and 11, so "c" cannot get there by a change of its own key
  // alone.
  store("a", 10);
  store("b", 11);
  store("c", 12);
  const std::vector<Plan> shown = ordered();
  movePlanItem(fixture.db, shown, 2, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b"}));
  const std::vector<Plan> after = ordered();
  // The exact keys are left open. They have to rise strictly, since equal keys would leave the
  // order of two plans undecided.
  EXPECT_LT(after[0].seq, after[1].seq);
  EXPECT_LT(after[1].seq, after[2].seq);
  EXPECT_GT(after[2].seq - after[0].seq, 2) << "the keys were spread out again";
}

// With one plan the valid source is 0 and the valid gaps are 0 and 1, so source 1 and gap 2 are
// the first values past each range.
TEST_F(PlanWrites, MovePlanItemRefusesAnIndexOutsideTheList) {
  store("a", 10);
  const std::vector<Plan> shown = ordered();
  EXPECT_THROW(movePlanItem(fixture.db, shown, 1, 0), std::out_of_range);
  EXPECT_THROW(movePlanItem(fixture.db, shown, 0, 2), std::out_of_range);
}

TEST_F(PlanWrites, CopyPlanStoresTheCloneAfterTheSourceAndFailsForAGonePlan) {
  const UuidBytes source = store("walk", 100);
  const UuidBytes copy = copyPlan(fixture.db, source);
  EXPECT_NE(copy, source);
  const std::optional<Plan> stored = plans().getPlanByUuid(copy);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->behavior(), "Clone - walk");
  EXPECT_EQ(stored->seq, 102);
  // EXPECT_THROW would check the type but not the message. FAIL returns from the test, so the
  // catch does not swallow it.
  try {
    copyPlan(fixture.db, UuidBytes::random());
    FAIL() << "a gone plan has no copy";
  } catch (const model::MessageException& e) {
    EXPECT_STREQ(e.what(), "Exception: Plan not found");
  }
  // Source and copy are two plans already; 98 more reach 100, and the next copy would be number
  // 101.
  fill(98);
  EXPECT_THROW(copyPlan(fixture.db, source), model::PlanLimitExceededException);
  EXPECT_EQ(ordered().size(), 100U);
}

TEST_F(PlanWrites, ANewPlanTakesTheFormsValuesWithSeqOne) {
  model::TempItemState entry;
  entry.content = "Stretch";
  entry.timeTaken = std::chrono::minutes(15);
  entry.reminder = true;
  // The plan takes the time of day from this value and writes it with seconds, as "08:30:00".
  entry.selectedTime = model::DateTime::local(0, 1, 1, 8, 30);
  entry.progressId = UuidBytes::random();
  const UuidBytes uuid = createPlanFromNewItem(fixture.db, entry, std::nullopt);
  const std::optional<Plan> stored = plans().getPlanByUuid(uuid);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->seq, 1);
  EXPECT_EQ(stored->model.desc, model::JsonValue(Json("Stretch")));
  EXPECT_EQ(stored->model.at, "08:30:00");
  ASSERT_TRUE(stored->model.style.has_value());
  EXPECT_EQ(stored->model.style->timeTaken, std::chrono::minutes(15));
  EXPECT_EQ(stored->model.style->reminder, true);
  // The form set no color, so the style has none rather than a default.
  EXPECT_EQ(stored->model.style->color, std::nullopt);
  EXPECT_TRUE(stored->model.trigger.empty());
  EXPECT_EQ(stored->link.progressId, entry.progressId);
  EXPECT_EQ(stored->category, std::nullopt);
}

// The form can express "no category" as an absent value or as the zero uuid, and both give way to
// the category of the page. A category chosen in the form wins over the page's.
TEST_F(PlanWrites, ANewPlanFallsBackToTheShownCategory) {
  const UuidBytes shown = id(7);
  const UuidBytes chosen = id(8);
  struct Case {
    const char* name;
    std::optional<UuidBytes> entryCategory;
    std::optional<UuidBytes> shownCategory;
    std::optional<UuidBytes> expected;
  };
  const Case cases[] = {
      {"none chosen on a category page", std::nullopt, shown, shown},
      {"uncategorized chosen on a category page", UuidBytes::zero(), shown, shown},
      {"one chosen", chosen, shown, chosen},
      {"none chosen on the overview", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    model::TempItemState entry;
    entry.content = c.name;
    entry.categoryUuid = c.entryCategory;
    const UuidBytes uuid = createPlanFromNewItem(fixture.db, entry, c.shownCategory);
    EXPECT_EQ(plans().getPlanByUuid(uuid)->category, c.expected) << c.name;
  }
}

TEST_F(PlanWrites, ANewPlanAtTheLimitIsRefusedAndNothingIsStored) {
  // Exactly 100 plans are still allowed; the one after them is refused.
  fill(100);
  model::TempItemState entry;
  entry.content = "one too many";
  EXPECT_THROW(createPlanFromNewItem(fixture.db, entry, std::nullopt),
               model::PlanLimitExceededException);
  EXPECT_EQ(ordered().size(), 100U);
}

// ---- The operations the pages call -----------------------------------------------------------

// A plan with a sub-plan that has a sub-plan of its own, over a database of its own.
struct PlanFamily {
  // The rows go in from the top down, since a sub-plan needs the uuid its parent got on insertion.
  // The keys 10, 20 and 30 leave room for a copy of the parent at 12.
  explicit PlanFamily(bool trashed) {
    parent = dao().insertPlan(Plan::create(PlanModel::create(Json("parent")), {}, 10));
    child = dao().insertPlan(Plan::create(PlanModel::create(Json("child")), {}, 20, parent));
    grandChild =
        dao().insertPlan(Plan::create(PlanModel::create(Json("grand child")), {}, 30, child));
    if (trashed) {
      // All three are named, so the setup does not depend on how far an operation reaches below a
      // plan.
      dao().softDeletePlans({parent, child, grandChild});
    }
  }
  data::PlanInfosDao dao() { return data::PlanInfosDao(fixture.db); }
  // "live", "deleted" or "gone" for the parent, the child and the grand child.
  std::vector<std::string> states() {
    std::vector<std::string> out;
    for (const UuidBytes& uuid : {parent, child, grandChild}) {
      const std::optional<Plan> plan = dao().getPlanByUuid(uuid);
      // The empty result is tested first, because a purged plan has no deleted mark to read.
      out.push_back(!plan ? "gone" : plan->deleted ? "deleted" : "live");
    }
    return out;
  }
  // Sub-plans appear here as entries of their own beside their parents, so one list shows the
  // whole family.
  std::vector<std::string> liveNames() {
    std::vector<std::string> out;
    for (const Plan& plan : dao().getPlansOfCategory(std::nullopt)) {
      out.push_back(plan.behavior());
    }
    return out;
  }

  test::TaskDatabase fixture;
  test::FakeReminders reminders;
  // Declared after the database and the reminders: members are initialised in this order, and ops
  // is built from both.
  PlanOperations ops{fixture.db, reminders};
  UuidBytes parent;
  UuidBytes child;
  UuidBytes grandChild;
};

// Remove and restore take the plan and its direct sub-plan and leave the grand child as it was.
// Purge takes the plan's row alone, so the deleted child stays stored. Copy adds a single plan
// with the key 10 + 2 = 12, which sorts before the child's 20; the sub-plans get no copies.
TEST(PlanOperations, EachRowActionReachesThePlanAndItsDirectSubPlansOnly) {
  struct Case {
    const char* name;
    bool trashed;
    RowAction action;
    std::vector<std::string> states;  // the parent, the child, the grand child
    std::vector<std::string> live;    // by order key
  };
  const Case cases[] = {
      {"remove", false, RowAction::remove, {"deleted", "deleted", "live"}, {"grand child"}},
      {"restore", true, RowAction::restore, {"live", "live", "deleted"}, {"parent", "child"}},
      {"purge", true, RowAction::purge, {"gone", "deleted", "deleted"}, {}},
      {"copy",
       false,
       RowAction::copy,
       {"live", "live", "live"},
       {"parent", "Clone - parent", "child", "grand child"}},
  };
  for (const Case& c : cases) {
    PlanFamily family(c.trashed);
    family.ops.runRowAction(c.action, family.parent);
    EXPECT_EQ(family.states(), c.states) << c.name;
    EXPECT_EQ(family.liveNames(), c.live) << c.name;
  }
}

// The parent alone would fit, as 99 + 1 = 100. Its sub-plan has to come back with it, so the
// restore is refused as a whole instead of bringing back the part that fits.
TEST(PlanOperations, RestoreAtThePlanLimitWritesNothing) {
  PlanFamily family(true);
  for (int i = 0; i < 99; ++i) {
    family.dao().insertPlan(Plan::create(PlanModel::create(Json("filler")), {}, 100 + i));
  }
  // Taken after the setup's own writes, so an equal count afterwards shows that the refused
  // restore wrote nothing.
  const std::int64_t before = family.fixture.totalChanges();
  EXPECT_THROW(family.ops.restore(family.parent), model::PlanLimitExceededException)
      << "the plan and its sub-plan would make 101";
  EXPECT_EQ(family.fixture.totalChanges(), before);
  EXPECT_EQ(family.states(), (std::vector<std::string>{"deleted", "deleted", "deleted"}));
}

// The tree goes below the direct sub-plans, where remove and restore stop. The plan itself is left
// out, so one without sub-plans gives an empty list.
TEST(PlanOperations, TheEditorSeesEveryPlanBelowItsOwn) {
  PlanFamily family(false);
  EXPECT_EQ(family.ops.subPlanTree(family.parent),
            (std::vector<UuidBytes>{family.child, family.grandChild}));
  EXPECT_TRUE(family.ops.subPlanTree(family.grandChild).empty());
}

// ---- What a plan may hold, at every door that makes one ----------------------------------------

struct BoundDoorCase {
  // Also becomes part of the test's name, so it has to be unique and without spaces.
  const char* name;
  // The plan stored first, the door's write of a new plan from it; the message it is refused
  // with, or none when the new plan is stored.
  std::function<PlanModel()> source;
  std::function<UuidBytes(PlanOperations&, const Plan&)> door;
  std::optional<std::string> refusal;
  // GoogleTest calls this to print a parameter; otherwise it would fall back to the raw bytes of
  // the struct.
  friend void PrintTo(const BoundDoorCase& c, std::ostream* out) { *out << c.name; }
};

UuidBytes rowCopy(PlanOperations& ops, const Plan& source) {
  return ops.copy(source.uuid);
}

UuidBytes editorCopy(PlanOperations& ops, const Plan& source) {
  const PlanEditController editor(source, std::nullopt);
  // The result is dereferenced unchecked, which relies on a freshly opened, unedited plan having a
  // copy to give.
  return ops.copyFromEditor(*editor.forCopy());
}

// A task holding the plan's description and tags, made into a plan.
UuidBytes planFromItsTask(PlanOperations& ops, const Plan& source) {
  model::Task task = test::TaskDatabase::task(source.behavior(), std::nullopt);
  task.tag = source.model.tag;
  return ops.createFromTask(task);
}

// The definition has exactly the largest allowed size, so the 8 bytes of "Clone - " are enough to
// exceed it.
PlanModel atTheBound() {
  return test::planOfManyDescriptions(1'000, model::kMaxPlanDefinitionBytes);
}

// Exactly at the bound, its first description a text at the length bound: "Clone - " takes
// the place of its end instead of adding to it.
PlanModel atBothBounds() {
  PlanModel plan = test::planOfManyDescriptions(2, model::kMaxPlanDefinitionBytes);
  Json desc = plan.desc.json();
  const std::size_t first = desc[0].get<std::string>().size();
  desc[0] = std::string(services::kMaxTextChars, 'f');
  // What the first text lost is added to the second, so the total stays at the bound. The
  // subtraction is unsigned: a first text shorter than kMaxTextChars would wrap around to a huge
  // count.
  desc[1] = desc[1].get<std::string>() + std::string(first - services::kMaxTextChars, 's');
  plan.desc = std::move(desc);
  return plan;
}

PlanModel withLongTags() {
  PlanModel plan = PlanModel::create(Json("Stretch"));
  // Four tags of 300,000 bytes take 1,200,000 by themselves, while three would stay under
  // 1,048,576. The other 316 bytes in the expected message are the rest of the definition.
  plan.tag.assign(4, test::chineseTextOfBytes(300'000));
  return plan;
}

class PlanBoundDoorTest : public ::testing::TestWithParam<BoundDoorCase> {};

TEST_P(PlanBoundDoorTest, ANewPlanBeyondTheBoundsIsRefusedWithTheCountsAndNothingIsStored) {
  test::TaskDatabase fixture;
  test::FakeReminders reminders;
  PlanOperations ops(fixture.db, reminders);
  const data::PlanInfosDao dao(fixture.db);
  // The source is built here, when the test runs, because the parameter holds a function. It goes
  // in through the DAO, which also takes the plan whose tags exceed the bound, so the refusal has
  // to come from the door.
  const UuidBytes uuid = dao.insertPlan(Plan::create(GetParam().source(), {}, 10));
  const Plan source = *dao.getPlanByUuid(uuid);
  if (!GetParam().refusal) {
    const UuidBytes made = GetParam().door(ops, source);
    EXPECT_LE(dao.getPlanByUuid(made)->model.toJsonString().size(), model::kMaxPlanDefinitionBytes);
    return;
  }
  // Counted after the source was stored, so that its insertion does not show as a change.
  const std::int64_t before = fixture.totalChanges();
  try {
    GetParam().door(ops, source);
    FAIL() << "the plan was stored";
  } catch (const model::BilingualError& e) {
    // The English text is compared in full, with its byte counts; the Chinese one just has to be
    // there.
    EXPECT_EQ(e.what(), *GetParam().refusal);
    EXPECT_FALSE(e.chinese().empty());
  }
  EXPECT_EQ(fixture.totalChanges(), before);
}

// The bound of 1,048,576 bytes plus the 8 bytes of the prefix.
const std::string kCloneOverTheBound =
    "the definition takes 1,048,584 bytes, more than the 1,048,576 a plan may take";

// Row and editor copies are both tried at the bound, since they start from different inputs. The
// case with two bounds shows that the size of the finished plan counts: a prefix that displaces
// text adds no bytes.
INSTANTIATE_TEST_SUITE_P(
    Doors, PlanBoundDoorTest,
    ::testing::Values(
        BoundDoorCase{"ARowsCopyOfAPlanAtTheBound", atTheBound, rowCopy, kCloneOverTheBound},
        BoundDoorCase{"TheEditorsCopyOfAPlanAtTheBound", atTheBound, editorCopy,
                      kCloneOverTheBound},
        BoundDoorCase{"ACopyWhosePrefixTakesTheEndOfATextAtItsBound", atBothBounds, rowCopy,
                      std::nullopt},
        BoundDoorCase{"APlanFromATaskWithManyLongTags", withLongTags, planFromItsTask,
                      "the definition takes 1,200,316 bytes, more than the 1,048,576 a plan may "
                      "take"},
        BoundDoorCase{"APlanFromATaskWithinTheBounds",
                      [] { return PlanModel::create(Json("Stretch"), {"home"}); }, planFromItsTask,
                      std::nullopt}),
    [](const ::testing::TestParamInfo<BoundDoorCase>& c) { return c.param.name; });

}  // namespace
}  // namespace qm::engine
