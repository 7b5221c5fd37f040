/*
 * Checks how a text turns into stored tasks: lines of plain text, a JSON string, one JSON object
 * or a JSON list go in, and either rows come out or a message does and nothing is stored. Most
 * tests send a text through the fixture's import() and read the rows back, sorted by key, with
 * storedOn(), so that dates, contents and keys can be compared in one order. The recording
 * reminder service stands beside the database and shows which rows asked for a reminder. The last
 * two tests go through the page's callback instead, whose answer arrives only once settle() has
 * run the pending work.
 */
#include "exchange/taskimport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/remindersink.h"
#include "engine/taskdrafts.h"
#include "exchange/importedtext.h"
#include "model/daybounds.h"
#include "model/task.h"
#include "services/applocalizations.h"
#include "tests/support/engine/daylistfixture.h"

namespace qm::exchange {
namespace {

using model::DateTime;
using model::Json;
using model::Task;
using model::TaskWrapper;
using model::UuidBytes;

// Near this value, 2^32 = 4294967296, new keys no longer grow by the full step but close in on it
// by halves. The 64-bit type comes before the shift because shifting a 32-bit int by 32 is
// undefined.
constexpr std::int64_t kTop = std::int64_t{1} << 32;

// The tests compare messages word for word, so the language is fixed here; the few Chinese cases
// look up their own texts.
const services::AppLocalizations& english() {
  return services::lookupAppLocalizations("en");
}

// Hands out ids 1, 2, 3 ... and remembers what it was asked to schedule.
class RecordingReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const Task& task) override {
    asked.push_back(task);
    // The id is the length after the push, so the first task gets 1, which the reminder test
    // expects to find in the stored row.
    return static_cast<std::int64_t>(asked.size());
  }
  // A cancel leaves the record alone, so asked holds all tasks a reminder was requested for, in
  // order.
  void cancelReminder(std::int64_t) override {}
  std::vector<Task> asked;
};

// The day page shows Tuesday 15 December 2026 in Shanghai; now is the 14th, 09:00 there.
class TaskImportTest : public test::DayListFixture {
 protected:
  const std::optional<std::string> zone = std::string("Asia/Shanghai");
  const DateTime selected = day(15);
  RecordingReminders reminders;

  // Returns nullopt when the tasks were stored, else the message of the refusal. The target is the
  // selected day; tests that need another day or language call importTasksFromText themselves.
  std::optional<std::string> import(const std::string& text) {
    return importTasksFromText(db, english(), &reminders, text, selected, zone);
  }

  std::int64_t count(const std::string& table) {
    // The table name is one of the tests' own constants; names cannot be bound.
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM " + table).value_or(-1);
  }

  // The tasks of a date (or without one) by key, sub-tasks too.
  std::vector<TaskWrapper> storedOn(const std::optional<DateTime>& date) {
    std::vector<TaskWrapper> items = data::GlobalOrdersDao(db).loadTasksOfDate(date, zone);
    // The tests rely on this order: contents are compared in key order, and equal keys have to be
    // neighbours for adjacent_find to see them.
    std::sort(items.begin(), items.end(),
              [](const TaskWrapper& a, const TaskWrapper& b) { return a.seq() < b.seq(); });
    return items;
  }
  static std::vector<std::int64_t> keys(const std::vector<TaskWrapper>& items) {
    std::vector<std::int64_t> out;
    for (const TaskWrapper& item : items) {
      out.push_back(item.seq());
    }
    return out;
  }

  // A task object as the program writes it, with no "date" key unless one is set afterwards.
  static Json taskJson(const std::string& content) {
    Json object = engine::createTask(std::nullopt, {.content = content}).toJson();
    // A missing date and a null date mean different things to the import: without the key the task
    // goes to the selected day, with null it goes to the undated list.
    object.erase("date");
    return object;
  }

  // Writes the row directly through the DAO with the given key, without the import, so a test can
  // fix the key that the import has to continue from.
  UuidBytes storeDone(const std::string& content, int d, std::int64_t seq) {
    Task task = engine::createTask(DateTime::local(2026, 12, d), {.content = content, .seq = seq});
    task.done = true;
    return data::IndependentTasksDao(db).insertTask(task);
  }
};

// Gives the task parser's own words for a bad object, so the expected messages follow the parser
// instead of copying its text. If the object parses after all, the placeholder ends up in the
// expected message and the comparison shows it.
std::string failureOf(const Json& object) {
  try {
    Task::fromJson(object);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

TEST_F(TaskImportTest, RefusedInputsGiveTheirMessageAndStoreNothing) {
  Json missingContent = taskJson("second");
  missingContent.erase("content");
  // The first task is good on purpose: the list must be refused whole, so this one may not be
  // stored either.
  const Json pair = Json::array({taskJson("first"), missingContent});
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"white space only", " \n\t\r\n ", "Empty input"},
      {"a number", "42", "Invalid format: expected string, map, or list"},
      {"a boolean", "true", "Invalid format: expected string, map, or list"},
      {"JSON null", "null", "Invalid format: expected string, map, or list"},
      {"a list holding a number", "[1]", "Task 1: Not a valid object"},
      {"a list whose second task lacks its content", pair.dump(),
       "Task 2: " + failureOf(missingContent)},
      {"every bad element is named", "[1, {}, \"x\"]",
       "Task 1: Not a valid object; Task 2: " + failureOf(Json::object()) +
           "; Task 3: Not a valid object"},
      {"an object that is not a task", R"({"content": 5})",
       "Invalid task format: " + failureOf(Json::parse(R"({"content": 5})"))},
      {"bytes that are not UTF-8", "Buy \xff milk", "The text is not valid UTF-8"},
      {"a truncated UTF-8 character", "Tea \xe4\xb8", "The text is not valid UTF-8"},
      {"lists nested deeper than the readers allow", std::string(65, '[') + std::string(65, ']'),
       "The JSON nests deeper than 64 levels"},
      {"an integer beyond 64 bits", R"([{"seq": 18446744073709551616}])",
       "Invalid format: integer beyond 64 bits: 18446744073709551616"},
      {"a negative integer beyond 64 bits", R"({"seq": -9223372036854775809})",
       "Invalid format: integer beyond 64 bits: -9223372036854775809"},
      {"more than 64 MiB", std::string(kMaxImportTextBytes + 1, 'a'),
       "The text is larger than 64 MiB"},
      {"a line longer than 100,000 characters", "short\n\n" + std::string(100'001, 'a') + "\nafter",
       "Line 3: \"content\" is longer than 100,000 characters"},
      {"an object whose content is too long", taskJson(std::string(100'001, 'a')).dump(),
       "\"content\" is longer than 100,000 characters"},
      {"a list whose second task has a tag too long",
       Json::array({taskJson("first"),
                    [] {
                      Json object = taskJson("second");
                      // The first tag is within the bound, so the case passes only if the tags
                      // after it are measured too.
                      object["tag"] = Json::array({"ok", std::string(100'001, 't')});
                      return object;
                    }()})
           .dump(),
       "Task 2: \"tag\" is longer than 100,000 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(import(c.text), std::optional<std::string>(c.message));
    // Counted after each case, so a row left behind is reported under the text that caused it.
    // Both tables are looked at because a task and its place in a list are separate rows.
    EXPECT_EQ(count("independent_tasks"), 0);
    EXPECT_EQ(count("global_orders"), 0);
  }
  EXPECT_TRUE(reminders.asked.empty());
}

TEST_F(TaskImportTest, ALongListOfBadElementsNamesTheFirstFiveAndCountsTheRest) {
  // The message is laid out in a word-wrapped label: one entry per element would freeze it.
  std::string zeros = "[0";
  // The text starts with one zero and this adds 9,999, which makes 10,000 elements: exactly the
  // bound, so the list is not refused for its length. Five are named and 9,995 are counted.
  for (std::size_t i = 1; i < model::kMaxTasksPerImport; ++i) {
    zeros += ",0";
  }
  zeros += "]";
  const std::string named =
      "Task 1: Not a valid object; Task 2: Not a valid object; Task 3: Not a valid object; "
      "Task 4: Not a valid object; Task 5: Not a valid object";
  EXPECT_EQ(import(zeros), named + "; and 9995 more failed");
  // Seven elements fail, five are named and two are left for the tail. The object fails for
  // another reason than the zeros but is counted with them. The named entries keep their English
  // words; the tail is in Chinese.
  EXPECT_EQ(importTasksFromText(db, services::lookupAppLocalizations("zh"), &reminders,
                                "[0,0,0,0,0,0,{\"content\": 5}]", selected, zone),
            named + "；另有 2 项失败");
  EXPECT_EQ(import("[0,0,0,0,0]"), named) << "five failures are all named";
  EXPECT_EQ(count("independent_tasks"), 0);
}

// The import is one of the doors of a list: one that would take a day past its bound is refused
// whole with the list's counts, and stores nothing.
TEST_F(TaskImportTest, AnImportThatWouldCrowdADayIsRefusedWithItsCountsAndStoresNothing) {
  constexpr std::size_t most = model::kMaxTasksPerDay;
  const auto lines = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
      text += "Task " + std::to_string(i) + "\n";
    }
    return text;
  };
  // Builds the text of a JSON list; without a date the key stays off, so the tasks fall on the
  // selected day.
  const auto list = [](std::size_t n, const std::optional<std::string>& date) {
    Json items = Json::array();
    for (std::size_t i = 0; i < n; ++i) {
      Json object = taskJson("Listed " + std::to_string(i));
      if (date) {
        object["date"] = *date;
      }
      items.push_back(object);
    }
    return items.dump();
  };
  EXPECT_EQ(import(lines(most + 1)),
            "2026-12-15 is empty, but a day takes at most 2,000 tasks: 2,001 cannot go there at "
            "once.");
  EXPECT_EQ(count("independent_tasks"), 0);

  // What is stored counts: 1,990 tasks there take 10 more, not 11.
  std::vector<Task> stored;
  for (std::size_t i = 0; i < most - 10; ++i) {
    // The stored tasks may all share key 0, since only their number matters here.
    stored.push_back(engine::createTask(selected, {.content = "Stored", .seq = 0}));
  }
  data::IndependentTasksDao(db).insertTasks(stored);
  const std::int64_t before = count("independent_tasks");
  // 1,990 stored and 11 new would make 2,001, one past the bound.
  EXPECT_EQ(importTasksFromText(db, services::lookupAppLocalizations("zh"), &reminders, lines(11),
                                selected, zone),
            "2026-12-15 已有 1,990 条任务，一天最多 2,000 条：无法再放入 11 "
            "条。请先删除或移走其中一些任务，或换一天。");
  // The line break after the closing bracket must not turn the list into plain lines. This import
  // brings the day to 1,991, which is why 10 more are refused next and 9 fit.
  EXPECT_EQ(import(list(1, std::nullopt) + "\n"),
            std::nullopt);  // one object of the list: 1,991
  EXPECT_EQ(import(lines(10)),
            "2026-12-15 holds 1,991 tasks and a day takes at most 2,000: 10 more cannot go there. "
            "Delete or move some of its tasks first, or choose another day.");
  EXPECT_EQ(count("independent_tasks"), before + 1);
  EXPECT_EQ(import(lines(9)), std::nullopt) << "exactly the bound";
  // One task from the list and nine from the lines: the refused imports in between added nothing.
  EXPECT_EQ(count("independent_tasks"), before + 10);

  // A list spread over days is refused whole when one of its days would overflow.
  const Json spread =
      Json::array({Json::parse(list(1, "2026-12-20"))[0], Json::parse(list(1, std::nullopt))[0]});
  // The 20th has room, but the task without a date falls on the 15th, which already holds 2,000.
  // The check therefore has to cover all dates of the list before the first row is written, or the
  // 20th would keep a task.
  EXPECT_EQ(import(spread.dump()),
            "2026-12-15 holds 2,000 tasks and a day takes at most 2,000: 1 more cannot go there. "
            "Delete or move some of its tasks first, or choose another day.");
  EXPECT_EQ(count("independent_tasks"), before + 10);
  EXPECT_TRUE(storedOn(DateTime::local(2026, 12, 20)).empty());

  // The tasks without a date have the same bound.
  EXPECT_EQ(importTasksFromText(db, english(), &reminders, lines(most + 1), std::nullopt, zone),
            "The list of tasks without a date is empty, but it takes at most 2,000 tasks: 2,001 "
            "cannot go there at once.");
}

TEST_F(TaskImportTest, AListOfMoreTasksThanOneImportTakesIsRefusedBeforeItIsParsed) {
  // Not even valid JSON past the bound: the count decides before the parser would run.
  std::string many = "[";
  // The loop runs up to and including the bound, so it writes 10,001 elements. Their contents hold
  // a comma, brackets and braces, which must not be counted since they stand inside a string.
  for (std::size_t i = 0; i <= model::kMaxTasksPerImport; ++i) {
    many += R"({"content": "a, [b] {c}"},)";
  }
  many += "oops";
  EXPECT_EQ(import(many), "The text holds more than 10,000 tasks: one import takes at most 10,000");
  EXPECT_EQ(count("independent_tasks"), 0);
}

TEST(OuterArrayLength, CountsTheOuterElementsUpToOneBeyondTheBound) {
  struct Case {
    std::string json;
    std::size_t most;
    std::optional<std::size_t> length;
  };
  // No length means that the text does not start an array: an object, a string or nothing at all.
  // Seven elements with a bound of 3 give 4, as counting stops one past the bound. Brackets and
  // commas in nested values or strings do not count, not even after an escaped quote. The unclosed
  // "[1, 2" still gives 2, because this counts and does not validate.
  const Case cases[] = {
      {"[]", 5, 0},
      {" \n [ ] ", 5, 0},
      {"[1]", 5, 1},
      {R"([{"a": [1, 2, 3]}, "x,y", [4, [5, 6]], "q\"],["])", 5, 4},
      {"[1, 2, 3, 4, 5, 6, 7]", 3, 4},
      {R"({"a": [1, 2]})", 5, std::nullopt},
      {"\"[1, 2]\"", 5, std::nullopt},
      {"", 5, std::nullopt},
      {"[1, 2", 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outerArrayLength(c.json, c.most), c.length);
  }
}

TEST_F(TaskImportTest, TextsOfExactlyTheBoundAreImported) {
  // The bound counts characters: 100,000 Chinese ones are 300,000 bytes.
  std::string chinese;
  for (int i = 0; i < 100'000; ++i) {
    chinese += "字";
  }
  // Two lines of exactly 100,000 characters make two tasks, and the list below adds the third. A
  // bound on bytes would refuse the Chinese text.
  EXPECT_EQ(import(std::string(100'000, 'a') + "\n" + chinese), std::nullopt);
  EXPECT_EQ(import(Json::array({taskJson(chinese)}).dump()), std::nullopt);
  EXPECT_EQ(count("independent_tasks"), 3);
}

TEST_F(TaskImportTest, EachNonEmptyLineBecomesATaskOfTheSelectedDateWithConsecutiveKeys) {
  // Blanks and carriage returns around a line are cut off, and a line with nothing else in it
  // makes no task and uses up no key.
  EXPECT_EQ(import("  Buy milk\r\n\n   \nCall mum  \r\n"), std::nullopt);

  const auto items = storedOn(selected);
  EXPECT_EQ(contents(items), (std::vector<std::string>{"Buy milk", "Call mum"}));
  // An empty day starts at key 128, and each further task is 1024 higher.
  EXPECT_EQ(keys(items), (std::vector<std::int64_t>{128, 128 + 1024}));
  // when() calls the handler that fits the kind of item; the first one takes the potential tasks,
  // which a line of text must not become.
  items.front().when([](auto&&...) { FAIL() << "a potential task"; },
                     [](std::int64_t, const Task& task, const TaskWrapper::Subs&) {
                       EXPECT_FALSE(task.startTime);
                       EXPECT_FALSE(task.timezone);
                       EXPECT_FALSE(task.done);
                     });
}

TEST_F(TaskImportTest, AJsonStringIsImportedAsItsOwnTextQuotesIncluded) {
  // The blanks around the string are dropped but its quotes stay, as for a plain line of text.
  EXPECT_EQ(import(R"(  "buy milk"  )"), std::nullopt);
  EXPECT_EQ(contents(storedOn(selected)), (std::vector<std::string>{R"("buy milk")"}));
}

TEST_F(TaskImportTest, AnObjectKeepsItsOwnDateOnlyWhenItNamesOne) {
  struct Case {
    const char* what;
    // Two kinds of nothing are kept apart: an empty optional leaves the key out, while
    // Json(nullptr) writes the key with a null value.
    std::optional<Json> date;  // none: no "date" key
    std::optional<DateTime> landsOn;
  };
  const Case cases[] = {
      {"no date key: the selected day", std::nullopt, day(15)},
      {"date null: no date", Json(nullptr), std::nullopt},
      {"a date of its own", Json("2026-12-18T00:00:00.000"), day(18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json object = taskJson(c.what);
    if (c.date) {
      object["date"] = *c.date;
    }
    EXPECT_EQ(import(object.dump()), std::nullopt);
    // Each case lands in a different list, so each list holds exactly the one task of its case.
    EXPECT_EQ(contents(storedOn(c.landsOn)), (std::vector<std::string>{c.what}));
  }
}

TEST_F(TaskImportTest, AListTakesKeysPerDateEachDateFromItsOwnNextKey) {
  // A finished task counts for the next key as well: the 18th continues at 5000 + 1024 = 6024,
  // while the empty 15th starts at 128.
  storeDone("Already done on the 18th", 18, 5000);
  Json elsewhere = taskJson("On the 18th");
  elsewhere["date"] = "2026-12-18T00:00:00.000";
  const Json list = Json::array({taskJson("One"), elsewhere, taskJson("Two")});

  EXPECT_EQ(import(list.dump()), std::nullopt);

  EXPECT_EQ(contents(storedOn(selected)), (std::vector<std::string>{"One", "Two"}));
  // "Two" follows "One" by a single step although a task of another date stands between them in
  // the list.
  EXPECT_EQ(keys(storedOn(selected)), (std::vector<std::int64_t>{128, 1152}));
  EXPECT_EQ(keys(storedOn(day(18))), (std::vector<std::int64_t>{5000, 6024}));
}

TEST_F(TaskImportTest, KeysNearTheTopHalveTheDistanceTo2To32) {
  storeDone("Done late", 15, kTop - 2024);
  EXPECT_EQ(import("a\nb\nc"), std::nullopt);
  // The first key is still a full step on: kTop - 2024 + 1024 = kTop - 1000. Another 1024 would
  // pass the top, so the next keys halve what is left: kTop - 500, then kTop - 250.
  const std::int64_t k = kTop - 1000;
  EXPECT_EQ(keys(storedOn(selected)), (std::vector<std::int64_t>{kTop - 2024, k, (k + kTop) / 2,
                                                                 ((k + kTop) / 2 + kTop) / 2}));
}

TEST_F(TaskImportTest, ImportedTasksGoBeforeTheFirstOpenTaskWithoutSharingAKey) {
  struct Case {
    const char* what;
    int day;
    std::int64_t openKey;
  };
  const Case cases[] = {
      {"room for less than one step of 1024: spread over the room", 16, 1152},
      {"room for one key only: the day is renumbered first", 17, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The finished task is at key 128 and the open one above it, so the three imported tasks have
    // to fit between the two. Each case has its own day, which keeps their rows apart.
    storeDone("done", c.day, 128);
    addTask("open", c.day, c.openKey);

    EXPECT_EQ(
        importTasksFromText(db, english(), &reminders, "first\nsecond\nthird", day(c.day), zone),
        std::nullopt);

    const auto items = storedOn(day(c.day));
    EXPECT_EQ(contents(items),
              (std::vector<std::string>{"done", "first", "second", "third", "open"}));
    const auto sorted = keys(items);
    // Only the order and the absence of equal keys are checked, not the exact keys. The neighbours
    // can be compared because storedOn() has sorted them.
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        << testing::PrintToString(sorted);
  }
}

TEST_F(TaskImportTest, ParentLinksWithinTheListFollowTheNewUuidsAndOthersAreDropped) {
  const auto uuidText = [](const UuidBytes& uuid) { return Json(model::uuidToJson(uuid)); };
  const UuidBytes parentOld = UuidBytes::random();
  const UuidBytes cycleA = UuidBytes::random();
  const UuidBytes cycleB = UuidBytes::random();
  const auto with = [&](const std::string& content, const UuidBytes& uuid,
                        std::optional<UuidBytes> parent) {
    Json object = taskJson(content);
    object["uuid"] = uuidText(uuid);
    // A task without a parent carries the string "null" here, not a JSON null.
    object["link"]["parent_id"] = parent ? uuidText(*parent) : Json("null");
    return object;
  };
  // The child stands before its parent, so its link can only be resolved if the new uuids of the
  // whole list are known. The orphan names a uuid that no task of the list has.
  const Json list = Json::array({
      with("child", UuidBytes::random(), parentOld),
      with("parent", parentOld, std::nullopt),
      with("orphan", UuidBytes::random(), UuidBytes::random()),
      with("cycle a", cycleA, cycleB),
      with("cycle b", cycleB, cycleA),
  });

  ASSERT_EQ(import(list.dump()), std::nullopt);

  std::map<std::string, Task> byContent;
  for (const TaskWrapper& item : storedOn(selected)) {
    item.when([](auto&&...) {}, [&](std::int64_t, const Task& task,
                                    const TaskWrapper::Subs&) { byContent[task.content] = task; });
  }
  // Has to stop the test when it fails: operator[] would otherwise add a blank task for a missing
  // content, and the next line reads the uuid of one without checking that it is there.
  ASSERT_EQ(byContent.size(), 5U);
  EXPECT_NE(*byContent["parent"].uuid, parentOld);
  EXPECT_EQ(byContent["child"].link.parentId, byContent["parent"].uuid);
  EXPECT_EQ(byContent["parent"].link.parentId, std::nullopt);
  EXPECT_EQ(byContent["orphan"].link.parentId, std::nullopt);
  // One link of the cycle is cut, the other now points at the new row.
  const bool aLinked = byContent["cycle a"].link.parentId == byContent["cycle b"].uuid;
  const bool bLinked = byContent["cycle b"].link.parentId == byContent["cycle a"].uuid;
  // Exactly one of the two links must remain: both would keep the cycle, and none would cut more
  // than needed.
  EXPECT_NE(aLinked, bLinked);
}

TEST_F(TaskImportTest, ImportedReminderIdsAreDroppedAndRemindersScheduledForTheNewRows) {
  // This task has a start time and asks for a reminder, and both it and the untimed one bring an
  // old notification id. One must get a new id in its place, the other must end up with none.
  Json timed = taskJson("Dentist");
  timed["startTime"] = "2026-12-15T09:30:00.000";
  timed["style"] = Json{{"reminder", true}};
  timed["notification_id"] = 987654;
  timed["uuid"] = model::uuidToJson(UuidBytes::random());
  Json untimed = taskJson("Someday");
  untimed["notification_id"] = 55;

  ASSERT_EQ(import(Json::array({timed, untimed}).dump()), std::nullopt);

  // Stops the test when nothing was scheduled, since front() on an empty vector is undefined.
  ASSERT_EQ(reminders.asked.size(), 1U);
  EXPECT_EQ(reminders.asked.front().content, "Dentist");
  for (const TaskWrapper& item : storedOn(selected)) {
    SCOPED_TRACE(item.content());
    if (item.content() == "Dentist") {
      // The reminder must have been requested with the uuid of the stored row, not with the one in
      // the imported text.
      EXPECT_EQ(reminders.asked.front().uuid, item.uuidOrNone());
      EXPECT_EQ(item.notificationId(), std::optional<std::int64_t>(1));
    } else {
      EXPECT_EQ(item.notificationId(), std::nullopt);
    }
  }
}

TEST_F(TaskImportTest, TheUndatedListStillImportsIntoTheSelectedDay) {
  // An open task without a date is there already, to show that the import neither joins nor moves
  // it.
  addTask("Inbox", std::nullopt, 100);
  EXPECT_EQ(import("From the undated list"), std::nullopt);
  EXPECT_EQ(contents(storedOn(selected)), (std::vector<std::string>{"From the undated list"}));
  EXPECT_EQ(contents(storedOn(std::nullopt)), (std::vector<std::string>{"Inbox"}));
}

TEST_F(TaskImportTest, ThePagesCallbackAnswersOnALaterTurn) {
  // One callback serves all the cases, so it has to stay usable after it has answered.
  const ImportCallback callback =
      taskImportCallback(importWork(&reminders), english(), selected, zone);
  struct Case {
    const char* what;
    std::string text;
    std::string answer;
  };
  const Case cases[] = {
      {"the empty text answers the empty text", "", ""},
      {"a stored import answers success", "Water the plants", "success"},
      {"a refused import answers its message", "42",
       "Invalid format: expected string, map, or list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string> answer;
    // The handler writes to a local of this loop pass, so settle() has to run before the pass
    // ends. A refusal comes as a message too; the exception pointer stays empty for it.
    callback(c.text, [&](const std::string& message, std::exception_ptr failure) {
      EXPECT_FALSE(failure);
      answer = message;
    });
    EXPECT_FALSE(answer) << "answered inside the call";
    settle();
    EXPECT_EQ(answer, std::optional<std::string>(c.answer));
  }
  EXPECT_EQ(contents(storedOn(selected)), (std::vector<std::string>{"Water the plants"}));
}

TEST_F(TaskImportTest, ADatabaseFailureReachesThePageAsAFailure) {
  // Without this table the import throws instead of returning a message, which is the case the
  // exception pointer is for.
  db.executeUncached("DROP TABLE global_orders");
  std::exception_ptr failure;
  // The callback is a temporary that is gone after this statement, while the answer comes only in
  // settle(); the pending work must not depend on it.
  taskImportCallback(importWork(&reminders), english(), selected, zone)(
      "Lost", [&](const std::string&, std::exception_ptr error) { failure = error; });
  settle();
  EXPECT_TRUE(failure);
}

}  // namespace
}  // namespace qm::exchange
