/*
 * Checks how a day's tasks are prepared for display: whether a date lies before today, how long an
 * item takes, which start times follow from the items before it, how the at key in a text is
 * filled in, and how sub-items join the text of their parent. The helpers build complete
 * TaskWrapper values from a few fields, and starts reduces a result list to short strings, so a
 * table row reads as input and expected output. Real tasks lie on 14 December 2026 and potential
 * ones on the day after, so no result depends on the current time. Each table case puts its
 * description into the failure message.
 */
#include "engine/daylist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/datefunctions.h"
#include "tests/support/uuids.h"

namespace qm::engine {
namespace {

using namespace qm::model;
using std::chrono::minutes;

using test::uuidNo;

// The defaults let a case name just the fields that matter to it. C++ requires designated
// initializers in declaration order, so moving a field here breaks the calls that name it out of
// turn.
struct Item {
  std::uint8_t id;
  std::optional<int> startHour{};
  std::optional<int> startMinute{};
  std::optional<Duration> timeTaken{};
  // Goes through the same uuidNo as id, so .parent = 1 links to the item built with .id = 1.
  std::optional<std::uint8_t> parent{};
  bool banner = false;
  std::string content = "";
};

TaskWrapper taskItem(const Item& item, TaskWrapper::Subs subs = std::nullopt) {
  Task task;
  task.uuid = uuidNo(item.id);
  task.content = item.content.empty() ? "task " + std::to_string(item.id) : item.content;
  task.date = DateTime::local(2026, 12, 14);
  // A startMinute without a startHour has no effect, and an hour alone means the full hour.
  if (item.startHour) {
    task.startTime = DateTime::local(2026, 12, 14, *item.startHour, item.startMinute.value_or(0));
  }
  if (item.parent) {
    task.link.parentId = uuidNo(*item.parent);
  }
  // An item with neither a duration nor the banner flag keeps its style unset, so plain items also
  // cover the path without any style.
  if (item.timeTaken || item.banner) {
    task.style = StyleModel{.timeTaken = item.timeTaken,
                            .showInBanner = item.banner ? std::optional<bool>(true) : std::nullopt};
  }
  // The number is derived from the id, so id 2 gives 200 and items with different ids get
  // different numbers.
  return TaskWrapper::task(item.id * 100, task, std::move(subs));
}

// A potential task whose plan carries the style, as the day lists read it.
TaskWrapper pTaskItem(std::uint8_t id, std::optional<Duration> timeTaken, std::string content,
                      std::optional<int> startHour = std::nullopt) {
  // The content is copied into the plan here, before the move into pTask further down leaves the
  // parameter unusable.
  PlanModel model = PlanModel::create(Json(content));
  model.style = StyleModel{.timeTaken = timeTaken};
  PTask pTask;
  pTask.uuid = uuidNo(id);
  // The same number goes to Plan::create below, so the potential task points at the plan it is
  // wrapped with.
  pTask.planPk = uuidNo(200);
  pTask.content = std::move(content);
  pTask.whichDay = DateTime::local(2026, 12, 15);
  if (startHour) {
    pTask.startTime = DateTime::local(2026, 12, 15, *startHour);
  }
  return TaskWrapper::pTask(id * 100, pTask, Plan::create(model, uuidNo(200)));
}

// An item without a start becomes "-" instead of being dropped, so the output keeps one entry per
// item and positions can be compared.
std::vector<std::string> starts(const std::vector<TaskWrapper>& items) {
  std::vector<std::string> out;
  for (const TaskWrapper& item : items) {
    out.push_back(item.startTime() ? formatHm(*item.startTime()) : "-");
  }
  return out;
}

TEST(IsBeforeDay, ComparesTheDayFieldsOnly) {
  const DateTime now = DateTime::local(2026, 12, 14, 9);
  // Just over nine hours lie between the two times, yet the calendar day differs. Two lines down,
  // midnight of the 14th is nine hours before now and still does not count as an earlier day.
  EXPECT_TRUE(isBeforeDay(DateTime::local(2026, 12, 13, 23, 59), now));
  // Day 31 is larger than day 14, so the year has to be compared before the day of the month. The
  // check with 1 January 2027 is the reverse case.
  EXPECT_TRUE(isBeforeDay(DateTime::local(2025, 12, 31), now));
  EXPECT_FALSE(isBeforeDay(DateTime::local(2026, 12, 14, 0), now));
  EXPECT_FALSE(isBeforeDay(DateTime::local(2026, 12, 15), now));
  EXPECT_FALSE(isBeforeDay(DateTime::local(2027, 1, 1), now));
}

TEST(EffectiveDuration, OwnTimeFirstThenThePositiveTimesOfTheSubItems) {
  const TaskWrapper sub20 = taskItem({.id = 2, .timeTaken = minutes(20), .parent = 1});
  const TaskWrapper sub0 = taskItem({.id = 3, .timeTaken = minutes(0), .parent = 1});
  const TaskWrapper subNone = taskItem({.id = 4, .parent = 1});
  const TaskWrapper subNegative = taskItem({.id = 5, .timeTaken = minutes(-5), .parent = 1});
  struct Case {
    const char* what;
    TaskWrapper item;
    std::optional<Duration> expected;
  };
  // The own time replaces the sub-items' times: 30 with a sub-item of 20 stays 30, not 50. An own
  // time of 0 counts as missing. A sub-item of -5 is skipped, so 20 and -5 give 20, not 15. When
  // no positive time is found the result is nullopt, not a duration of zero.
  const Case cases[] = {
      {"own time counts alone", taskItem({.id = 1, .timeTaken = minutes(30)}, std::vector{sub20}),
       minutes(30)},
      {"no own time, sub-items of 20 and 0 minutes", taskItem({.id = 1}, std::vector{sub20, sub0}),
       minutes(20)},
      {"zero own time falls back to the sub-items",
       taskItem({.id = 1, .timeTaken = minutes(0)}, std::vector{sub20, subNegative}), minutes(20)},
      {"only 0-minute and untimed sub-items", taskItem({.id = 1}, std::vector{sub0, subNone}),
       std::nullopt},
      {"an empty sub-item list", taskItem({.id = 1}, std::vector<TaskWrapper>{}), std::nullopt},
      {"no time and no sub-items", taskItem({.id = 1}), std::nullopt},
      {"a potential task takes its plan's time", pTaskItem(7, minutes(15), "p"), minutes(15)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(effectiveDuration(c.item), c.expected) << c.what;
  }
}

TEST(EffectiveDuration, ASumBeyondTheRangeStaysAtTheLargestDuration) {
  // Each sub-item is 10 ticks below the maximum, so either fits alone but their sum does not fit
  // in Duration::rep. The sum has to be limited before the addition can overflow.
  const Duration huge(std::numeric_limits<Duration::rep>::max() - 10);
  const TaskWrapper parent =
      taskItem({.id = 1}, std::vector{taskItem({.id = 2, .timeTaken = huge, .parent = 1}),
                                      taskItem({.id = 3, .timeTaken = huge, .parent = 1})});
  EXPECT_EQ(effectiveDuration(parent), Duration::max());
}

TEST(ChainStartTimes, UntimedItemsStartWhenTheItemBeforeThemEnds) {
  struct Case {
    const char* what;
    std::vector<TaskWrapper> items;
    std::vector<std::string> expected;
  };
  // A clock runs through the list. A timed item sets it to its own start plus its duration, and an
  // untimed item takes the clock as its start and then moves it on: 09:00 plus 30 minutes gives B
  // 09:30, and 15 more give C 09:45. A missing duration acts differently on the two: after a timed
  // item the clock stays at that start, while an untimed item still receives a start but stops the
  // clock for those after it.
  const Case cases[] = {
      {"A 09:00/30 min, B 15 min, C 10 min",
       {taskItem({.id = 1, .startHour = 9, .timeTaken = minutes(30)}),
        taskItem({.id = 2, .timeTaken = minutes(15)}),
        taskItem({.id = 3, .timeTaken = minutes(10)})},
       {"09:00", "09:30", "09:45"}},
      {"B without duration stops the clock",
       {taskItem({.id = 1, .startHour = 9, .timeTaken = minutes(30)}), taskItem({.id = 2}),
        taskItem({.id = 3, .timeTaken = minutes(10)})},
       {"09:00", "09:30", "-"}},
      {"a timed item without duration sets the clock to its start",
       {taskItem({.id = 1, .startHour = 9}), taskItem({.id = 2, .timeTaken = minutes(5)}),
        taskItem({.id = 3})},
       {"09:00", "09:00", "09:05"}},
      {"untimed items before any timed one stay untimed",
       {taskItem({.id = 1, .timeTaken = minutes(30)}), taskItem({.id = 2, .startHour = 10})},
       {"-", "10:00"}},
      {"a later timed item restarts the clock",
       {taskItem({.id = 1, .startHour = 9}), taskItem({.id = 2}),
        taskItem({.id = 3, .startHour = 11, .timeTaken = minutes(20)}), taskItem({.id = 4})},
       {"09:00", "09:00", "11:00", "11:20"}},
      {"sub-items and banner items neither take a start nor move the clock",
       {taskItem({.id = 1, .startHour = 9, .timeTaken = minutes(30)}),
        taskItem({.id = 5, .timeTaken = minutes(40), .parent = 1}),
        taskItem({.id = 6, .timeTaken = minutes(50), .banner = true}),
        taskItem({.id = 2, .timeTaken = minutes(15)}), taskItem({.id = 3})},
       {"09:00", "-", "-", "09:30", "09:45"}},
      {"a parent without own time moves the clock by its sub-items",
       {taskItem({.id = 1, .startHour = 9},
                 std::vector{taskItem({.id = 5, .timeTaken = minutes(20), .parent = 1})}),
        taskItem({.id = 5, .timeTaken = minutes(20), .parent = 1}), taskItem({.id = 2})},
       {"09:00", "-", "09:20"}},
      {"potential tasks take part like real ones",
       {pTaskItem(1, minutes(45), "p1", 8), pTaskItem(2, std::nullopt, "p2")},
       {"08:00", "08:45"}},
      {"an empty list", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starts(chainStartTimes(c.items)), c.expected) << c.what;
  }
}

TEST(ChainStartTimes, OnlyTheStartTimeOfAChainedItemChanges) {
  const TaskWrapper a = taskItem({.id = 1, .startHour = 9, .timeTaken = minutes(30)});
  const TaskWrapper b = taskItem({.id = 2, .timeTaken = minutes(15)});
  const std::vector<TaskWrapper> out = chainStartTimes({a, b});
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[0], a);
  // Both handlers must return the same type, so the one for potential tasks gives an empty Task.
  // Since b is a real task, the second handler runs and yields its copy.
  Task expected = b.when([](auto, const PTask&, const Plan&, const auto&) { return Task{}; },
                         [](auto, const Task& task, const auto&) { return task; });
  expected.startTime = DateTime::local(2026, 12, 14, 9, 30);
  // Rebuilding b with the same number and just a new start lets one comparison show that chaining
  // left its other compared fields alone.
  EXPECT_EQ(out[1], TaskWrapper::task(b.seq(), expected));
}

TEST(ChainStartTimes, AClockBeyondTheRangeOfDateTimesStopsInsteadOfFailing) {
  // Adding Duration::max() to 09:00 has no valid result, so the clock is given up. The first item
  // keeps its own start and the second gets none.
  const std::vector<TaskWrapper> out = chainStartTimes(
      {taskItem({.id = 1, .startHour = 9, .timeTaken = Duration::max()}), taskItem({.id = 2})});
  EXPECT_EQ(starts(out), (std::vector<std::string>{"09:00", "-"}));
}

TEST(RenderTaskTexts, TheAtKeyShowsTheStartTime) {
  struct Case {
    const char* what;
    TaskWrapper item;
    std::string expected;
  };
  // The key is accepted with or without spaces inside the braces, and the time is written with
  // two-digit hours and minutes. A key that cannot be filled stays in the text with its braces,
  // even when another key beside it is replaced.
  const Case cases[] = {
      {"a task starting at 08:05",
       taskItem({.id = 1, .startHour = 8, .startMinute = 5, .content = "Run at {{ at }}"}),
       "Run at 08:05"},
      {"no start time: shown as typed", taskItem({.id = 1, .content = "Run at {{ at }}"}),
       "Run at {{ at }}"},
      {"no closing braces", taskItem({.id = 1, .startHour = 8, .content = "Run {{ at"}),
       "Run {{ at"},
      {"unknown keys stay", taskItem({.id = 1, .startHour = 8, .content = "{{at}} {{who}}"}),
       "08:00 {{who}}"},
      {"a potential task", pTaskItem(3, std::nullopt, "Plan {{at}}", 7), "Plan 07:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderTaskText(c.item).content(), c.expected) << c.what;
  }
}

TEST(RenderTaskTexts, SubItemsAreRenderedAndAnUntouchedItemIsReturnedAsItIs) {
  const TaskWrapper sub =
      taskItem({.id = 2, .startHour = 10, .startMinute = 15, .parent = 1, .content = "sub {{at}}"});
  // The parent has no start, so its own key stays. The sub-item must be rendered all the same,
  // with its own 10:15, so an unfilled parent may not end the work early.
  const TaskWrapper parent = taskItem({.id = 1, .content = "parent {{at}}"}, std::vector{sub});
  const TaskWrapper rendered = renderTaskText(parent);
  EXPECT_EQ(rendered.content(), "parent {{at}}");
  // Stops the test before the next line reads through an empty optional.
  ASSERT_TRUE(rendered.subs());
  EXPECT_EQ(rendered.subs()->at(0).content(), "sub 10:15");
  const TaskWrapper plain = taskItem({.id = 3, .startHour = 9, .content = "plain"});
  EXPECT_EQ(renderTaskTexts({plain}), std::vector{plain});
}

TEST(DisplayText, JoinsTheSubItemsAfterTheContent) {
  const TaskWrapper milk = taskItem({.id = 2, .parent = 1, .content = "Milk"});
  const TaskWrapper bread = taskItem({.id = 3, .parent = 1, .content = "bread"});
  EXPECT_EQ(displayText(taskItem({.id = 1, .content = "Shopping"})), "Shopping");
  EXPECT_EQ(displayText(taskItem({.id = 1, .content = "Shopping"}, std::vector{milk, bread})),
            "Shopping: Milk, bread");
  // displayText receives no language argument. Chinese contents are expected with the full-width
  // colon and comma, without the spaces used between English parts.
  EXPECT_EQ(displayText(taskItem({.id = 1, .content = "早餐"},
                                 std::vector{taskItem({.id = 2, .parent = 1, .content = "面包"}),
                                             taskItem({.id = 3, .parent = 1, .content = "牛奶"})})),
            "早餐：面包，牛奶");
  // An empty list behaves like no list, so no colon is left hanging after the content.
  EXPECT_EQ(displayText(taskItem({.id = 1, .content = "Alone"}, std::vector<TaskWrapper>{})),
            "Alone");
}

}  // namespace
}  // namespace qm::engine
