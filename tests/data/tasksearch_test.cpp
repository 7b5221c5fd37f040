/*
 * Checks which tasks a search finds, how its pages join up, and which tags are collected from
 * plans and from the tasks of a day. The shared fixture writes tasks, plans and potential tasks
 * through their DAOs into one test database. The criteria run as a table against a fixed set of
 * tasks, and each case expects an exact, ordered list of contents. Paging passes a cursor made
 * from the last item of one page into the next search, so the sort order and the cursor have to
 * agree on start, seq and uuid.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/likepattern.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "data/tagsofdate.h"
#include "model/errors.h"
#include "tests/data/daotestdatabase.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/taskcontents.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::SearchModel;
using model::TaskWrapper;
using model::UuidBytes;
using test::TaskDatabase;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Cursor = IndependentTasksDao::SearchCursor;

using test::contents;

// Filled by position in the tests, so the order of the fields matters and a new one belongs at the
// end. The defaults let a call stop after the last field it needs.
struct TaskSpec {
  std::string content;
  std::optional<DateTime> date;
  std::optional<DateTime> start;
  std::vector<std::string> tags{};
  std::optional<UuidBytes> plan{};
  std::optional<UuidBytes> account{};
  std::optional<UuidBytes> parent{};
  std::int64_t seq = 0;
  std::optional<std::string> zone{};
};

class SearchFixture : public test::DaoTest {
 protected:
  UuidBytes insert(const TaskSpec& taskSpec) {
    model::Task task = TaskDatabase::task(taskSpec.content, taskSpec.date, taskSpec.start,
                                          taskSpec.zone, taskSpec.seq);
    task.tag = taskSpec.tags;
    task.planPk = taskSpec.plan;
    task.link.progressId = taskSpec.account;
    task.link.parentId = taskSpec.parent;
    // The uuid is made by the insert, so a child task can only be added after its parent has
    // returned one.
    return tasks.insertTask(task);
  }

  // Without a cursor the search gives the first page.
  std::vector<TaskWrapper> search(const SearchModel& model,
                                  const std::optional<Cursor>& cursor = std::nullopt) {
    return tasks.searchTasks(cursor, model);
  }

  const DateTime day = DateTime::local(2026, 3, 10);
  IndependentTasksDao tasks{db};
  PlanInfosDao plans{db};
  PotentialTasksDao pTasks{db};
};

// ---- Criteria ------------------------------------------------------------------------------

const UuidBytes planOne = UuidBytes::random();
// These ids stand at namespace scope because the case table and SetUp must use the same values.
// The criteria tests insert no plan for them, so a match rests on the id stored in the task.
const UuidBytes planTwo = UuidBytes::random();
const UuidBytes accountA = UuidBytes::random();

struct SearchCase {
  const char* name;
  // Fields that a case does not name set no criterion.
  SearchModel model;
  std::vector<std::string> expected;  // newest start first
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchTasksTest : public SearchFixture, public ::testing::WithParamInterface<SearchCase> {
 protected:
  void SetUp() override {
    // The base fixture is set up before the first insert.
    SearchFixture::SetUp();
    // The hours fall from 10 to 3, so the tasks are inserted in the order in which a search lists
    // them. The one of the day before and the undated one, whose start counts as 0, come last.
    insert({"buy MILK and bread", day, TaskDatabase::at(10), {"shopping"}, planTwo});
    insert({"Buy milk", day, TaskDatabase::at(9), {"home", "shopping"}, planOne, accountA});
    // Kept as the parent of the next task, which makes that one a child and hides it from searches
    // for top-level tasks.
    const UuidBytes report =
        insert({"Write report", day, TaskDatabase::at(8), {"work"}, {}, accountA});
    insert({"report appendix", day, TaskDatabase::at(7), {"work"}, {}, {}, report});
    tasks.softDeleteTask(insert({"deleted milk", day, TaskDatabase::at(6), {"home"}}));
    insert({"50% off", day, TaskDatabase::at(5), {"ab"}});
    // Both tags contain "ab" without being equal to it. Together with the tag "ab" of the task
    // before, they expose a search that matches parts of tags.
    insert({"a_b test", day, TaskDatabase::at(4), {"cab", "abc"}});
    insert({"C:\\path", day, TaskDatabase::at(3)});
    // Its tag begins with "home", so it must stay out of a search for that tag.
    insert({"homework", day.plusDays(-1), std::nullopt, {"homework"}});
    insert({"undated milk", std::nullopt, std::nullopt, {"Shopping list"}});
  }
};

TEST_P(SearchTasksTest, FindsTheMatchingTasksNewestFirst) {
  const SearchCase& c = GetParam();
  EXPECT_THAT(contents(search(c.model)), ElementsAreArray(c.expected)) << c.model;
}

// Leaves out the child "report appendix" and the task "deleted milk".
const std::vector<std::string> topLevel = {
    "buy MILK and bread", "Buy milk", "Write report", "50% off",
    "a_b test",           "C:\\path", "homework",     "undated milk"};

// Gives the criterion a definite list type. tags({}) is an empty list and restricts nothing,
// whereas tags({""}) holds one empty tag and finds nothing.
std::vector<std::string> tags(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

// The wildcard cases fail if the text reaches LIKE unescaped: "%" would then match every task, and
// "a_" would match the "an" in "buy MILK and bread". Trimming also removes the ideographic space
// U+3000. Several tags have to be on the same task, and each is compared as a whole tag, ignoring
// ASCII case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTasksTest,
    ::testing::Values(
        SearchCase{"NoCriteriaListsLiveTopLevelTasks", {}, topLevel},
        SearchCase{"EmptyKeywordIsNoCriterion", {.keyword = ""}, topLevel},
        // Not empty: trimmed to nothing, it matches every task.
        SearchCase{"WhiteSpaceKeywordMatchesAll", {.keyword = " \t "}, topLevel},
        SearchCase{"KeywordIgnoresAsciiCase",
                   {.keyword = "milk"},
                   {"buy MILK and bread", "Buy milk", "undated milk"}},
        SearchCase{"KeywordIsTrimmed",
                   {.keyword = "\u3000 milk \n"},
                   {"buy MILK and bread", "Buy milk", "undated milk"}},
        SearchCase{"KeywordIsOnePiece", {.keyword = "milk buy"}, {}},
        SearchCase{"PercentIsLiteral", {.keyword = "%"}, {"50% off"}},
        SearchCase{"PercentInsideAKeyword", {.keyword = "0% o"}, {"50% off"}},
        SearchCase{"UnderscoreIsLiteral", {.keyword = "_"}, {"a_b test"}},
        SearchCase{"UnderscoreMatchesNoOtherCharacter", {.keyword = "a_"}, {"a_b test"}},
        SearchCase{"BackslashIsLiteral", {.keyword = "\\"}, {"C:\\path"}},
        SearchCase{"OneTag", {.tags = tags({"shopping"})}, {"buy MILK and bread", "Buy milk"}},
        SearchCase{"EveryTagIsNeeded", {.tags = tags({"shopping", "home"})}, {"Buy milk"}},
        SearchCase{"TagsMatchWholeTags", {.tags = tags({"ab"})}, {"50% off"}},
        SearchCase{"ATagInsideAnotherIsNoMatch", {.tags = tags({"home"})}, {"Buy milk"}},
        SearchCase{"TagsIgnoreAsciiCase",
                   {.tags = tags({"SHOPPING"})},
                   {"buy MILK and bread", "Buy milk"}},
        SearchCase{"TagWithABlank", {.tags = tags({"Shopping list"})}, {"undated milk"}},
        SearchCase{"TagWildcardsAreLiteral", {.tags = tags({"%"})}, {}},
        SearchCase{"TagUnderscoreIsLiteral", {.tags = tags({"a_"})}, {}},
        SearchCase{"EmptyTagIsNoTaskTag", {.tags = tags({""})}, {}},
        SearchCase{"EmptyTagListIsNoCriterion", {.tags = tags({})}, topLevel},
        SearchCase{"Plan", {.planPk = planOne}, {"Buy milk"}},
        SearchCase{"ProgressAccount", {.pgrId = accountA}, {"Buy milk", "Write report"}},
        SearchCase{"TopLevelOnlyWhateverTheMatch", {.tags = tags({"work"})}, {"Write report"}},
        SearchCase{"IncludeChildren",
                   {.tags = tags({"work"}), .includeChildren = true},
                   {"Write report", "report appendix"}},
        SearchCase{"IncludeDeleted",
                   {.keyword = "milk", .includeDeleted = true},
                   {"buy MILK and bread", "Buy milk", "deleted milk", "undated milk"}},
        SearchCase{
            "AllCriteriaTogether",
            {.keyword = "MILK", .tags = tags({"home"}), .planPk = planOne, .pgrId = accountA},
            {"Buy milk"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// ---- Paging --------------------------------------------------------------------------------

TEST_F(SearchFixture, PagingOverTiesNeitherLosesNorRepeatsATask) {
  // 10 tasks at 11:00 and 30 at 09:00, every three sharing a seq, and 5 without a date: the
  // first page ends inside the 09:00 run, on the first of three tasks with the same start and
  // the same seq, so a cursor of start and seq alone would lose the other two.
  std::set<UuidBytes> stored;
  // The integer division makes the ties: tasks 0 to 2 get seq 0, 3 to 5 get seq 1, and so on.
  for (int i = 0; i < 10; ++i) {
    stored.insert(
        insert({"eleven " + std::to_string(i), day, TaskDatabase::at(11), {}, {}, {}, {}, i / 3}));
  }
  // The first page takes the ten tasks at 11:00 and ten of these: the nine with seq 0 to 2 and one
  // of the three with seq 3.
  for (int i = 0; i < 30; ++i) {
    stored.insert(
        insert({"nine " + std::to_string(i), day, TaskDatabase::at(9), {}, {}, {}, {}, i / 3}));
  }
  for (int i = 0; i < 5; ++i) {
    stored.insert(
        insert({"undated " + std::to_string(i), std::nullopt, std::nullopt, {}, {}, {}, {}, 0}));
  }
  ASSERT_EQ(stored.size(), 45u);

  std::vector<std::size_t> pageSizes;
  std::vector<UuidBytes> seen;
  std::vector<Cursor> keys;
  std::optional<Cursor> cursor;
  while (true) {
    const std::vector<TaskWrapper> page = search(SearchModel{}, cursor);
    pageSizes.push_back(page.size());
    for (const TaskWrapper& item : page) {
      seen.push_back(item.uuid());
      // A cursor is kept for every item, not just the last of a page, so the whole order can be
      // checked afterwards.
      keys.push_back(Cursor::after(item));
    }
    // A page that is not full is the last one. If the total were a multiple of the page size, one
    // more search would return an empty page and end the loop.
    if (page.size() < IndependentTasksDao::searchPageSize) {
      break;
    }
    cursor = Cursor::after(page.back());
    // Stops the test if the cursor fails to advance, which would otherwise repeat the same page
    // forever.
    ASSERT_LT(pageSizes.size(), 5u);
  }
  EXPECT_THAT(pageSizes, ElementsAre(20, 20, 5));
  // Equal sets show that no task is lost; the count of 45 in the next check shows that none is
  // repeated.
  EXPECT_EQ(std::set<UuidBytes>(seen.begin(), seen.end()), stored);
  EXPECT_EQ(seen.size(), 45u);
  // Newest start first, then seq, then uuid; the undated ones (start 0) last.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const Cursor& a, const Cursor& b) {
    if (a.scheduledTs != b.scheduledTs) {
      return a.scheduledTs > b.scheduledTs;
    }
    if (a.seq != b.seq) {
      return a.seq < b.seq;
    }
    return a.uuid < b.uuid;
  }));
  EXPECT_EQ(keys.back().scheduledTs, 0);
  // Index 39 is the last of the 40 dated tasks, so only the five undated ones have start 0.
  EXPECT_GT(keys[39].scheduledTs, 0);
}

TEST_F(SearchFixture, APageStartsRightAfterTheCursorsTask) {
  const UuidBytes first = insert({"first", day, TaskDatabase::at(9), {}, {}, {}, {}, 3});
  const UuidBytes second = insert({"second", day, TaskDatabase::at(9), {}, {}, {}, {}, 3});
  insert({"later seq", day, TaskDatabase::at(9), {}, {}, {}, {}, 4});
  insert({"earlier", day, TaskDatabase::at(8), {}, {}, {}, {}, 1});
  const std::vector<TaskWrapper> all = search(SearchModel{});
  ASSERT_EQ(all.size(), 4u);
  // The two tasks tie on start and seq, so their uuids decide. Those are made on insert, and the
  // test has to work out the expected order at run time.
  const bool firstIsLower = first < second;
  EXPECT_EQ(all[0].uuid(), firstIsLower ? first : second);
  // The start outranks the seq: the task at 08:00 comes last in spite of its seq of 1.
  EXPECT_THAT(contents(std::vector<TaskWrapper>(all.begin() + 2, all.end())),
              ElementsAre("later seq", "earlier"));

  // The task that shares the cursor task's start and seq comes next: it was not on the page.
  const std::vector<TaskWrapper> rest = search(SearchModel{}, Cursor::after(all[0]));
  EXPECT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest[0].uuid(), firstIsLower ? second : first);

  // A cursor after the last task gives an empty page, not an error.
  const std::vector<TaskWrapper> none = search(SearchModel{}, Cursor::after(all[3]));
  EXPECT_THAT(none, IsEmpty());
}

TEST_F(SearchFixture, ItemsCarryTheirRowsOwnSeqAndNoSubItems) {
  const UuidBytes uuid = insert({"task", day, TaskDatabase::at(9), {"a"}, {}, {}, {}, 5});
  // Makes the separate order table disagree with the task's row, so the checks below show that the
  // search reads the row's own 5.
  db.execute("UPDATE global_orders SET seq = 99 WHERE entity_uuid = ?", uuid);
  const std::vector<TaskWrapper> found = search(SearchModel{});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].seq(), 5);
  EXPECT_FALSE(found[0].isPTask());
  // No sub-item list is set at all, which is different from an empty one.
  EXPECT_FALSE(found[0].subs().has_value());
  EXPECT_THAT(found[0].tags(), ElementsAre("a"));
  const Cursor cursor = Cursor::after(found[0]);
  EXPECT_EQ(cursor.seq, 5);
  EXPECT_EQ(cursor.uuid, uuid);
  EXPECT_EQ(cursor.scheduledTs, DateTime::local(2026, 3, 10, 9).millisSinceEpoch());
}

TEST_F(SearchFixture, PotentialTasksAreNeverFound) {
  // Needs this-> because the new variable already hides the fixture's method of the same name
  // within its own initializer.
  const UuidBytes plan = plans.insertPlan(this->plan("plan"));
  pTasks.insertPotentialTasks({TaskDatabase::pTask(plan, "potential milk", day)});
  EXPECT_THAT(search(SearchModel{.keyword = "milk"}), IsEmpty());
  // Reading the potential task back also proves that it was stored, so the empty search above is
  // not due to a missing row.
  const TaskWrapper item =
      TaskWrapper::pTask(1, pTasks.getPotentialTasksOfDate(day, std::nullopt).front(),
                         plans.getPlanByUuid(plan).value());
  // A cursor describes a place among stored tasks only, so making one from a potential task is an
  // error.
  EXPECT_THROW(Cursor::after(item), model::StateError);
}

TEST(EscapeLikeTest, EscapesTheWildcardsAndTheEscapeCharacter) {
  EXPECT_EQ(escapeLike("plain 中文"), "plain 中文");
  EXPECT_EQ(escapeLike("50%_off\\"), "50\\%\\_off\\\\");
  EXPECT_EQ(escapeLike(""), "");
}

// ---- Tags ----------------------------------------------------------------------------------

TEST_F(SearchFixture, AllPlanTagsAreTheSortedTagsOfLivePlanDefinitions) {
  const auto insertTagged = [&](const std::string& desc, std::vector<std::string> tagList) {
    model::Plan value = plan(desc);
    value.model.tag = std::move(tagList);
    return plans.insertPlan(value);
  };
  insertTagged("one", {"work", "Home"});
  const UuidBytes two = insertTagged("two", {"home", "work", "学习"});
  // A deleted plan must not contribute its tag.
  plans.softDeletePlan(insertTagged("gone", {"zzz"}));
  // The column copy is not what counts.
  db.execute("UPDATE plan_infos SET tags_joined = 'column only' WHERE uuid = ?", two);

  // The order is by bytes: upper case comes before lower case, and non-ASCII text after both. Tags
  // that differ only in case stay separate, and "work" appears once although two plans have it.
  EXPECT_THAT(plans.allPlanTags(), ElementsAre("Home", "home", "work", "学习"));
}

TEST_F(SearchFixture, AllPlanTagsOfNoPlansIsEmpty) {
  EXPECT_THAT(plans.allPlanTags(), IsEmpty());
}

TEST_F(SearchFixture, TagsOfADateJoinTaskTagsAndThePlansOfItsPotentialTasks) {
  const auto insertTagged = [&](const std::string& desc, std::vector<std::string> tagList) {
    model::Plan value = plan(desc);
    value.model.tag = std::move(tagList);
    return plans.insertPlan(value);
  };
  const UuidBytes livePlan = insertTagged("live", {"plan tag", "shared"});
  const UuidBytes deletedPlan = insertTagged("deleted", {"deleted plan tag"});
  // Only the plan is deleted. Its potential task of the day stays, and the plan's tag is still
  // expected below.
  plans.softDeletePlan(deletedPlan);
  const UuidBytes otherDayPlan = insertTagged("other day", {"other day plan tag"});

  insert({"today", day, TaskDatabase::at(9), {"shared", "b"}});
  insert({"today too", day, std::nullopt, {"a"}});
  tasks.softDeleteTask(insert({"deleted", day, TaskDatabase::at(9), {"deleted task tag"}}));
  insert({"tomorrow", day.plusDays(1), TaskDatabase::at(9), {"tomorrow tag"}});
  // Shares the tag "a" with a task of the day, so that tag has to turn up in both the dated and
  // the undated result.
  insert({"undated", std::nullopt, std::nullopt, {"undated tag", "a"}});

  // Two potential tasks of the same plan fall on the day, yet the plan's tags are listed once. The
  // last one lies two days later and must add nothing.
  pTasks.insertPotentialTasks({TaskDatabase::pTask(livePlan, "p", day),
                               TaskDatabase::pTask(livePlan, "p again", day),
                               TaskDatabase::pTask(deletedPlan, "of a deleted plan", day),
                               TaskDatabase::pTask(otherDayPlan, "elsewhere", day.plusDays(2))});
  const UuidBytes softDeleted =
      pTasks.insertPotentialTasks({TaskDatabase::pTask(insertTagged("x", {"x tag"}), "x", day)})
          .front();
  pTasks.softDeletePotentialTask(softDeleted);

  // A soft-deleted task drops out with its tag, but a soft-deleted potential task does not: "x
  // tag" is still listed. "shared" comes from both a task and a plan and appears once.
  EXPECT_THAT(tagsOfDate(db, day, std::nullopt),
              ElementsAre("a", "b", "deleted plan tag", "plan tag", "shared", "x tag"));
  // Without a date: the undated tasks only, no potential task is read.
  EXPECT_THAT(tagsOfDate(db, std::nullopt, std::nullopt), ElementsAre("a", "undated tag"));
  EXPECT_THAT(tagsOfDate(db, day.plusDays(5), std::nullopt), IsEmpty());
}

TEST_F(SearchFixture, TagsOfADateBoundTheDayInTheGivenZone) {
  // 09:30 on 10 March in Shanghai is 21:30 on 9 March in New York.
  insert({"morning",
          day,
          TaskDatabase::at(9, 30),
          {"morning"},
          {},
          {},
          {},
          0,
          std::string("Asia/Shanghai")});
  // Without a zone the day is bounded in local time.
  EXPECT_THAT(tagsOfDate(db, day, std::nullopt), ElementsAre("morning"));
  EXPECT_THAT(tagsOfDate(db, day, std::string("America/New_York")), IsEmpty());
  // 09:30 in Shanghai is 01:30 UTC on 10 March. With New York at UTC-4, its 9 March runs from
  // 04:00 UTC that day to 04:00 UTC on the 10th and so contains the task. The argument thus counts
  // as a calendar date in the given zone, not as an instant.
  EXPECT_THAT(tagsOfDate(db, day.plusDays(-1), std::string("America/New_York")),
              ElementsAre("morning"));
  // An unknown zone is reported as an error instead of falling back to local time.
  EXPECT_THROW(tagsOfDate(db, day, std::string("Mars/Olympus")), model::UnknownZoneError);
}

}  // namespace
}  // namespace qm::data
