// Rows written by raw SQL that no reader can map (a uuid that is not 16 bytes, a bad link) are
// left out of every list and watched list of their table with a warning; the other rows still
// come.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/planstateindaysdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "model/enums.h"
#include "model/logger.h"
#include "model/planstate.h"
#include "tests/data/daotestdatabase.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::TaskWrapper;
using model::UuidBytes;
using Names = std::vector<std::string>;

class UnreadableRowsTest;

struct Reader {
  const char* name;
  std::function<Names(UnreadableRowsTest&)> read;
  Names expected;
};

struct DamageCase {
  const char* name;
  // Writes the damaged rows by raw SQL.
  std::function<void(UnreadableRowsTest&)> damage;
  std::vector<Reader> readers;
  friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

using test::contents;

template <class T, class F>
Names namesOf(const std::vector<T>& values, F name) {
  Names out;
  for (const T& value : values) {
    out.push_back(name(value));
  }
  return out;
}

class UnreadableRowsTest : public test::DaoTest, public ::testing::WithParamInterface<DamageCase> {
 public:
  using DaoTest::count;
  using DaoTest::db;
  const DateTime day = DateTime::local(2026, 3, 10);
  UuidBytes plan;
  UuidBytes account;

  void SetUp() override {
    DaoTest::SetUp();
    plan = plans.insertPlan(DaoTest::plan("Good plan", 1));
    model::PlanCatg category;
    category.name = "Good category";
    category.seq = 1;
    categories.insertCategory(category);
    tasks.insertTask(test::TaskDatabase::task("Good task", day, std::nullopt, std::nullopt, 1));
    pTasks.insertPotentialTasks({test::TaskDatabase::pTask(plan, "Good preview", day)});
    model::ProgressDebtModel good;
    good.name = "Good account";
    account = progress.insertSituation(good);
    progress.adjustProgressAccount(account, model::Duration::zero(), 1,
                                   model::ProgressLogReason::manualAdjust);
    events.getOrCreate(day);
    const model::Plan stored = plans.getPlanByUuid(plan).value();
    states.writePlanStatesOfDay(day, {stored}, {model::PlanState::beenHandledDefault()});
  }

  template <class T>
  T latest(const model::Stream<T>& stream) {
    auto recorder = record(stream);
    return recorder.values().empty() ? T{} : recorder.values().back();
  }

  PlanInfosDao plans{db};
  PlanCategoriesDao categories{db};
  IndependentTasksDao tasks{db};
  PotentialTasksDao pTasks{db};
  GlobalOrdersDao orders{db};
  TaskProgressDao progress{db};
  EventsInDayDao events{db};
  PlanStateInDaysDao states{db};
};

std::string behaviorOf(const model::Plan& plan) {
  return plan.behavior();
}

TEST_P(UnreadableRowsTest, AreLeftOutOfEveryListWithAWarning) {
  const DamageCase& c = GetParam();
  std::vector<std::string> warnings;
  const model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  c.damage(*this);
  for (const Reader& reader : c.readers) {
    SCOPED_TRACE(reader.name);
    Names read;
    ASSERT_NO_THROW(read = reader.read(*this));
    std::sort(read.begin(), read.end());
    Names expected = reader.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
  }
  EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("cannot be read")));
}

const Reader dayTaskReaders[] = {
    {"the day's list",
     [](UnreadableRowsTest& f) { return contents(f.orders.loadTasksOfDate(f.day, std::nullopt)); },
     {"Good task"}},
    {"the watched day's list",
     [](UnreadableRowsTest& f) {
       return contents(f.latest(f.orders.watchTasksOfDate(f.day, std::nullopt)));
     },
     {"Good task"}},
    {"the day's tasks",
     [](UnreadableRowsTest& f) {
       return namesOf(f.tasks.getTasksOfDate(f.day, std::nullopt),
                      [](const model::Task& task) { return task.content; });
     },
     {"Good task"}},
    {"the search",
     [](UnreadableRowsTest& f) {
       return contents(f.tasks.searchTasks(std::nullopt, model::SearchModel{}));
     },
     {"Good task"}},
};

INSTANTIATE_TEST_SUITE_P(
    Tables, UnreadableRowsTest,
    ::testing::Values(
        DamageCase{
            "APlanWithAnEmptyUuid",
            [](UnreadableRowsTest& f) {
              f.db.execute(
                  "INSERT INTO plan_infos (uuid, updated_at, created_at, timezone, seq, "
                  "json, tags_joined, off, deleted, comment) VALUES (X'', 1, 1, '', 5, "
                  "'{\"desc\":\"Damaged plan\"}', '', 0, 0, '')");
              f.db.execute(
                  "INSERT INTO plan_state_in_days (timezone, plan_pk, date, status, "
                  "need_del) VALUES ('', X'', '2026-03-10', 1, 0)");
            },
            {{"the plans",
              [](UnreadableRowsTest& f) { return namesOf(f.plans.getPlans(), behaviorOf); },
              {"Good plan"}},
             {"the plans without category",
              [](UnreadableRowsTest& f) {
                return namesOf(f.plans.getPlansOfCategory(std::nullopt), behaviorOf);
              },
              {"Good plan"}},
             {"the watched plans with their categories",
              [](UnreadableRowsTest& f) {
                return namesOf(f.latest(f.plans.watchCategoriesWithPlans(false)), behaviorOf);
              },
              {"Good plan"}},
             {"the watched plans of no category",
              [](UnreadableRowsTest& f) {
                return namesOf(f.latest(f.categories.plansOfCategoryQuery(std::nullopt, false)),
                               behaviorOf);
              },
              {"Good plan"}},
             {"the day's plan states",
              [](UnreadableRowsTest& f) {
                return namesOf(f.states.getStatesOfDate(f.day).plans, behaviorOf);
              },
              {"Good plan"}}}},
        DamageCase{"ACategoryWithAShortUuid",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO plan_categories (uuid, updated_at, created_at, name, "
                         "\"desc\", seq, closed, deleted) VALUES (X'0102', 1, 1, 'Damaged', '', "
                         "5, 0, 0)");
                   },
                   {{"the categories",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.categories.getCategories(),
                                      [](const model::PlanCatg& c) { return c.name; });
                     },
                     {"Good category"}},
                    {"the watched categories",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.latest(f.categories.watchCategories()),
                                      [](const model::PlanCatg& c) { return c.name; });
                     },
                     {"Good category"}}}},
        DamageCase{"ATaskWithAnEmptyUuid",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, "
                         "time_type, start_at_utc, local_date, local_time, seq, content, assign, "
                         "tags_joined, done, deleted) VALUES (X'', 1, 1, '', 'floating', 0, "
                         "'2026-03-10', '', 5, 'Damaged task', '', '', 0, 0)");
                   },
                   std::vector<Reader>(std::begin(dayTaskReaders), std::end(dayTaskReaders))},
        DamageCase{"ATaskWithAShortParentLink",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, "
                         "time_type, start_at_utc, local_date, local_time, seq, content, assign, "
                         "tags_joined, done, deleted, parent_id) VALUES (?, 1, 1, '', "
                         "'floating', 0, '2026-03-10', '', 5, 'Damaged task', '', '', 0, 0, "
                         "X'0102')",
                         UuidBytes::random());
                   },
                   std::vector<Reader>(std::begin(dayTaskReaders), std::end(dayTaskReaders))},
        DamageCase{"AnOrderRowWithAnEmptyUuidLeavesItsTaskUnderItsOwnKey",
                   [](UnreadableRowsTest& f) {
                     const UuidBytes task = UuidBytes::random();
                     f.db.execute(
                         "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, "
                         "time_type, start_at_utc, local_date, local_time, seq, content, assign, "
                         "tags_joined, done, deleted) VALUES (?, 1, 1, '', 'floating', 0, "
                         "'2026-03-10', '', 5, 'Unordered task', '', '', 0, 0)",
                         task);
                     f.db.execute(
                         "INSERT INTO global_orders (uuid, updated_at, created_at, entity_type, "
                         "entity_uuid, seq) VALUES (X'', 1, 1, 'task', ?, 7)",
                         task);
                   },
                   {{"the day's list",
                     [](UnreadableRowsTest& f) {
                       return contents(f.orders.loadTasksOfDate(f.day, std::nullopt));
                     },
                     {"Good task", "Unordered task"}},
                    {"the renumbered day's list",
                     [](UnreadableRowsTest& f) {
                       f.orders.respaceOrdersOfDate(f.day, std::nullopt);
                       return contents(f.orders.loadTasksOfDate(f.day, std::nullopt));
                     },
                     {"Good task", "Unordered task"}}}},
        DamageCase{"APotentialTaskWithAnEmptyUuid",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO potential_tasks (timezone, time_type, start_at_utc, "
                         "local_date, local_time, uuid, plan_pk, seq, content, deleted, changed, "
                         "updated_at, created_at) VALUES ('', 'floating', 0, '2026-03-10', '', "
                         "X'', ?, 5, 'Damaged preview', 0, 0, 1, 1)",
                         f.plan);
                     f.db.execute(
                         "INSERT INTO global_orders (uuid, updated_at, created_at, entity_type, "
                         "entity_uuid, seq) VALUES (?, 1, 1, 'pTask', X'', 5)",
                         UuidBytes::random());
                   },
                   {{"the day's previews",
                     [](UnreadableRowsTest& f) {
                       return contents(f.orders.loadPotentialTasksOfDate(f.day, std::nullopt));
                     },
                     {"Good preview"}},
                    {"the day's potential tasks",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.pTasks.getPotentialTasksOfDate(f.day, std::nullopt),
                                      [](const model::PTask& p) { return p.content; });
                     },
                     {"Good preview"}},
                    {"what deleting the day's previews leaves",
                     [](UnreadableRowsTest& f) {
                       f.pTasks.deletePotentialTasksOfDate(f.day, std::nullopt);
                       return Names{std::to_string(f.count("SELECT count(*) FROM potential_tasks")),
                                    std::to_string(f.count(
                                        "SELECT count(*) FROM global_orders WHERE entity_type = "
                                        "'pTask'"))};
                     },
                     {"0", "0"}}}},
        DamageCase{"AnAccountAndALogWithEmptyUuids",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO task_progress_situations (uuid, updated_at, created_at, "
                         "name, \"desc\", duration, times, mode, seq, deleted) VALUES (X'', 1, 1, "
                         "'Damaged account', '', 0, 0, 'time', 5, 0)");
                     f.db.execute(
                         "INSERT INTO task_progress_logs (uuid, updated_at, created_at, "
                         "progress_id, delta4duration, reason) VALUES (X'', 1, 1, ?, 0, "
                         "'manualAdjust')",
                         f.account);
                   },
                   {{"the accounts",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.progress.getSituations(),
                                      [](const model::ProgressDebtModel& a) { return a.name; });
                     },
                     {"Good account"}},
                    {"the watched accounts",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.latest(f.progress.watchSituations(false)),
                                      [](const model::ProgressDebtModel& a) { return a.name; });
                     },
                     {"Good account"}},
                    {"the account's log",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.progress.getLogs(f.account),
                                      [](const model::TaskPgrLogModel& log) {
                                        return std::string(model::enumName(log.reason));
                                      });
                     },
                     {"manualAdjust"}}}},
        DamageCase{"ADayMarkerWithAnEmptyUuid",
                   [](UnreadableRowsTest& f) {
                     f.db.execute(
                         "INSERT INTO events_in_day (uuid, updated_at, created_at, timezone, date, "
                         "plan_is_updated) VALUES (X'', 1, 1, '', '2026-03-09', 1)");
                   },
                   {{"the day markers",
                     [](UnreadableRowsTest& f) {
                       return namesOf(f.events.getAll(),
                                      [](const EventsInDayData& row) { return row.date; });
                     },
                     {"2026-03-10"}}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class UnreadableSearchTest : public test::DaoTest {};

TEST_F(UnreadableSearchTest, APageWithAnUnreadableRowIsFilledUpSoTheSearchGoesOn) {
  IndependentTasksDao tasks(db);
  const DateTime day = DateTime::local(2026, 3, 10);
  for (int i = 0; i < 25; ++i) {
    tasks.insertTask(test::TaskDatabase::task("Task " + std::to_string(i), day,
                                              test::TaskDatabase::at(9), std::nullopt, i));
  }
  // The newest start of all, so the damaged row is the first the search meets.
  db.execute(
      "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, time_type, "
      "start_at_utc, local_date, local_time, seq, content, assign, tags_joined, done, deleted) "
      "VALUES (X'', 1, 1, '', 'floating', 4102444800000, '2099-12-31', '', 0, 'Damaged', '', '', "
      "0, 0)");
  std::vector<std::size_t> pageSizes;
  std::set<std::string> seen;
  std::optional<IndependentTasksDao::SearchCursor> cursor;
  while (pageSizes.size() < 5) {
    const std::vector<TaskWrapper> page = tasks.searchTasks(cursor, model::SearchModel{});
    pageSizes.push_back(page.size());
    for (const TaskWrapper& item : page) {
      seen.insert(item.content());
    }
    if (page.size() < IndependentTasksDao::searchPageSize) {
      break;
    }
    cursor = IndependentTasksDao::SearchCursor::after(page.back());
  }
  EXPECT_THAT(pageSizes, ::testing::ElementsAre(20, 5));
  EXPECT_EQ(seen.size(), 25u);
}

}  // namespace
}  // namespace qm::data
