/*
 * Tests how a day's task list is put together, both as a stream through watch and once through
 * load. The kind of day decides the path: undated and past days list real tasks, a future day
 * merges in potential ones, and today is generated before its first list. The fixture's database,
 * settings and generator are shared by the sources made in a test, so writes and generated days
 * carry over from one source to the next. After a write, settle has to run before the recorder is
 * read again. The last test covers the merged day queries that work without a source.
 */
#include "engine/tasklistsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "data/independenttasksdao.h"
#include "tests/support/engine/daylistfixture.h"

namespace qm::engine {
namespace {

using namespace qm::model;
using std::chrono::minutes;

class TaskListSourceTest : public test::DayListFixture {
 protected:
  // Builds a new source on each call; what must be remembered between calls, such as the generated
  // days, lives in the fixture's generator.
  TaskListSource source() { return TaskListSource(db, settings, generator, scheduler); }

  // One week of rows: tasks without a date, today (the 14th), yesterday and the 16th, each day
  // with a potential task of a plan that takes no part in generation, and one daily plan.
  void addWeek() {
    const UuidBytes preview = addPlan("Preview plan");
    addPlan("Stretch", R"({"pattern":"DateRP","every":"day"})");

    // A start at 08:00 with 30 minutes would chain the next task to 08:30; "Inbox later" has no
    // start of its own and shows that undated tasks are not chained.
    const UuidBytes inbox = addTask("Inbox first", std::nullopt, 100, clockAt(8), minutes(30));
    addTask("Inbox sub", std::nullopt, 150, std::nullopt, std::nullopt, inbox);
    addTask("Inbox later", std::nullopt, 200);

    addTask("Morning run", 14, 100, clockAt(7));
    addPTask(preview, "Today preview", 14, 50);

    addTask("Yesterday done", 13, 100);
    addPTask(preview, "Old preview", 13, 50);

    // Ends at 09:30, which becomes the start of the potential task behind it and is rendered into
    // that task's text. They share key 300, so the real task has to sort first for this to work.
    addTask("Dentist", 16, 300, clockAt(9), minutes(30));
    addPTask(preview, "Preview early", 16, 200);
    addPTask(preview, "Same key at {{ at }}", 16, 300);
    addPTask(preview, "Preview late", 16, 400);
  }
};

TEST_F(TaskListSourceTest, EachKindOfDayListsItsOwnItemsInOrder) {
  addWeek();
  struct Case {
    const char* what;
    std::optional<int> day;
    std::vector<std::string> expected;
    std::vector<std::string> startTimes;
  };
  const Case cases[] = {
      {"no date: the undated tasks, children nested, no chained starts",
       std::nullopt,
       {"Inbox first", "Inbox later"},
       {"08:00", "-"}},
      {"a past day: its real tasks only", 13, {"Yesterday done"}, {"-"}},
      {"a future day: real and potential tasks by order key, real first on equal keys",
       16,
       {"Preview early", "Dentist", "Same key at 09:30", "Preview late"},
       {"-", "09:00", "09:30", "-"}},
  };
  for (const Case& c : cases) {
    const auto recorder =
        record(source().watch(c.day ? std::optional<DateTime>(day(*c.day)) : std::nullopt));
    // The recorder already holds one list here, with no call to settle: the first list arrives
    // without a write.
    ASSERT_EQ(recorder->values.size(), 1U) << c.what;
    const auto& items = recorder->values.back();
    EXPECT_EQ(contents(items), c.expected) << c.what;
    std::vector<std::string> starts;
    for (const TaskWrapper& item : items) {
      starts.push_back(item.startTime() ? formatHm(*item.startTime()) : "-");
    }
    EXPECT_EQ(starts, c.startTimes) << c.what;
    EXPECT_TRUE(recorder->errors.empty()) << c.what;
  }
  const auto undated = record(source().watch(std::nullopt));
  ASSERT_TRUE(undated->values.back().front().subs());
  EXPECT_EQ(contents(*undated->values.back().front().subs()),
            std::vector<std::string>{"Inbox sub"});

  // Neither the past nor the future day was generated on the way.
  EXPECT_FALSE(generator->isDayGenerated(day(13)));
  EXPECT_FALSE(generator->isDayGenerated(day(16)));
  // Today is checked as well: looking at other days must not set off its generation.
  EXPECT_FALSE(generator->isDayGenerated(day(14)));
}

TEST_F(TaskListSourceTest, TodayIsGeneratedOnceBeforeItsRealTasksAreListed) {
  addWeek();
  const auto today = record(source().watch(day(14)));
  ASSERT_EQ(today->values.size(), 1U);
  std::vector<std::string> shown = contents(today->values.back());
  // Sorted because this test is about which tasks are present, not about their order.
  std::sort(shown.begin(), shown.end());
  // The generated task is there from the first list on; no potential task is shown.
  EXPECT_EQ(shown, (std::vector<std::string>{"Morning run", "Stretch"}));
  EXPECT_TRUE(generator->isDayGenerated(day(14)));

  // A write re-emits the list without another generation; a second list generates nothing more.
  addTask("Added later", 14, 500);
  settle();
  // One list from before the write and one after it.
  ASSERT_EQ(today->values.size(), 2U);
  const auto again = record(source().watch(day(14)));
  for (const auto& items : {today->values.back(), again->values.back()}) {
    const std::vector<std::string> shownNow = contents(items);
    // A second generation would show up as a second "Stretch"; the three items are that one,
    // "Morning run" and "Added later".
    EXPECT_EQ(std::count(shownNow.begin(), shownNow.end(), "Stretch"), 1);
    EXPECT_EQ(items.size(), 3U);
  }
  // Generation has run by now without a single request, in contrast to the next test, where a
  // server is set.
  EXPECT_EQ(network->sent, 0);
}

TEST_F(TaskListSourceTest, AFailedGenerationEndsTodaysListWithItsErrorBeforeAnyList) {
  // With a server URL set, generation goes over the network; the request fails, and the failure
  // reaches the stream as an error.
  settings.serverUrl = "http://127.0.0.1:1";
  addPlan("Stretch", R"({"pattern":"DateRP","every":"day"})");
  addTask("Morning run", 14, 100);
  const auto today = record(source().watch(day(14)));
  EXPECT_TRUE(today->values.empty());
  ASSERT_EQ(today->errors.size(), 1U);
  // A search that starts at position 0 and must match there, so this tests the prefix and leaves
  // the rest of the message open.
  EXPECT_EQ(today->errors[0].rfind("ApiFailure: ", 0), 0U) << today->errors[0];
  EXPECT_EQ(network->sent, 1);
  // Later writes do not bring a list: the stream followed nothing after the failure.
  addTask("Another", 14, 200);
  settle();
  EXPECT_TRUE(today->values.empty());
}

TEST_F(TaskListSourceTest, TheFiltersIncludeDeletedGoesToTheQueryAndTheRestFiltersTheShapedList) {
  const UuidBytes gone = addTask("Buy bread", 13, 100);
  addTask("Call mum", 13, 200);
  addTask("Buy milk", 13, 300);
  // A soft delete keeps the row, so a query that includes deleted tasks can still find it.
  data::IndependentTasksDao(db).softDeleteTask(gone);
  struct Case {
    const char* what;
    SearchModel filter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the default filter", SearchModel{}, {"Call mum", "Buy milk"}},
      {"a keyword", SearchModel{.keyword = "buy"}, {"Buy milk"}},
      {"deleted ones too",
       SearchModel{.keyword = "buy", .includeDeleted = true},
       {"Buy bread", "Buy milk"}},
  };
  for (const Case& c : cases) {
    const auto past = record(source().watch(day(13), c.filter));
    ASSERT_FALSE(past->values.empty()) << c.what;
    EXPECT_EQ(contents(past->values.back()), c.expected) << c.what;
  }
}

TEST_F(TaskListSourceTest, LoadGivesTheSameListsOnceAndGeneratesToday) {
  addWeek();
  EXPECT_EQ(
      contents(await(source().load(day(16)))),
      (std::vector<std::string>{"Preview early", "Dentist", "Same key at 09:30", "Preview late"}));
  EXPECT_EQ(contents(await(source().load(day(13)))), std::vector<std::string>{"Yesterday done"});
  // Has to come before today is loaded: the two loads above leave today ungenerated, and the next
  // one generates it.
  EXPECT_FALSE(generator->isDayGenerated(day(14)));
  std::vector<std::string> today = contents(await(source().load(day(14))));
  std::sort(today.begin(), today.end());
  EXPECT_EQ(today, (std::vector<std::string>{"Morning run", "Stretch"}));
  EXPECT_TRUE(generator->isDayGenerated(day(14)));
}

TEST_F(TaskListSourceTest, MergedDayItemsKeepRealTasksFirstOnEqualKeysAndFollowBothQueries) {
  const UuidBytes plan = addPlan("Preview plan");
  const UuidBytes parent = addTask("Real 300", 16, 300);
  addTask("Real child", 16, 350, std::nullopt, std::nullopt, parent);
  addPTask(plan, "Potential 300", 16, 300);
  addPTask(plan, "Potential 100", 16, 100);

  // The keys are 100, 300, 300 and 350; on the tie the real task goes first, and the child stands
  // as a row of its own.
  const std::vector<std::string> all{"Potential 100", "Real 300", "Potential 300", "Real child"};
  EXPECT_EQ(contents(loadDayItems(db, day(16), settings.timezone)), all);
  // With both flags off the child row is left out while its parent stays.
  EXPECT_EQ(contents(loadDayItems(db, day(16), settings.timezone, false, false)),
            (std::vector<std::string>{"Potential 100", "Real 300", "Potential 300"}));
  // Without a date the merged list is empty, so undated tasks have to be read another way.
  EXPECT_EQ(contents(loadDayItems(db, std::nullopt, settings.timezone)),
            std::vector<std::string>{});

  const auto merged = record(watchTasksAndPTasksOfDate(db, day(16), settings.timezone, false));
  ASSERT_EQ(merged->values.size(), 1U);
  EXPECT_EQ(contents(merged->values.back()), all);
  addPTask(plan, "Potential 500", 16, 500);
  // Lets both queries deliver their answers; the one list recorded so far becomes three.
  settle();
  // The insert writes an order row as well, so both queries answer again, each once.
  ASSERT_EQ(merged->values.size(), 3U);
  EXPECT_EQ(contents(merged->values.back()).back(), "Potential 500");
}

}  // namespace
}  // namespace qm::engine
