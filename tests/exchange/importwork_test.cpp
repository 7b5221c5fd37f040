/*
 * Drives imports through the path that stores off the window's thread and checks what the window
 * sees meanwhile and afterwards. An import is queued on `background`, does its work on a
 * connection of its own, and leaves its answer and its reminders to the window's `scheduler`.
 * Tests either call settle(), after which the answer must be there, or run the background part
 * first and the scheduler second to look at the state in between. The answer lands in an optional
 * that stays empty until the scheduler has had its turn.
 */
#include "exchange/importwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/errors.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "exchange/fullimport.h"
#include "exchange/planimport.h"
#include "exchange/taskimport.h"
#include "model/planmodel.h"
#include "model/task.h"
#include "model/uuidbytes.h"
#include "state/asyncvalue.h"
#include "tests/support/engine/daylistfixture.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/exchange/exchangefixture.h"

namespace qm::exchange {
namespace {

using model::Json;

const std::optional<std::string> kZone = std::string("Asia/Shanghai");

// What an import answered the page.
struct Answer {
  std::string message;
  std::string failure;  // the failure's text; "" when there is none
};

// Adds to the day-list fixture what the import tests share: a date to import into, a way to catch
// the answer, and a row count.
class ImportWorkTest : public test::DayListFixture {
 protected:
  // Tasks added with day 15 are expected in the list of this date, so the two have to be changed
  // together.
  const model::DateTime shown = model::DateTime::local(2026, 12, 15);

  // Hands the answer to `answer`, which the test reads once the scheduler ran it.
  ImportCompletion into(std::optional<Answer>& answer) {
    // Keeps a reference, so the optional must outlive the import. A null exception pointer becomes
    // the empty text, which lets a test compare message and failure as plain strings.
    return [&answer](const std::string& message, std::exception_ptr failure) {
      answer = Answer{message, failure ? state::exceptionText(failure) : std::string()};
    };
  }

  std::int64_t count(const std::string& table) {
    // The table name is one of the tests' own constants; names cannot be bound.
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM " + table).value_or(-1);
  }
};

// A list of `n` tasks in the task import's JSON form, and a bad element last.
std::string taskListEndingBadly(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    list.push_back(Json{{"content", "Task " + std::to_string(i)}});
  }
  // A bare number at the end is no task. The `n` elements before it are good, so an import that
  // stored while reading would leave rows behind.
  list.push_back(7);
  return list.dump();
}

// A list of `n` plan definitions and one that is not a plan last.
std::string planListEndingBadly(int n) {
  // Put together by hand because each definition is already JSON text. The comma after each plan
  // is followed by the 42, so the whole stays valid JSON: for two plans it is [first,second,42].
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += model::PlanModel::create(Json("Plan " + std::to_string(i))).toJsonString() + ",";
  }
  return text + "42]";
}

// A whole-data document of `n` tasks, its last row with a content that is no text.
std::string documentEndingBadly(int n) {
  Json tasks = Json::array();
  // Runs to `n` inclusive and so makes n + 1 rows: with 500 there are 500 good tasks, and the one
  // at index 500 is spoiled below.
  for (int i = 0; i <= n; ++i) {
    tasks.push_back(Json{{"time_type", "floating"},
                         {"seq", i + 1},
                         {"content", "Task " + std::to_string(i)},
                         {"assign", test::assignJson()},
                         {"tags_joined", ""},
                         {"done", false}});
  }
  tasks.back()["content"] = 5;
  return Json{{"planCategories", Json::array({Json{{"name", "Work"}, {"seq", 1}}})},
              {"independentTasks", tasks}}
      .dump();
}

// Selects which of the three import callbacks a case is sent through.
enum class Kind { tasks, plans, whole };

struct EndingCase {
  const char* name;
  Kind kind;
  std::string text;
};

// GoogleTest uses this to print a parameter. Without it, a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

// Uses WithParamInterface because the fixture already is a test class; TestWithParam would bring
// in a second one.
class AnImportEndingBadly : public ImportWorkTest,
                            public testing::WithParamInterface<EndingCase> {};

TEST_P(AnImportEndingBadly, StoresNothing) {
  const EndingCase& c = GetParam();
  // The lambda is called on the spot, so the callback can be const although a switch chooses it.
  const ImportCallback callback = [&]() -> ImportCallback {
    switch (c.kind) {
      case Kind::tasks:
        return taskImportCallback(importWork(), test::englishTexts(), shown, kZone);
      case Kind::plans:
        return planImportCallback(importWork(), std::nullopt, test::englishTexts());
      case Kind::whole:
        break;
    }
    return fullImportCallback(importWork(), test::englishTexts());
  }();
  std::optional<Answer> answer;
  callback(c.text, into(answer));
  settle();
  ASSERT_TRUE(answer);
  // A refusal is an ordinary answer to the page: it comes as a message, with no exception behind
  // it.
  EXPECT_EQ(answer->failure, "");
  EXPECT_NE(answer->message, "success");
  EXPECT_NE(answer->message, "");
  for (const char* table :
       {"independent_tasks", "global_orders", "plan_infos", "plan_categories"}) {
    // The database starts empty, so a single row here would be one that a refused import left
    // behind.
    EXPECT_EQ(count(table), 0) << table;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnImportEndingBadly,
    testing::Values(
        EndingCase{"AListOfTasksWhoseLastElementIsNoTask", Kind::tasks, taskListEndingBadly(500)},
        EndingCase{"AListOfPlansWhoseLastElementIsNoPlan", Kind::plans, planListEndingBadly(50)},
        EndingCase{"AWholeDataDocumentWhoseLastRowIsBad", Kind::whole, documentEndingBadly(500)},
        EndingCase{"AWholeDataDocumentCutShortAtItsVeryEnd", Kind::whole,
                   [] {
                     std::string text = documentEndingBadly(500);
                     // Searches from the end for the one spoiled row. Good rows have a quote after
                     // the colon and do not match. The text found is 11 characters long, which is
                     // the length replaced below.
                     const std::size_t bad = text.rfind(R"("content":5)");
                     text.replace(bad, 11, R"("content":"fine")");
                     // Drops the closing brace of the document. With the content mended, each row
                     // is good and only the very last character is lacking, so the error shows
                     // after all rows have been read.
                     text.pop_back();
                     return text;
                   }()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Opens the store's gate when the test ends however it ends, so that its thread never waits on.
struct Gate {
  std::promise<void> opened;
  // Must be declared after `opened`, which it is made from. Being shared, it can be copied into
  // the store's lambda. The destructor sets the promise, so nothing else may set it, because a
  // second set_value would throw.
  std::shared_future<void> open = opened.get_future().share();
  ~Gate() { opened.set_value(); }
};

TEST_F(ImportWorkTest, AWriteOfTheWindowsDuringTheStoreFailsAtOnceAndReadsGoOn) {
  addTask("Stored before", 15, 100);
  std::promise<void> holding;
  std::optional<Answer> answer;
  {
    Gate gate;
    // The store inserts a task inside a transaction, reports that it holds it, and waits there
    // until the gate opens. This keeps the import half done for as long as the test needs.
    runImportOffThread(
        importWork(), test::englishTexts(),
        [&, open = gate.open](data::AppDatabase& connection, engine::ReminderScheduler&) {
          connection.transaction([&] {
            model::Task task;
            task.content = "Imported";
            task.date = shown;
            data::IndependentTasksDao(connection).insertTask(task);
            // Comes after the insert, so that the transaction has already written when the test
            // goes on.
            holding.set_value();
            open.wait();
          });
          return std::string("success");
        },
        into(answer));
    ASSERT_TRUE(background.start());
    // Without this wait the write below could run before the store has begun its transaction, and
    // would then go through.
    holding.get_future().wait();

    const auto began = std::chrono::steady_clock::now();
    try {
      addTask("Written meanwhile", 15, 200);
      ADD_FAILURE() << "the write waited for the store and went through";
    } catch (const data::StoreInProgressError& e) {
      EXPECT_STREQ(e.what(), "An import is being stored: try again once it has finished");
      EXPECT_EQ(e.chinese(), "正在存入导入的数据：请在导入完成后再试");
    }
    // The window's connection waits up to 5 s for a lock; it must not wait for this one.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    // A read during the store sees the last committed state: neither the import's uncommitted task
    // nor the refused write.
    EXPECT_EQ(contents(data::GlobalOrdersDao(db).loadTasksOfDate(shown, kZone)),
              (std::vector<std::string>{"Stored before"}));
  }
  // Stands after the inner block because leaving that block opens the gate. Joined inside it, the
  // thread would still be waiting and the test would hang.
  background.join();
  EXPECT_FALSE(answer) << "answered before the window's turn";
  scheduler.runPending();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->message, "success");
  addTask("Written after", 15, 300);
  // "Stored before", "Imported" and "Written after" make 3; the write refused during the store
  // left nothing.
  EXPECT_EQ(count("independent_tasks"), 3);
}

TEST_F(ImportWorkTest, AfterTheStoreTheWatchedListsReadAgain) {
  const model::UuidBytes listed = addTask("Listed", 15, 100);
  auto list = record(data::GlobalOrdersDao(db).watchTasksOfDate(shown, kZone));
  // Watching gives a first reading at once, which the later counts build on.
  ASSERT_EQ(list->values.size(), 1U);

  // A whole-data import overwriting the listed task, as a backup restored over the profile.
  Json document = Json::parse(test::exportOf(db));
  // Only the content is changed; the ids stay, so the import overwrites the listed task instead of
  // adding another.
  for (Json& row : document["independentTasks"]) {
    row["content"] = "Renamed by the import";
  }
  std::optional<Answer> answer;
  fullImportCallback(importWork(), test::englishTexts())(document.dump(), into(answer));
  settle();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->message, "success");
  // The first reading plus one for the import.
  EXPECT_EQ(list->values.size(), 2U) << "one reading of the list per import";
  EXPECT_EQ(contents(list->values.back()), (std::vector<std::string>{"Renamed by the import"}));
  EXPECT_EQ(list->values.back().front().uuid(), listed);

  // Cleared so that the first import's answer cannot pass for the second one's.
  answer.reset();
  // Given as plain text and not as JSON: the text itself becomes the content of one task.
  taskImportCallback(importWork(), test::englishTexts(), shown, kZone)("Water the plants",
                                                                       into(answer));
  settle();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->message, "success");
  std::vector<std::string> listedNow = contents(list->values.back());
  // Sorted because this test is about which tasks are listed, not in what order.
  std::sort(listedNow.begin(), listedNow.end());
  EXPECT_EQ(listedNow, (std::vector<std::string>{"Renamed by the import", "Water the plants"}));
  EXPECT_TRUE(list->errors.empty());
}

TEST_F(ImportWorkTest, RemindersAreCancelledAndSetOnTheWindowsThreadAfterTheCommit) {
  test::fillEveryTable(db);  // task 50: reminder id 77, a reminder on 2025-03-20
  const std::string text = test::exportOf(db);
  test::FakeReminders reminders;
  std::optional<Answer> answer;
  fullImportCallback(importWork(&reminders), test::englishTexts())(text, into(answer));
  // Runs just the background part, the commit included. The scheduler is held back, so reminder
  // calls must still be waiting.
  background.runAll();
  EXPECT_TRUE(reminders.calls().empty()) << "a reminder was touched off the window's thread";
  // The window's turn: the reminders are cancelled and set, and the answer is delivered.
  scheduler.runPending();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->message, "success");
  EXPECT_EQ(reminders.calls(),
            (std::vector<std::string>{"cancel 77", "schedule Write the report"}));
  EXPECT_EQ(
      db.queryScalar<std::int64_t>("SELECT notification_id FROM independent_tasks WHERE uuid = ?",
                                   test::fixedUuid(50)),
      1001);
  EXPECT_EQ(test::exportOf(db), text) << "storing the reminder's id changed an exported value";
}

// Describes how a store ends, by returning a text or by throwing, and what the page must then be
// told.
struct EndCase {
  const char* name;
  std::function<std::string()> store;
  Answer expected;
  bool stored;  // whether the store went through, so that its reminders are set
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class AStoreThatEnds : public ImportWorkTest, public testing::WithParamInterface<EndCase> {};

TEST_P(AStoreThatEnds, AnswersThePageAndSetsRemindersOnlyOnceStored) {
  const EndCase& c = GetParam();
  test::FakeReminders reminders;
  std::optional<Answer> answer;
  runImportOffThread(
      importWork(&reminders), test::englishTexts(),
      [&](data::AppDatabase&, engine::ReminderScheduler& deferred) {
        model::Task task;
        task.uuid = test::fixedUuid(9);
        task.content = "Asked for";
        deferred.scheduleTaskReminder(task);
        deferred.cancelReminder(5);
        return c.store();
      },
      into(answer));
  settle();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->message, c.expected.message);
  EXPECT_EQ(answer->failure, c.expected.failure);
  const std::vector<std::string> none;
  // The cancellation comes first although the store asked for it last.
  const std::vector<std::string> both{"cancel 5", "schedule Asked for"};
  EXPECT_EQ(reminders.calls(), c.stored ? both : none);
}

// Returning any text counts as stored, even one that reads like a refusal, so its reminders are
// set; an exception drops them. Running out of memory becomes a message in the user's language,
// while other exceptions reach the page as the failure. The throwing lambdas spell out their
// return type, since they would otherwise return void and not fit the `store` member.
INSTANTIATE_TEST_SUITE_P(
    Cases, AStoreThatEnds,
    testing::Values(EndCase{"ItsAnswerReachesThePage",
                            [] { return std::string("Refused: too many"); },
                            {"Refused: too many", ""},
                            true},
                    EndCase{"RunningOutOfMemoryIsSaidInTheActiveLanguage",
                            []() -> std::string { throw std::bad_alloc(); },
                            {"There is not enough memory to import this text", ""},
                            false},
                    EndCase{"AnyOtherFailureIsHandedOn",
                            []() -> std::string { throw std::runtime_error("disk I/O error"); },
                            {"", "disk I/O error"},
                            false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ImportWorkTest, AnImportNeedsADatabaseFile) {
  // An in-memory SQLite database belongs to the connection that opened it. The import's own
  // connection would get another, empty one and could not store into this.
  data::AppDatabase memory(":memory:", scheduler);
  std::optional<Answer> answer;
  EXPECT_THROW(
      runImportOffThread(
          {memory, background, nullptr}, test::englishTexts(),
          [](data::AppDatabase&, engine::ReminderScheduler&) { return std::string("success"); },
          into(answer)),
      std::logic_error);
  // The refusal comes before anything is queued, so no work is left that would refer to `memory`
  // after the test.
  EXPECT_EQ(background.waitingCount(), 0U);
}

}  // namespace
}  // namespace qm::exchange
