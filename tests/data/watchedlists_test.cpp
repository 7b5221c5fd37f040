#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "data/watchsubtaskitems.h"
#include "model/errors.h"
#include "tests/data/daotestdatabase.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::TaskWrapper;
using model::UuidBytes;
using test::TaskDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using test::keyed;

class WatchedListsTest : public test::DaoTest {
 protected:
  const DateTime day = DateTime::local(2026, 3, 10);

  UuidBytes insertTask(const std::string& content, std::int64_t seq, const DateTime& date,
                       std::optional<UuidBytes> parent = std::nullopt) {
    model::Task task = TaskDatabase::task(content, date, std::nullopt, std::nullopt, seq);
    task.link.parentId = parent;
    return tasks.insertTask(task);
  }

  UuidBytes insertPTask(const UuidBytes& plan, const std::string& content, std::int64_t seq,
                        const DateTime& date, std::optional<UuidBytes> parent = std::nullopt) {
    model::PTask pTask = TaskDatabase::pTask(plan, content, date, std::nullopt, std::nullopt, seq);
    if (parent) {
      pTask.link = model::LinkModel{.parentId = parent};
    }
    return pTasks.insertPotentialTasks({pTask}).front();
  }

  IndependentTasksDao tasks{db};
  PotentialTasksDao pTasks{db};
  PlanInfosDao plans{db};
};

// ---- Sub-items ---------------------------------------------------------------------------

TEST_F(WatchedListsTest, SubTasksAreTheLiveOrderedChildrenOfAnyDate) {
  const UuidBytes parent = insertTask("parent", 1, day);
  const UuidBytes other = insertTask("other parent", 2, day);
  insertTask("same day", 20, day, parent);
  insertTask("five days later", 10, day.plusDays(5), parent);
  tasks.softDeleteTask(insertTask("deleted", 5, day, parent));
  const UuidBytes unordered = insertTask("no order row", 1, day, parent);
  GlobalOrdersDao(db).deleteOrder(model::TaskType::task, unordered);
  insertTask("child of the other", 1, day, other);

  auto sub = record(watchSubTaskItems(db, false, parent));
  ASSERT_EQ(sub.values().size(), 1u);
  // By the order row's key, whatever the date; deleted ones and ones without order row are not
  // listed (the latter still shows in its day list, first).
  EXPECT_THAT(keyed(sub.values().back()),
              ElementsAre(Pair("five days later", 10), Pair("same day", 20)));
  const TaskWrapper& first = sub.values().back().front();
  EXPECT_FALSE(first.isPTask());
  EXPECT_EQ(first.parentId(), parent);
  EXPECT_FALSE(first.subs().has_value());
  EXPECT_THAT(keyed(GlobalOrdersDao(db).loadTasksOfDate(day, std::nullopt)).front(),
              Pair("no order row", 1));
}

TEST_F(WatchedListsTest, SubTasksFollowTheirOrderKeysAndWrites) {
  const UuidBytes parent = insertTask("parent", 1, day);
  const UuidBytes a = insertTask("a", 10, day, parent);
  insertTask("b", 20, day, parent);
  auto sub = record(tasks.watchSubTasks(parent));
  EXPECT_THAT(keyed(sub.values().back()), ElementsAre(Pair("a", 10), Pair("b", 20)));

  // A write to the order rows alone.
  db.execute("UPDATE global_orders SET seq = 30 WHERE entity_uuid = ?", a);
  EXPECT_THAT(keyed(sub.values().back()), ElementsAre(Pair("b", 20), Pair("a", 30)));

  tasks.softDeleteTask(a);
  EXPECT_THAT(keyed(sub.values().back()), ElementsAre(Pair("b", 20)));
  EXPECT_EQ(sub.values().size(), 3u);
}

TEST_F(WatchedListsTest, PotentialSubItemsCarryTheirPlansAndSkipDeletedOnes) {
  const UuidBytes plan = plans.insertPlan(this->plan("water the plants"));
  const UuidBytes parent = insertPTask(plan, "parent", 1, day);
  insertPTask(plan, "tomorrow", 30, day.plusDays(1), parent);
  insertPTask(plan, "today", 40, day, parent);
  pTasks.softDeletePotentialTask(insertPTask(plan, "deleted", 5, day, parent));
  // A plan row that is gone: the item cannot be shown.
  insertPTask(UuidBytes::random(), "planless", 6, day, parent);
  insertPTask(plan, "top level", 7, day);

  auto sub = record(watchSubTaskItems(db, true, parent));
  ASSERT_EQ(sub.values().size(), 1u);
  EXPECT_THAT(keyed(sub.values().back()), ElementsAre(Pair("tomorrow", 30), Pair("today", 40)));
  const TaskWrapper& first = sub.values().back().front();
  ASSERT_TRUE(first.isPTask());
  EXPECT_EQ(first.parentId(), parent);
  EXPECT_EQ(first.planPk(), plan);
  first.whenPTask(
      [&](std::int64_t, const model::PTask&, const model::Plan& owner, const TaskWrapper::Subs&) {
        EXPECT_EQ(owner.uuid, plan);
        EXPECT_EQ(owner.behavior(), "water the plants");
      });

  // A write to the plans alone emits again, with the plan as it now is.
  model::Plan renamed = plans.getPlanByUuid(plan).value();
  renamed.model.desc = model::Json("water the garden");
  plans.updatePlan(renamed);
  ASSERT_EQ(sub.values().size(), 2u);
  sub.values().back().front().whenPTask(
      [&](std::int64_t, const model::PTask&, const model::Plan& owner, const TaskWrapper::Subs&) {
        EXPECT_EQ(owner.behavior(), "water the garden");
      });
}

// ---- Day markers and potential tasks of a day ----------------------------------------------

TEST_F(WatchedListsTest, NotGeneratedUntilTheDaysPlanStatesAreApplied) {
  EventsInDayDao events(db);
  auto notGenerated = record(events.notGeneratedOfDate(day));
  EXPECT_THAT(notGenerated.values(), ElementsAre(true));  // no row

  const EventsInDayData row = events.insertForDate(day);
  EXPECT_THAT(notGenerated.values(), ElementsAre(true, true));  // a row, plan_is_updated false

  events.getOrCreate(day.plusDays(1));
  events.markPlanUpdated(events.findByDate(day.plusDays(1))->uuid);
  EXPECT_EQ(notGenerated.values().back(), true);  // another day's row

  events.markPlanUpdated(row.uuid);
  EXPECT_EQ(notGenerated.values().back(), false);
  EXPECT_EQ(notGenerated.errors(), 0);
}

TEST_F(WatchedListsTest, IsEmptyOfDateCountsSoftDeletedPotentialTasks) {
  const UuidBytes plan = plans.insertPlan(this->plan("plan"));
  auto empty = record(pTasks.watchIsEmptyOfDate(day, std::nullopt));
  EXPECT_THAT(empty.values(), ElementsAre(true));

  insertPTask(plan, "tomorrow", 1, day.plusDays(1));
  EXPECT_EQ(empty.values().back(), true);

  const UuidBytes today = insertPTask(plan, "today", 1, day);
  EXPECT_EQ(empty.values().back(), false);

  pTasks.softDeletePotentialTask(today);
  EXPECT_EQ(empty.values().back(), false);  // still there, only marked deleted

  pTasks.deletePotentialTasksOfDate(day, std::nullopt);
  EXPECT_EQ(empty.values().back(), true);
}

TEST_F(WatchedListsTest, IsEmptyOfDateBoundsTheDayInTheGivenZone) {
  const UuidBytes plan = plans.insertPlan(this->plan("plan"));
  // 23:30 on 9 March in New York is 10 March in Shanghai.
  model::PTask late =
      TaskDatabase::pTask(plan, "late", DateTime::local(2026, 3, 9), TaskDatabase::at(23, 30),
                          std::string("America/New_York"), 1);
  pTasks.insertPotentialTasks({late});
  auto inNewYork = record(
      pTasks.watchIsEmptyOfDate(DateTime::local(2026, 3, 9), std::string("America/New_York")));
  auto inShanghai = record(pTasks.watchIsEmptyOfDate(DateTime::local(2026, 3, 9), std::nullopt));
  EXPECT_THAT(inNewYork.values(), ElementsAre(false));
  EXPECT_THAT(inShanghai.values(), ElementsAre(true));

  auto unknown = record(pTasks.watchIsEmptyOfDate(day, std::string("Mars/Olympus")));
  EXPECT_THAT(unknown.values(), IsEmpty());
  EXPECT_EQ(unknown.errors(), 1);
}

// ---- Plans of a category and progress accounts -----------------------------------------------

TEST_F(WatchedListsTest, PlansOfACategoryAreNestedThenFiltered) {
  PlanCategoriesDao categories(db);
  const UuidBytes category = categories.insertCategory(model::PlanCatg{.name = "home"});
  const auto insertIn = [&](const std::string& desc, std::int64_t seq,
                            std::optional<UuidBytes> parent = std::nullopt) {
    model::Plan value = plan(desc, seq);
    value.category = category;
    value.link.parentId = parent;
    return plans.insertPlan(value);
  };
  const UuidBytes cook = insertIn("cook dinner", 1);
  insertIn("buy vegetables", 2, cook);
  plans.softDeletePlan(insertIn("old habit", 3));
  plans.insertPlan(plan("elsewhere", 4));  // no category

  const auto descriptions = [](const std::vector<model::Plan>& list) {
    std::vector<std::string> out;
    for (const model::Plan& p : list) {
      out.push_back(p.behavior());
    }
    return out;
  };
  const model::SearchModel everything{.includeDeleted = true, .includeChildren = true};

  auto byDefault = record(categories.plansOfCategoryStream(category, model::SearchModel{}, false));
  ASSERT_EQ(byDefault.values().size(), 1u);
  const std::vector<model::Plan>& top = byDefault.values().back();
  EXPECT_THAT(descriptions(top), ElementsAre("cook dinner"));
  ASSERT_TRUE(top.front().subs.has_value());
  EXPECT_THAT(descriptions(*top.front().subs), ElementsAre("buy vegetables"));

  auto all = record(categories.plansOfCategoryStream(category, everything, false));
  EXPECT_THAT(descriptions(all.values().back()),
              ElementsAre("cook dinner", "buy vegetables", "old habit"));

  // The flag puts the default filter in place of the given one: no deleted plan.
  auto unfiltered = record(categories.plansOfCategoryStream(category, everything, true));
  EXPECT_THAT(descriptions(unfiltered.values().back()), ElementsAre("cook dinner"));

  auto keyword = record(categories.plansOfCategoryStream(
      category, model::SearchModel{.keyword = "vegetables buy", .includeChildren = true}, false));
  EXPECT_THAT(descriptions(keyword.values().back()), ElementsAre("buy vegetables"));

  // A write to plan_infos emits again.
  insertIn("wash up", 5);
  EXPECT_THAT(descriptions(byDefault.values().back()), ElementsAre("cook dinner", "wash up"));
}

TEST_F(WatchedListsTest, ProgressAccountsFollowTheFiltersIncludeDeleted) {
  TaskProgressDao accounts(db);
  model::ProgressDebtModel reading;
  reading.name = "reading";
  reading.seq = 1;
  model::ProgressDebtModel running;
  running.name = "running";
  running.seq = 2;
  accounts.insertSituation(reading);
  accounts.softDeleteSituation(accounts.insertSituation(running));

  const auto names = [](const std::vector<model::ProgressDebtModel>& list) {
    std::vector<std::string> out;
    for (const auto& account : list) {
      out.push_back(account.name);
    }
    return out;
  };
  // The other fields of the filter do not apply to accounts.
  auto live = record(accounts.progressAccountsStream(model::SearchModel{.keyword = "nothing"}));
  auto all = record(accounts.progressAccountsStream(model::SearchModel{.includeDeleted = true}));
  EXPECT_THAT(names(live.values().back()), ElementsAre("reading"));
  EXPECT_THAT(names(all.values().back()), ElementsAre("reading", "running"));
}

}  // namespace
}  // namespace qm::data
