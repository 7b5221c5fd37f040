/*
 * Drives the plan DAO through inserts, updates, soft deletes, restores, purges, reads and
 * renumbering, and checks the stored rows as well as the returned plans. Plans are set up through
 * the fixture's helpers, and raw SQL then marks rows as applied and modified by 'peer', so that
 * the stamps of the call under test stand out. Where two ways of writing must agree, each is run
 * on its own twin row and the rows are compared. The limit of 100 live plans runs through both
 * inserting and restoring.
 */
#include "data/planinfosdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/plancategoriesdao.h"
#include "model/errors.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using model::Plan;
using model::UuidBytes;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Category rows and plan rows come from two DAOs on one database, which the tests of category
// order and of watched queries rely on.
class PlanInfosDaoTest : public test::DaoTest {
 protected:
  // Stores `live` plans that are not deleted and `deleted` soft-deleted ones.
  // The deleted ones first: the limit counts only live plans.
  void seedPlans(int live, int deleted) {
    // The uuids from insertPlans go straight into the soft delete. In the other order, 99 live
    // plans followed by 5 more would reach 104 and be refused before any could be deleted.
    dao.softDeletePlans(dao.insertPlans(plans(deleted, "deleted")));
    dao.insertPlans(plans(live, "live"));
  }

  // Numbers the descriptions from 0 and sets no order key, because insertPlans hands out keys of
  // its own. A count of 0 gives an empty list, which both insertPlans and softDeletePlans have to
  // accept.
  static std::vector<Plan> plans(int count, const std::string& prefix) {
    std::vector<Plan> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(plan(prefix + " " + std::to_string(i)));
    }
    return out;
  }

  // Goes through insertPlan, which stores seq as given, so tests can choose exact keys, even equal
  // ones. The parent and the category are stored without a check that such rows exist; some tests
  // use uuids that match none.
  UuidBytes insert(const std::string& desc, std::int64_t seq,
                   std::optional<UuidBytes> parent = std::nullopt,
                   std::optional<UuidBytes> category = std::nullopt) {
    Plan value = plan(desc, seq);
    value.link.parentId = parent;
    value.category = category;
    return dao.insertPlan(value);
  }

  std::vector<std::string> descriptions(const std::vector<Plan>& plans) {
    std::vector<std::string> out;
    for (const Plan& value : plans) {
      out.push_back(value.behavior());
    }
    return out;
  }

  // For a uuid without a row, value() throws, so a missing plan fails the test instead of passing
  // as one that is not deleted.
  bool isDeleted(const UuidBytes& uuid) { return dao.getPlanByUuid(uuid).value().deleted; }

  PlanInfosDao dao{db};
  PlanCategoriesDao categories{db};
};

// ---- The limit of 100 plans ----------------------------------------------------------------

struct LimitCase {
  // Becomes the suffix of the test name, so it may hold only letters, digits and underscores and
  // must be unique in the list.
  const char* name;
  int live;
  int deleted;
  int inserting;  // 0: insertPlan of one plan; otherwise insertPlans of that many
  bool refused;
  friend void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }
};

// Each case gets a fresh fixture, so the plans seeded for one do not count towards the limit of
// the next.
class PlanLimitTest : public PlanInfosDaoTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PlanLimitTest, RefusesBeyondOneHundredLivePlansAndThenWritesNothing) {
  const LimitCase& c = GetParam();
  seedPlans(c.live, c.deleted);
  // Counts deleted rows too, unlike the limit: 99 live and 5 deleted plans give 104 here, and one
  // accepted insert makes 105.
  const std::int64_t rowsBefore = count("SELECT COUNT(*) FROM plan_infos");
  // Wrapped so that the same write can be run under either expectation.
  const auto write = [&] {
    if (c.inserting == 0) {
      dao.insertPlan(plan("new"));
    } else {
      dao.insertPlans(std::vector<Plan>(static_cast<std::size_t>(c.inserting), plan("new")));
    }
  };
  if (c.refused) {
    EXPECT_THROW(write(), model::PlanLimitExceededException);
    // A refused list must leave no part behind: with 6 plans onto 95, the first 5 would have
    // fitted, yet none may be stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos"), rowsBefore);
  } else {
    EXPECT_NO_THROW(write());
    // A value of 0 stands for the single insert, which still adds one row, hence the max with 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos"), rowsBefore + std::max(c.inserting, 1));
  }
}

// The cases sit on both sides of the limit: 99 + 1 and 95 + 5 reach exactly 100 and pass, while
// 100 + 1, 95 + 6 and 0 + 101 go over it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanLimitTest,
    ::testing::Values(LimitCase{"OneAt99Live", 99, 5, 0, false},
                      LimitCase{"OneAt100Live", 100, 0, 0, true},
                      LimitCase{"OneAt100LiveWithDeletedOnes", 100, 3, 0, true},
                      LimitCase{"FiveOnto95", 95, 4, 5, false},
                      LimitCase{"SixOnto95", 95, 0, 6, true},
                      LimitCase{"ManyMoreThanTheLimitOntoNone", 0, 0, 101, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(PlanInfosDaoTest, RestoringCountsThePlanAndChildrenThatWouldComeBack) {
  // 97 live plans; a deleted parent with two deleted children would make 100.
  seedPlans(97, 0);
  // These inserts bring the live count to exactly 100, which is still allowed.
  const UuidBytes parent = insert("parent", 1);
  const UuidBytes first = insert("child 1", 2, parent);
  const UuidBytes second = insert("child 2", 3, parent);
  // Takes both children along, which brings the live count back to 97.
  dao.softDeletePlan(parent);
  ASSERT_EQ(dao.getPlans().size(), 97u);

  // One more live plan and the three would make 101: refused, nothing restored.
  const UuidBytes extra = insert("extra", 4);
  EXPECT_THROW(dao.restorePlan(parent), model::PlanLimitExceededException);
  EXPECT_TRUE(isDeleted(parent));
  EXPECT_TRUE(isDeleted(first));
  EXPECT_TRUE(isDeleted(second));

  // Frees the one place that was short: 97 live plans and the three restored ones make exactly
  // 100.
  dao.softDeletePlan(extra);
  dao.restorePlan(parent);
  EXPECT_EQ(dao.getPlans().size(), 100u);
  // At the limit even a plan that is live already is refused.
  EXPECT_THROW(dao.restorePlan(parent), model::PlanLimitExceededException);
}

// ---- Inserting ---------------------------------------------------------------------------------

TEST_F(PlanInfosDaoTest, InsertPlansNumbersAfterTheLargestKeyDeletedRowsIncluded) {
  insert("low", 10);
  // The largest key belongs to a deleted row. Looking at live rows only would continue after 10,
  // and the new plans could collide with this one once it is restored.
  const UuidBytes high = insert("high but deleted", 5000);
  dao.softDeletePlan(high);

  // The keys 1, 2 and 3 carried by the plans are ignored; the stored ones must all lie above 5000.
  const std::vector<UuidBytes> uuids = dao.insertPlans({plan("a", 1), plan("b", 2), plan("c", 3)});
  ASSERT_EQ(uuids.size(), 3u);
  const std::vector<Plan> stored = dao.getPlansByUuids(uuids);
  ASSERT_EQ(stored.size(), 3u);
  std::vector<std::int64_t> seqs;
  // Reads the plans one by one in the order of the returned uuids, as the order of getPlansByUuids
  // is not something to rely on.
  for (const UuidBytes& uuid : uuids) {
    const Plan value = dao.getPlanByUuid(uuid).value();
    seqs.push_back(value.seq);
    EXPECT_GT(value.seq, 5000);
  }
  // In list order, so ascending.
  EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
  // The returned uuids match the list by position: the second belongs to the second plan.
  EXPECT_EQ(dao.getPlanByUuid(uuids[1]).value().behavior(), "b");
}

TEST_F(PlanInfosDaoTest, InsertPlansIsAllOrNothing) {
  insert("before", 1);
  // Makes only the middle plan fail, so that there are plans on both sides of it that could
  // wrongly be kept.
  failInsertsWhen("plan_infos", "NEW.json LIKE '%\"second\"%'");
  EXPECT_ANY_THROW(dao.insertPlans({plan("first"), plan("second"), plan("third")}));
  // The one remaining row is "before", stored ahead of the failed call.
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos"), 1);
  EXPECT_TRUE(dao.insertPlans({}).empty());
}

TEST_F(PlanInfosDaoTest, InsertGivesANewUuidAndTheRowTheColumnsOfThePlan) {
  Plan value = plan("read", 42);
  value.model.tag = {"home", "books"};
  value.model.comment = "an hour";
  value.model.off = true;
  value.timezone = "Asia/Tokyo";
  value.sync.enableSync = false;
  const UuidBytes first = dao.insertPlan(value);
  // Passes in a uuid that is already stored. The insert must neither overwrite that row nor fail
  // on it, but choose another uuid.
  value.uuid = first;
  const UuidBytes second = dao.insertPlan(value);
  EXPECT_NE(first, second);

  // Reads the raw row instead of a Plan, because the columns repeat parts of the model: the tags
  // joined by a comma, the comment and the off flag also stand beside the JSON text.
  const auto row =
      db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", second);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->seq, 42);
  EXPECT_EQ(row->tagsJoined, "home,books");
  EXPECT_EQ(row->comment, "an hour");
  EXPECT_TRUE(row->off);
  EXPECT_EQ(row->timezone, "Asia/Tokyo");
  EXPECT_FALSE(row->enableSync);
  EXPECT_EQ(row->syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(row->lastModifiedBy, "");
  EXPECT_EQ(row->createdAt, startTime().millisSinceEpoch());
  // The whole model is kept as text too, and the columns have to agree with it.
  EXPECT_EQ(row->json, value.model.toJsonString());
}

TEST_F(PlanInfosDaoTest, UpdateKeepsSeqAndCreationAndStampsTheChange) {
  const UuidBytes uuid = insert("old", 7);
  // Gives the row a synced state that the update must undo in both fields.
  db.execute("UPDATE plan_infos SET sync_status = 'applied', last_modified_by = 'peer'");
  // Separates the two times: createdAt must stay at the start and updatedAt must be 5000 ms later.
  clock.clock().advanceMillis(5000);

  Plan value = dao.getPlanByUuid(uuid).value();
  value.model = model::PlanModel::create(model::Json("new"), {"t"});
  // The update must ignore this key and keep 7; moving a plan is the work of setPlanSeq.
  value.seq = 999;
  dao.updatePlan(value);

  const auto row = db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", uuid);
  EXPECT_EQ(row->seq, 7);
  EXPECT_EQ(row->createdAt, startTime().millisSinceEpoch());
  EXPECT_EQ(row->updatedAt, startTime().millisSinceEpoch() + 5000);
  EXPECT_EQ(row->syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(row->lastModifiedBy, "");
  EXPECT_EQ(row->tagsJoined, "t");
  EXPECT_EQ(dao.getPlanByUuid(uuid)->behavior(), "new");
}

// The update of a plan whose stored row is known writes only what changed, and leaves the same
// row as the full update.
struct ChangeCase {
  // Used as the suffix of the test name, so it has to be unique among the changes.
  const char* name;
  // `other` is a second stored plan, for links.
  void (*change)(Plan&, const UuidBytes& other);
  friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
};

class UpdateChangesTest : public PlanInfosDaoTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

// Two rows with the same content get the same change, one through the update that takes only the
// new plan and one through the update that also takes the old. A column missed by the narrower
// write shows up as a difference between them.
TEST_P(UpdateChangesTest, LeavesTheRowTheFullUpdateLeaves) {
  const UuidBytes other = insert("other", 1);
  // The uuid of the other plan serves as parent and as category, so that the case "Links" has two
  // set values to clear.
  const UuidBytes first = insert("same", 2, other, other);
  const UuidBytes second = insert("same", 3, other, other);
  // Without this both rows would still be pending from their insert, and a narrow update that
  // forgot to stamp would go unnoticed.
  db.execute("UPDATE plan_infos SET sync_status = 'applied', last_modified_by = 'peer'");
  clock.clock().advanceMillis(5000);

  // Keeps the stored state, from which the two-plan update works out what changed.
  const Plan before = dao.getPlanByUuid(second).value();
  Plan full = dao.getPlanByUuid(first).value();
  Plan narrow = before;
  GetParam().change(full, other);
  GetParam().change(narrow, other);
  dao.updatePlan(full);
  dao.updatePlan(before, narrow);

  auto row = [&](const UuidBytes& uuid) {
    PlanInfo stored =
        *db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", uuid);
    // The twins differ in uuid and in seq (2 and 3) by design, so both are levelled before
    // comparing whole rows.
    stored.uuid = UuidBytes();
    stored.seq = 0;
    return stored;
  };
  EXPECT_EQ(row(first), row(second));
  // Holds for the case "Nothing" as well: an update without a change still stamps the time and
  // sets the row to pending.
  EXPECT_EQ(row(second).updatedAt, startTime().millisSinceEpoch() + 5000);
  EXPECT_EQ(row(second).syncStatus, model::SyncStatus::pending);
}

// Each entry changes a different group of fields. The lambdas capture nothing, which lets them
// convert to the plain function pointer in ChangeCase.
INSTANTIATE_TEST_SUITE_P(
    Changes, UpdateChangesTest,
    ::testing::Values(ChangeCase{"Nothing", [](Plan&, const UuidBytes&) {}},
                      ChangeCase{"Index", [](Plan& p, const UuidBytes&) { p.model.index = 5; }},
                      ChangeCase{"TagsAndComment",
                                 [](Plan& p, const UuidBytes&) {
                                   p.model.tag = {"a", "b"};
                                   p.model.comment = "c";
                                 }},
                      ChangeCase{"OffAndDeleted",
                                 [](Plan& p, const UuidBytes&) {
                                   p.model.off = true;
                                   p.deleted = true;
                                 }},
                      ChangeCase{"Links",
                                 [](Plan& p, const UuidBytes& other) {
                                   // Clears two links and sets a third in one update, so both
                                   // directions between null and a value are covered.
                                   p.link.parentId = std::nullopt;
                                   p.link.progressId = other;
                                   p.category = std::nullopt;
                                 }},
                      ChangeCase{"Timezone",
                                 [](Plan& p, const UuidBytes&) { p.timezone = "Europe/Paris"; }}),
    [](const ::testing::TestParamInfo<ChangeCase>& testCase) {
      return std::string(testCase.param.name);
    });

// The write of a definition takes the text it expects to replace, and it happens only if the row
// still holds that text. This keeps a change worked out from an old state from overwriting a newer
// one.
TEST_F(PlanInfosDaoTest, ADefinitionWriteLandsOnlyOnTheTextTheRowHolds) {
  const UuidBytes full = insert("same", 1);
  const UuidBytes narrow = insert("same", 2);
  db.execute("UPDATE plan_infos SET sync_status = 'applied', last_modified_by = 'peer'");
  clock.clock().advanceMillis(5000);
  const Plan before = dao.getPlanByUuid(narrow).value();
  Plan after = before;
  after.model.index = 2;
  std::optional<std::string> written;
  Plan fullAfter = dao.getPlanByUuid(full).value();
  fullAfter.model.index = 2;
  // Besides updating the row, this call reports the JSON text it wrote. The twin plans have equal
  // models, so the same text can then be written to the second row.
  dao.updatePlan(dao.getPlanByUuid(full).value(), fullAfter, &written);
  ASSERT_EQ(written, after.model.toJsonString());

  // A row that no longer holds the text it is thought to hold is left as it is.
  EXPECT_FALSE(dao.updatePlanDefinition(after, "{}", *written));
  EXPECT_EQ(dao.getPlanByUuid(narrow).value(), before);

  // Now the expected text is the one in the row, so the write goes through and the plan as stored
  // comes back.
  const std::optional<Plan> stored =
      dao.updatePlanDefinition(after, before.model.toJsonString(), *written);
  ASSERT_TRUE(stored);
  auto row = [&](const UuidBytes& uuid) {
    PlanInfo value =
        *db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", uuid);
    value.uuid = UuidBytes();
    value.seq = 0;
    return value;
  };
  // The row must end up as the ordinary update leaves it, stamps and derived columns included.
  EXPECT_EQ(row(narrow), row(full));
  // The returned plan equals a fresh read, so a caller need not read the row again.
  EXPECT_EQ(*stored, dao.getPlanByUuid(narrow).value());
  // Without the definition a plan with no written text reports none.
  std::optional<std::string> none;
  Plan moved = dao.getPlanByUuid(full).value();
  Plan deleted = moved;
  // Only the deleted flag differs, and it is not part of the model, so no definition text is
  // written.
  deleted.deleted = true;
  dao.updatePlan(moved, deleted, &none);
  EXPECT_EQ(none, std::nullopt);
}

// ---- Soft delete, restore, purge -------------------------------------------------------------

TEST_F(PlanInfosDaoTest, SoftDeleteAndRestoreReachChildrenButNotGrandchildren) {
  // A chain of three levels shows that the delete goes down exactly one.
  const UuidBytes parent = insert("parent", 1);
  const UuidBytes child = insert("child", 2, parent);
  const UuidBytes grandchild = insert("grandchild", 3, child);
  db.execute("UPDATE plan_infos SET last_modified_by = 'peer'");

  dao.softDeletePlan(parent);
  EXPECT_TRUE(isDeleted(parent));
  EXPECT_TRUE(isDeleted(child));
  EXPECT_FALSE(isDeleted(grandchild));
  // The single-purpose writes leave the modifier as stored.
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos WHERE last_modified_by = 'peer'"), 3);

  // Deleted by a call of its own, so that the restore of the parent can be seen to stop at the
  // child.
  dao.softDeletePlan(grandchild);
  dao.restorePlan(parent);
  EXPECT_FALSE(isDeleted(parent));
  EXPECT_FALSE(isDeleted(child));
  EXPECT_TRUE(isDeleted(grandchild));

  EXPECT_THAT(descriptions(dao.getSubPlans(parent)), ElementsAre("child"));
}

TEST_F(PlanInfosDaoTest, SoftDeletePlansMarksEachListedPlanAndItsChildren) {
  const UuidBytes a = insert("a", 1);
  const UuidBytes aChild = insert("a child", 2, a);
  const UuidBytes b = insert("b", 3);
  const UuidBytes other = insert("other", 4);
  // Only a and b are listed; the child of a goes with its parent.
  dao.softDeletePlans({a, b});
  EXPECT_THAT(descriptions(dao.getPlans()), ElementsAre("other"));
  EXPECT_TRUE(isDeleted(aChild));
  EXPECT_FALSE(isDeleted(other));
}

TEST_F(PlanInfosDaoTest, PurgeRemovesTheOneRowAndLeavesItsChildrenPointingToIt) {
  const UuidBytes parent = insert("parent", 1);
  const UuidBytes child = insert("child", 2, parent);
  // Unlike the soft delete, this does not touch the children. The child keeps a parentId that no
  // longer matches a row, so readers must cope with a parent that cannot be found.
  dao.purgePlan(parent);
  EXPECT_FALSE(dao.getPlanByUuid(parent));
  EXPECT_EQ(dao.getPlanByUuid(child)->link.parentId, parent);
}

// ---- Reads -------------------------------------------------------------------------------------

TEST_F(PlanInfosDaoTest, GetPlansByUuidsGivesEachStoredRowOnceDeletedOnesIncluded) {
  const UuidBytes a = insert("a", 1);
  const UuidBytes b = insert("b", 2);
  dao.softDeletePlan(b);
  insert("c", 3);
  // Four uuids give two plans: the repeated one counts once and the unknown one is skipped without
  // an error. The order is left open.
  EXPECT_THAT(descriptions(dao.getPlansByUuids({a, b, a, UuidBytes::random()})),
              UnorderedElementsAre("a", "b"));
  EXPECT_TRUE(dao.getPlansByUuids({}).empty());
}

TEST_F(PlanInfosDaoTest, NumberOfSubsCountsTheLiveDirectChildren) {
  const UuidBytes parent = insert("parent", 1);
  insert("child 1", 2, parent);
  insert("child 2", 3, parent);
  const UuidBytes gone = insert("child 3", 4, parent);
  dao.softDeletePlan(gone);
  insert("alone", 5);

  const std::vector<Plan> plans = dao.getPlansOfCategory(std::nullopt);
  ASSERT_THAT(descriptions(plans), ElementsAre("parent", "child 1", "child 2", "alone"));
  // Three children were stored, but the deleted one does not count.
  EXPECT_EQ(plans[0].numberOfSubs, 2);
  EXPECT_EQ(plans[1].numberOfSubs, 0);
  EXPECT_EQ(plans[3].numberOfSubs, 0);
  // Only the number is filled in; the children themselves are not loaded.
  EXPECT_FALSE(plans[0].subs);
}

TEST_F(PlanInfosDaoTest, GetPlansOfCategoryTakesTheCategoryOrNoneAndTheZeroIdAsNone) {
  const UuidBytes catg = categories.insertCategory(model::PlanCatg{.name = "work", .seq = 1});
  insert("in work", 2, std::nullopt, catg);
  insert("without", 1);
  EXPECT_THAT(descriptions(dao.getPlansOfCategory(catg)), ElementsAre("in work"));
  // The zero uuid is treated like nullopt and finds the plans without a category.
  EXPECT_THAT(descriptions(dao.getPlansOfCategory(UuidBytes::zero())), ElementsAre("without"));
}

TEST_F(PlanInfosDaoTest, CategoriesWithPlansOrdersNoCategoryUnknownThenByCategoryAndPlanSeq) {
  const UuidBytes second = categories.insertCategory(model::PlanCatg{.name = "second", .seq = 20});
  const UuidBytes first = categories.insertCategory(model::PlanCatg{.name = "first", .seq = 10});
  // The plans are stored out of order on purpose. The expected order sorts by category first and
  // by the plan's own seq only within a category.
  insert("second b", 2, std::nullopt, second);
  insert("second a", 1, std::nullopt, second);
  insert("first a", 9, std::nullopt, first);
  // A random uuid matches no category row. Such a plan must still be listed, between those without
  // a category and those with a known one.
  insert("unknown category", 1, std::nullopt, UuidBytes::random());
  // Comes first in spite of its key 50, since having no category outranks the order of the plans.
  insert("none", 50);
  const UuidBytes gone = insert("none deleted", 60);
  dao.softDeletePlan(gone);
  // A deleted category still lists its plans.
  categories.updateCategory(
      model::PlanCatg{.uuid = first, .name = "first", .seq = 10, .deleted = true});

  auto live = record(dao.watchCategoriesWithPlans(false));
  auto all = record(dao.watchCategoriesWithPlans(true));
  ASSERT_EQ(live.values().size(), 1u);
  EXPECT_THAT(descriptions(live.values().back()),
              ElementsAre("none", "unknown category", "first a", "second a", "second b"));
  EXPECT_THAT(
      descriptions(all.values().back()),
      ElementsAre("none", "none deleted", "unknown category", "first a", "second a", "second b"));

  // A write to either table re-runs the query.
  dao.restorePlan(gone);
  // One write brings exactly one new result, the second; the write to the categories below brings
  // the third.
  ASSERT_EQ(live.values().size(), 2u);
  EXPECT_EQ(live.values().back().size(), 6u);
  // Moves this category from 20 to 5, ahead of the one at 10, so its two plans now come before
  // "first a" without any plan being written.
  categories.updateCategory(model::PlanCatg{.uuid = second, .name = "second", .seq = 5});
  ASSERT_EQ(live.values().size(), 3u);
  EXPECT_THAT(
      descriptions(live.values().back()),
      ElementsAre("none", "none deleted", "unknown category", "second a", "second b", "first a"));
}

// ---- Order keys ----------------------------------------------------------------------------

TEST_F(PlanInfosDaoTest, SetPlanSeqStampsTheChangeAndLeavesTheModifier) {
  const UuidBytes uuid = insert("p", 1);
  db.execute("UPDATE plan_infos SET sync_status = 'applied', last_modified_by = 'peer'");
  // A step of 10 ms is enough to tell the new change time from that of the insert.
  clock.clock().advanceMillis(10);
  dao.setPlanSeq(uuid, 77);
  const auto row = db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", uuid);
  EXPECT_EQ(row->seq, 77);
  EXPECT_EQ(row->syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(row->updatedAt, startTime().millisSinceEpoch() + 10);
  // Moving a plan keeps the modifier, whereas updatePlan replaces it.
  EXPECT_EQ(row->lastModifiedBy, "peer");
}

TEST_F(PlanInfosDaoTest, RespaceRenumbersEveryRowAndKeepsTheOrder) {
  // Neighbours without a gap, a deleted row among them, and two rows sharing a key.
  const UuidBytes a = insert("a", 3);
  const UuidBytes b = insert("b", 4);
  const UuidBytes c = insert("c", 4);
  const UuidBytes d = insert("d", 5);
  // The deleted row still takes part in the renumbering, so that it has a key of its own when it
  // is restored.
  dao.softDeletePlan(b);
  dao.respacePlans();

  std::vector<std::int64_t> seqs;
  // The uuids are listed in the expected order, with b before c although both had key 4.
  for (const UuidBytes& uuid : {a, b, c, d}) {
    seqs.push_back(dao.getPlanByUuid(uuid)->seq);
  }
  EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
  // Finds no equal neighbours; together with the sorted check this means the keys rise strictly,
  // so the shared key 4 has been split.
  EXPECT_EQ(std::adjacent_find(seqs.begin(), seqs.end()), seqs.end());
  // Spread over the key range: room between neighbours again.
  EXPECT_GT(seqs[1] - seqs[0], 1000);
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_infos WHERE sync_status = 'pending'"), 4);
}

TEST_F(PlanInfosDaoTest, TheDatabaseShortcutReadsDeletedPlansToo) {
  const UuidBytes uuid = insert("p", 1);
  dao.softDeletePlan(uuid);
  // The free function takes the database directly and returns the deleted plan with its flag set,
  // so callers must check the flag themselves.
  EXPECT_TRUE(getPlanByUuid(db, uuid)->deleted);
  EXPECT_FALSE(getPlanByUuid(db, UuidBytes::random()));
}

}  // namespace
}  // namespace qm::data
