/*
 * Checks how a day's tasks become a text on the clipboard, and what the user is told about it. The
 * first tests build list items in memory and call the formatting functions directly, which pins
 * down order, separators, times and messages. The fixture tests go the whole way: they store tasks
 * and settings, await the copy, and then read what the fake clipboard received. The copy takes its
 * settings from the preference store, so those are saved before each test.
 */
#include "exchange/daysummary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "model/daybounds.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/task.h"
#include "services/applocalizations.h"
#include "services/settingsrepository.h"
#include "tests/support/engine/daylistfixture.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/memorypreferences.h"

namespace qm::exchange {
namespace {

using model::StyleModel;
using model::Task;
using model::TaskWrapper;
using std::chrono::minutes;

// The short form in which the cases below write an item. Each field after the content has a
// default, so a case can stop at the last one it needs; the order of the fields is the order of
// the values in the braces.
struct SummaryItem {
  std::string content;
  bool done = false;
  std::optional<minutes> taken{};
  std::optional<std::string> separator{};
  std::vector<SummaryItem> subs{};
};

// Converts an item and, by calling itself, its sub-items to any depth.
TaskWrapper taskItem(const SummaryItem& item) {
  Task task;
  task.content = item.content;
  task.done = item.done;
  // An item with neither a time nor a separator gets no style at all, so the plain cases also
  // cover a task without one.
  if (item.taken || item.separator) {
    task.style = StyleModel{.separator = item.separator};
    if (item.taken) {
      task.style->timeTaken = *item.taken;
    }
  }
  // Stays without a value when there are no sub-items, instead of holding an empty list.
  TaskWrapper::Subs subs;
  if (!item.subs.empty()) {
    subs.emplace();
    for (const SummaryItem& sub : item.subs) {
      subs->push_back(taskItem(sub));
    }
  }
  return TaskWrapper::task(0, task, subs);
}

// A potential task, whose style is its plan's.
TaskWrapper planItem(const std::string& content, const std::string& planSeparator) {
  model::PTask pTask;
  pTask.content = content;
  model::Plan plan;
  plan.model.style = StyleModel{.separator = planSeparator};
  return TaskWrapper::pTask(0, pTask, plan);
}

// Fixes the locale and leaves the rest at the defaults. The default minimum time is 3 minutes, as
// the cases show: 3 is left out and 4 appears.
model::SettingsModel englishSettings() {
  model::SettingsModel settings;
  settings.locale = "en";
  return settings;
}

TEST(TaskSummaryText, BuildsTheTextOfTheItemsByTheRules) {
  struct Case {
    const char* what;
    std::vector<TaskWrapper> items;
    model::SettingsModel settings;
    std::string text;
  };
  // Each variant changes one setting of the English base, except ownSeparator: it starts from the
  // Chinese settings, so that its separator has a locale's full-width comma to win over.
  model::SettingsModel chinese = englishSettings();
  chinese.locale = "zh_CN";
  model::SettingsModel japanese = englishSettings();
  japanese.locale = "JA";
  model::SettingsModel followSystem = englishSettings();
  followSystem.locale = "";
  model::SettingsModel ownSeparator = chinese;
  ownSeparator.separator = " / ";
  model::SettingsModel minimumFive = englishSettings();
  minimumFive.exportTaskMinTimeTakenMinutes = 5;
  model::SettingsModel hugeMinimum = englishSettings();
  // Multiplied by 60 this no longer fits in 64 bits, so a plain conversion to seconds would
  // overflow, and a wrapped negative minimum would let the 600 minutes through.
  hugeMinimum.exportTaskMinTimeTakenMinutes = INT64_MAX;

  // The separator follows the last item too, so the expected texts end with one. Sub-items are
  // different: the separator stands only between them, and their times appear only as a sum. Bread
  // with 2 and milk with 3 minutes give 5, which is over the minimum of 3 although neither is by
  // itself. Lunch shows its own 20 minutes, not 29.
  const Case cases[] = {
      {"no items: the empty text", {}, englishSettings(), ""},
      {"open items first, then a blank line and the done ones, every item followed by its "
       "separator",
       {taskItem({"A"}), taskItem({"C", true}), taskItem({"B"})},
       englishSettings(),
       "A, B, \n\nC, "},
      {"only done items: no leading blank line",
       {taskItem({"C", true}), taskItem({"D", true})},
       englishSettings(),
       "C, D, "},
      {"a time equal to the minimum is left out",
       {taskItem({"Read", false, minutes(3)})},
       englishSettings(),
       "Read, "},
      {"a time longer than the minimum follows a blank",
       {taskItem({"Read", false, minutes(4)})},
       englishSettings(),
       "Read 4min, "},
      {"the settings' minimum counts",
       {taskItem({"Read", false, minutes(5)}), taskItem({"Walk", false, minutes(6)})},
       minimumFive,
       "Read, Walk 6min, "},
      {"a minimum beyond the range of a duration shows no time",
       {taskItem({"Read", false, minutes(600)})},
       hugeMinimum,
       "Read, "},
      {"sub-items follow their parent's content and their times add up",
       {taskItem({"Breakfast",
                  false,
                  std::nullopt,
                  std::nullopt,
                  {{"bread", false, minutes(2)}, {"milk", false, minutes(3)}}})},
       englishSettings(),
       "Breakfast: bread, milk 5min, "},
      {"the parent's own time wins over its sub-items'",
       {taskItem({"Lunch", false, minutes(20), std::nullopt, {{"soup", false, minutes(9)}}})},
       englishSettings(),
       "Lunch: soup 20min, "},
      {"a style separator of backslash and n ends the item with a line break",
       {taskItem({"A", false, std::nullopt, std::string("\\n")}), taskItem({"B"})},
       englishSettings(),
       "A\nB, "},
      {"an empty style separator takes the default",
       {taskItem({"A", false, std::nullopt, ""})},
       englishSettings(),
       "A, "},
      {"a Chinese locale gives the full-width comma",
       {taskItem({"买菜"}), taskItem({"做饭"})},
       chinese,
       "买菜，做饭，"},
      {"a Japanese locale in capitals too", {taskItem({"A"})}, japanese, "A，"},
      {"following the system gives the comma and blank",
       {taskItem({"买菜"})},
       followSystem,
       "买菜, "},
      {"the settings' separator wins over the locale",
       {taskItem({"A"}), taskItem({"B"})},
       ownSeparator,
       "A / B / "},
      {"a potential task takes its plan's separator and counts as open",
       {taskItem({"Done", true}), planItem("Stretch", " | ")},
       englishSettings(),
       "Stretch | \n\nDone, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(taskSummaryText(c.items, c.settings), c.text);
  }
}

TEST(DefaultSummarySeparator, IsFullWidthForChineseJapaneseAndKorean) {
  // Only the language at the start decides, in capitals or not and with either a hyphen or an
  // underscore after it. A single z is too short to match, and in en_ZH the ZH is merely the
  // region.
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "，"}, {"zh_Hans_CN", "，"}, {"Ko-KR", "，"}, {"ja", "，"},
      {"en", ", "}, {"", ", "},           {"z", ", "},     {"en_ZH", ", "},
  };
  for (const auto& [locale, separator] : cases) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(defaultSummarySeparator(locale), separator);
  }
}

TEST(DaySummarySnackbar, SaysWhatHappenedInEitherLanguage) {
  const auto& en = services::lookupAppLocalizations("en");
  const auto& zh = services::lookupAppLocalizations("zh");
  const DaySummaryCopy copied{.kind = DaySummaryCopy::Kind::copied, .heldBeyondList = {}};
  EXPECT_EQ(daySummarySnackbarText(copied, en), "Tasks copied to clipboard");
  EXPECT_EQ(daySummarySnackbarText(copied, zh), "任务已复制到剪贴板");
  // A default-constructed result stands for a day with nothing to copy.
  EXPECT_EQ(daySummarySnackbarText(DaySummaryCopy{}, en), "No tasks to export");
  EXPECT_EQ(daySummarySnackbarText(DaySummaryCopy{}, zh), "没有可导出的任务");
  // heldBeyondList is the day's whole number of tasks, not the number left out: the message sets
  // 670,000 against the 2,500 listed.
  const DaySummaryCopy part{.kind = DaySummaryCopy::Kind::copied, .heldBeyondList = 670'000};
  EXPECT_EQ(daySummarySnackbarText(part, en),
            "Copied the 2,500 listed of this day's 670,000 tasks to the clipboard");
  EXPECT_EQ(daySummarySnackbarText(part, zh),
            "已将这一天 670,000 条任务中列出的 2,500 条复制到剪贴板");
  // The failure travels as an exception pointer, and its what() text ends the message untranslated
  // in both languages.
  const auto failure = std::make_exception_ptr(std::runtime_error("disk I/O error"));
  EXPECT_EQ(daySummaryFailureText(failure, en), "Could not copy the tasks: disk I/O error");
  EXPECT_EQ(daySummaryFailureText(failure, zh), "无法复制任务：disk I/O error");
}

// Now is Monday 14 December 2026 in Shanghai; the summaries are of other days, which need no
// generation.
class CopyDaySummaryTest : public test::DayListFixture {
 protected:
  // Shared by the repository that saves the settings in SetUp and by source(), so the copy reads
  // back what was saved.
  std::shared_ptr<test::MemoryPreferences> preferences =
      std::make_shared<test::MemoryPreferences>();
  test::FakeClipboard clipboard;

  void SetUp() override {
    // Changes a copy, so the fixture's own settings keep their locale. The full-width punctuation
    // expected below then shows that the stored settings were used.
    model::SettingsModel stored = settings;
    stored.locale = "zh_CN";
    services::SettingsRepository(preferences).save(stored);
  }
  DaySummarySource source() { return DaySummarySource{db, *preferences, generator, scheduler}; }
};

TEST_F(CopyDaySummaryTest, CopiesTheDaysTextWithTheStoredSettings) {
  // The second task is stored under this one, so it appears after the colon and not as an item of
  // its own. Only the walk has a time, and its 30 minutes are over the minimum.
  const auto parent = addTask("早餐", 13, 100);
  addTask("面包", 13, 150, std::nullopt, std::nullopt, parent);
  addTask("散步", 13, 200, std::nullopt, minutes(30));

  EXPECT_EQ(await(copyDaySummary(source(), day(13), clipboard)).kind, DaySummaryCopy::Kind::copied);
  EXPECT_EQ(clipboard.written, (std::vector<std::string>{"早餐：面包，散步 30min，"}));
}

// A day stored with more tasks than its list reads copies the listed ones and says how many of
// how many; a day the list reads whole says nothing of counts.
TEST_F(CopyDaySummaryTest, ADayBeyondItsListsReadSaysHowManyOfItsTasksItCopied) {
  // Two more than the list reads, so that the two deletions below bring the day down to exactly
  // the limit.
  std::vector<model::Task> crowd(model::kListReadLimit + 2);
  for (model::Task& task : crowd) {
    task.content = "Stored";
    task.date = model::DateTime::local(2026, 12, 13);
  }
  data::IndependentTasksDao(db).insertTasks(crowd);
  const DaySummaryCopy copy = await(copyDaySummary(source(), day(13), clipboard));
  EXPECT_EQ(copy.kind, DaySummaryCopy::Kind::copied);
  EXPECT_EQ(copy.heldBeyondList, model::kListReadLimit + 2);
  ASSERT_EQ(clipboard.written.size(), 1U);
  // Sizes are in bytes: "Stored" takes 6 and the full-width comma 3 in UTF-8, so 2,500 listed
  // tasks make 22,500 bytes.
  EXPECT_EQ(clipboard.written[0].size(), std::string("Stored，").size() * model::kListReadLimit);

  data::IndependentTasksDao(db).softDeleteTasks({data::IndependentTasksDao(db)
                                                     .getTasksOfDate(day(13), settings.timezone)
                                                     .front()
                                                     .uuid.value()});
  // The day is queried again because the first task of the earlier result is now deleted; deleting
  // that one twice would leave the day one over the limit.
  data::IndependentTasksDao(db).softDeleteTasks({data::IndependentTasksDao(db)
                                                     .getTasksOfDate(day(13), settings.timezone)
                                                     .front()
                                                     .uuid.value()});
  // A day of exactly the limit is still read whole, so no count is reported.
  EXPECT_EQ(await(copyDaySummary(source(), day(13), clipboard)).heldBeyondList, std::nullopt)
      << "read whole";
}

TEST_F(CopyDaySummaryTest, AnEmptyDayCopiesNothing) {
  // A task on the 16th shows that the copy looks at the asked day only, not at whether the
  // database is empty.
  addTask("Another day", 16, 100);
  EXPECT_EQ(await(copyDaySummary(source(), day(13), clipboard)), DaySummaryCopy{});
  EXPECT_TRUE(clipboard.written.empty());
}

TEST_F(CopyDaySummaryTest, AFailureToLoadTheDayIsTheFuturesError) {
  // Loading the day's list needs this table, so the copy fails before it has a text.
  db.executeUncached("DROP TABLE global_orders");
  EXPECT_ANY_THROW(await(copyDaySummary(source(), day(13), clipboard)));
  // The clipboard is written only after the day has loaded, so a failure leaves what the user had
  // there.
  EXPECT_TRUE(clipboard.written.empty());
}

}  // namespace
}  // namespace qm::exchange
