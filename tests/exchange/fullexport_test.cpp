/*
 * Checks the full export from the stored rows to the JSON text, then to the clipboard or a file,
 * and the lines the user reads afterwards in English and Chinese. Tests build their database with
 * a fixture, either filled with known rows or padded to an exact text length, and take exportOf on
 * that database as the reference for what must arrive. A save callback stands between the text and
 * the disk, so the routing tests can record or refuse a save without writing a file, while the
 * last group writes real files in a temporary folder. The off-thread tests depend on order: the
 * background job runs first, and the answer arrives when the scheduler runs its pending work.
 */
#include "exchange/fullexport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "model/datetime.h"
#include "services/applocalizations.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/exchange/exchangefixture.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/manualbackgroundwork.h"
#include "tests/support/tempdir.h"

namespace qm::exchange {
namespace {

using model::Json;
using test::exportOf;

// Returns the keys in the order the object holds them, so comparing the result with a list checks
// the order of the keys as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

// Opens in binary mode so that the bytes are compared as they are on disk. A file that cannot be
// opened gives an empty string, the same as an empty file, so callers first assert that the save
// succeeded.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FullExport, AnEmptyDatabaseExportsSevenEmptyArraysInKeyOrder) {
  test::TaskDatabase fixture;
  EXPECT_EQ(exportOf(fixture.db),
            "{\n  \"eventsInDay\": [],\n  \"planCategories\": [],\n  \"taskProgressSituations\": "
            "[],\n  \"taskProgressLogs\": [],\n  \"planInfos\": [],\n  \"independentTasks\": [],\n"
            "  \"globalOrders\": []\n}");
}

TEST(FullExport, TheTextIsWhatDumpWithTwoSpacesWritesForTheSameDocument) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const std::string text = exportOf(fixture.db);
  // Parsing keeps the order of keys and the kind of every number, so a second writer that
  // differs from ours in any byte shows up here.
  EXPECT_EQ(Json::parse(text).dump(2), text);
}

TEST(FullExport, KeysAndColumnsStandInTheirFixedOrder) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const Json document = Json::parse(exportOf(fixture.db));
  EXPECT_EQ(keysOf(document),
            (std::vector<std::string>{"eventsInDay", "planCategories", "taskProgressSituations",
                                      "taskProgressLogs", "planInfos", "independentTasks",
                                      "globalOrders"}));
  // These seven columns open every row of every table, and the lambda below puts a table's own
  // columns after them. The comparison is on whole lists, so a column that is added, dropped or
  // moved in the export fails here until the list is changed too.
  const std::vector<std::string> sync{"uuid",        "updated_at",       "created_at", "version",
                                      "sync_status", "last_modified_by", "enable_sync"};
  const auto with = [&](std::vector<std::string> own) {
    std::vector<std::string> all = sync;
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"eventsInDay", with({"timezone", "date", "plan_is_updated"})},
      {"planCategories", with({"name", "desc", "seq", "closed", "deleted"})},
      {"taskProgressSituations",
       with({"name", "desc", "duration", "times", "int_value", "float_value", "unit", "mode",
             "direction", "seq", "deleted"})},
      {"taskProgressLogs", with({"progress_id", "delta4duration", "delta4int", "delta4float",
                                 "delta4times", "reason", "reverted_log_id", "related_task_id"})},
      {"planInfos", with({"timezone", "seq", "json", "tags_joined", "category", "off", "deleted",
                          "comment", "progress_id", "parent_id"})},
      {"independentTasks",
       with({"timezone", "time_type", "start_at_utc", "local_date", "local_time", "plan_pk", "seq",
             "content", "assign", "style", "tags_joined", "done", "deleted", "progress_id",
             "parent_id", "completed_at"})},
      {"globalOrders", with({"entity_type", "entity_uuid", "seq"})},
  };
  for (const auto& [key, columns] : expected) {
    // Without this check a table with no rows would pass, because the loop below would compare
    // nothing.
    ASSERT_FALSE(document[key].empty()) << key;
    for (const Json& row : document[key]) {
      EXPECT_EQ(keysOf(row), columns) << key;
    }
  }
}

TEST(FullExport, ValuesAreWrittenAsStoredWithUuidsAsBase64) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const Json document = Json::parse(exportOf(fixture.db));
  const Json& task = document["independentTasks"][0];
  EXPECT_EQ(task["uuid"], test::fixedUuid(50).toJson());
  // A UUID has 16 bytes. Base64 turns the first 15 into 20 characters and the last one into two
  // characters and two padding signs, which gives 24 characters ending in "==".
  EXPECT_EQ(task["uuid"].get<std::string>().size(), 24u);
  EXPECT_TRUE(task["uuid"].get<std::string>().ends_with("=="));
  EXPECT_EQ(task["sync_status"], "pending");
  EXPECT_EQ(task["start_at_utc"], 1742434200000);
  EXPECT_TRUE(task["completed_at"].is_null());
  EXPECT_TRUE(document["planInfos"][1]["category"].is_null());
  // The lowest 64-bit integer has to be written as a subtraction: C++ reads the minus sign apart
  // from the digits, and 9223372036854775808 alone does not fit in a long long. The value checks
  // that the export keeps the far end of the range.
  EXPECT_EQ(document["planCategories"][0]["seq"], -9223372036854775807LL - 1);
  EXPECT_EQ(document["planCategories"][1]["deleted"], true);
  // 0.1 has no exact binary form, so this holds only if the export writes enough digits for the
  // parser to arrive at the same double again.
  EXPECT_EQ(document["taskProgressSituations"][0]["float_value"], 0.1);
  EXPECT_EQ(document["globalOrders"][2]["entity_type"], "pTask");
  EXPECT_EQ(document["independentTasks"].size(), 2u);
}

TEST(FullExport, ATaskIsExportedWithoutItsReminderId) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const Json document = Json::parse(exportOf(fixture.db));
  for (const Json& task : document["independentTasks"]) {
    EXPECT_FALSE(task.contains("notification_id"));
  }
}

// The limit is 102400 units, and a text that reaches it goes to a file. The cases are chosen so
// that other ways of counting give a wrong answer: 102399 Chinese characters are 307197 bytes but
// still go to the clipboard, while 51200 emojis are 51200 code points but 102400 units and go to a
// file. Taking off the last emoji (4 bytes, 2 units) and adding "a" gives 102399, one below the
// limit.
TEST(FullExport, TheThresholdCountsUtf16CodeUnitsNotBytes) {
  struct Case {
    std::string text;
    bool toFile;
  };
  const std::string han = "汉";                  // three bytes, one unit
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes, two units
  std::string hans;
  for (int i = 0; i < 102399; ++i) {
    hans += han;
  }
  std::string emojis;
  for (int i = 0; i < 51200; ++i) {
    emojis += emoji;
  }
  const std::vector<Case> cases{
      {std::string(102399, 'a'), false},
      {std::string(102400, 'a'), true},
      {hans, false},
      {hans + "a", true},
      {emojis.substr(0, emojis.size() - 4) + "a", false},
      {emojis, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportGoesToFile(c.text), c.toFile) << utf16Length(c.text);
  }
  EXPECT_EQ(utf16Length(hans), 102399u);
  EXPECT_EQ(utf16Length(emojis), 102400u);
}

// A database whose export text is exactly `units` UTF-16 code units long, padded with a name of
// Chinese characters so that bytes and units differ.
void fillToUnits(data::AppDatabase& db, std::size_t units) {
  data::PlanCategoriesCompanion category;
  category.uuid = test::fixedUuid(1);
  category.updatedAt = std::int64_t{1};
  category.createdAt = std::int64_t{1};
  category.name = "";
  category.desc = "";
  category.seq = 1;
  category.closed = false;
  category.deleted = false;
  db.insert(db.planCategories(), category);
  // The length is measured with the row already stored and its name empty, so what is still needed
  // is the difference, and each added character brings one unit. With a base of 400 and a target
  // of 102399, for example, the name gets 101999 characters.
  const std::size_t base = utf16Length(exportOf(db));
  std::string name;
  for (std::size_t i = base; i < units; ++i) {
    name += "汉";
  }
  db.execute("UPDATE plan_categories SET name = ?", name);
  // Confirms the padding, and also catches a target shorter than the base, for which the loop adds
  // nothing. A failure here returns from this helper only, and the calling test goes on.
  ASSERT_EQ(utf16Length(exportOf(db)), units);
}

TEST(FullExport, OneUnitBelowTheThresholdGoesToTheClipboard) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold - 1);
  test::FakeClipboard clipboard;
  // Counts the calls of the save callback, so the test can tell that the file route was not even
  // tried, and not just that the clipboard was written.
  int saves = 0;
  const auto lines =
      runFullExport(fixture.db, clipboard, test::englishTexts(), [&](std::string_view) {
        ++saves;
        return ExportSave{"unused", {}, {}};
      });
  EXPECT_EQ(lines, std::vector<std::string>{"Copied to clipboard"});
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(clipboard.written[0], exportOf(fixture.db));
}

TEST(FullExport, ExactlyTheThresholdGoesToAFile) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold);
  test::FakeClipboard clipboard;
  std::string saved;
  // The callback gets a view of the text, and assigning it to the string makes a copy that can
  // still be compared after the export has returned. The returned path is made up: it has only to
  // reappear in the message, and no such file is created.
  const auto save = [&](std::string_view text) {
    saved = text;
    return ExportSave{"/home/u/Downloads/x.json", "/home/u/Downloads", {}};
  };
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), save),
            (std::vector<std::string>{"Export saved to file", "File: /home/u/Downloads/x.json"}));
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts(), save),
            (std::vector<std::string>{"导出已保存到文件", "文件：/home/u/Downloads/x.json"}));
  EXPECT_EQ(saved, exportOf(fixture.db));
  EXPECT_TRUE(clipboard.written.empty());
}

// The settings page's export runs off the window's thread: the text is read over a connection
// of its own, a large one saved there, and only a smaller one's clipboard waits for the window.
TEST(FullExportOffThread, ASmallTextReachesTheClipboardOnlyOnTheWindowsTurn) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold - 1);
  test::ManualBackgroundWork background{fixture.scheduler};
  test::FakeClipboard clipboard;
  // Optional, so that an answer that has not come yet can be told from an answer with no lines.
  std::optional<std::vector<std::string>> lines;
  runFullExportOffThread(
      fixture.db, background, clipboard, test::englishTexts(),
      [](std::string_view) { return ExportSave{}; },
      [&](std::vector<std::string> answer) { lines = std::move(answer); });
  // Exactly one job was queued. Once it has run, the text is ready, but the clipboard and the
  // answer must both stay untouched until runPending below gives the window its turn.
  ASSERT_EQ(background.runAll(), 1u);
  EXPECT_TRUE(clipboard.written.empty());
  EXPECT_FALSE(lines);
  fixture.scheduler.runPending();
  EXPECT_EQ(lines, std::vector<std::string>{"Copied to clipboard"});
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(clipboard.written[0], exportOf(fixture.db));
}

TEST(FullExportOffThread, ALargeTextIsSavedOffTheWindowsThreadWhileTheWindowWrites) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold);
  const std::string before = exportOf(fixture.db);
  test::ManualBackgroundWork background{fixture.scheduler};
  test::FakeClipboard clipboard;
  std::string saved;
  std::optional<std::vector<std::string>> lines;
  // The two promises fix the order between the threads: the save callback signals that it has the
  // text, then waits until the test has run its statement on fixture.db. Each promise can be
  // fulfilled once only, so a second call of the callback would throw.
  std::promise<void> reading;
  std::promise<void> written;
  runFullExportOffThread(
      fixture.db, background, clipboard, test::chineseTexts(),
      [&](std::string_view text) {
        // The rows are read; the window writes before the save, and the export keeps its state.
        reading.set_value();
        written.get_future().wait();
        saved = text;
        return ExportSave{"/home/u/Downloads/x.json", "/home/u/Downloads", {}};
      },
      [&](std::vector<std::string> answer) { lines = std::move(answer); });
  ASSERT_TRUE(background.start());
  reading.get_future().wait();
  fixture.db.execute("DELETE FROM independent_tasks");
  written.set_value();
  // The job must have ended before saved is read below, since the callback writes it on the other
  // thread. Joining also comes before runPending, so that the answer is already queued when the
  // scheduler looks for work.
  background.join();
  fixture.scheduler.runPending();
  EXPECT_EQ(lines,
            (std::vector<std::string>{"导出已保存到文件", "文件：/home/u/Downloads/x.json"}));
  EXPECT_EQ(saved, before);
  EXPECT_TRUE(clipboard.written.empty());
}

TEST(FullExport, AFailedSaveIsReportedAndNeverFallsBackToTheClipboard) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold);
  test::FakeClipboard clipboard;
  // A save without a path counts as failed. The folder and the error code travel with it, and the
  // message is built from these two.
  const auto fail = [](std::string_view) {
    return ExportSave{std::nullopt, "/home/u/Downloads",
                      std::make_error_code(std::errc::permission_denied)};
  };
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), fail),
            std::vector<std::string>{"Error: Cannot save the export file in the folder "
                                     "/home/u/Downloads: no permission to write there"});
  EXPECT_EQ(
      runFullExport(fixture.db, clipboard, test::chineseTexts(), fail),
      std::vector<std::string>{"错误: 无法将导出文件保存到文件夹 /home/u/Downloads：没有写入权限"});
  EXPECT_TRUE(clipboard.written.empty());
}

// One failed save and its text in both languages. An empty folder with an empty error code stands
// for a desktop that names no downloads folder. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores, and PrintTo makes googletest show it
// in place of the raw bytes.
struct FailureCase {
  const char* name;
  std::filesystem::path folder;
  std::error_code error;
  const char* english;
  const char* chinese;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class ExportSaveFailureText : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExportSaveFailureText, NamesTheFolderAndWhyInBothLanguages) {
  const FailureCase& c = GetParam();
  const ExportSave failure{std::nullopt, c.folder, c.error};
  EXPECT_EQ(exportSaveFailureText(test::englishTexts(), failure), c.english);
  EXPECT_EQ(exportSaveFailureText(test::chineseTexts(), failure), c.chinese);
}

// Two different codes, permission_denied in the test above and operation_not_permitted here, share
// one wording. The full disk comes as a raw errno value in the system category while the others
// are generic codes, so the reason has to be found by comparing with std::errc conditions, which
// match both. An error with no wording of its own falls back to the system's message, which stays
// in English within the Chinese sentence.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ExportSaveFailureText,
    ::testing::Values(
        FailureCase{"NoFolderNamed",
                    {},
                    {},
                    "The desktop names no downloads folder to save the export in",
                    "桌面没有指定下载文件夹，无法保存导出文件"},
        FailureCase{"NotPermitted", "/d", std::make_error_code(std::errc::operation_not_permitted),
                    "Cannot save the export file in the folder /d: no permission to write there",
                    "无法将导出文件保存到文件夹 /d：没有写入权限"},
        FailureCase{"ReadOnly", "/d", std::make_error_code(std::errc::read_only_file_system),
                    "Cannot save the export file in the folder /d: the file system is read-only",
                    "无法将导出文件保存到文件夹 /d：文件系统是只读的"},
        FailureCase{"Full", "/d", std::error_code(ENOSPC, std::system_category()),
                    "Cannot save the export file in the folder /d: no space left on the device",
                    "无法将导出文件保存到文件夹 /d：磁盘空间不足"},
        FailureCase{"FileInTheWay", "/d", std::make_error_code(std::errc::not_a_directory),
                    "Cannot save the export file in the folder /d: a file of that name is in the "
                    "way",
                    "无法将导出文件保存到文件夹 /d：路径上有同名文件"},
        FailureCase{"OtherInTheSystemsWords", "/d", std::make_error_code(std::errc::io_error),
                    "Cannot save the export file in the folder /d: Input/output error",
                    "无法将导出文件保存到文件夹 /d：Input/output error"}),
    [](const ::testing::TestParamInfo<FailureCase>& given) { return given.param.name; });

TEST(FullExport, AnEmptyDatabaseGoesToTheClipboardInEitherLanguage) {
  test::TaskDatabase fixture;
  test::FakeClipboard clipboard;
  // The save callback is given no downloads folder at all, which does not matter here: a text this
  // short never needs one.
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts(), saveExportFileIn({})),
            std::vector<std::string>{"已复制到剪贴板"});
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(Json::parse(clipboard.written[0]).size(), 7u);
}

TEST(FullExport, AFailingReadIsShownAsAnError) {
  test::TaskDatabase fixture;
  // With a table gone, the query for its rows fails in the middle of the export. The result must
  // be a single error line and an untouched clipboard, not a document that lacks one array. Only
  // the prefix is compared exactly.
  fixture.db.execute("DROP TABLE global_orders");
  test::FakeClipboard clipboard;
  const auto lines =
      runFullExport(fixture.db, clipboard, test::englishTexts(), saveExportFileIn({}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Error: ")) << lines[0];
  EXPECT_TRUE(clipboard.written.empty());
}

// Rows another program or an older version left that the program cannot read: a text where a
// task's start or its order key belongs, a plan whose id is no id, an order row of no kind. No
// row object can hold them; they stay stored, and the message counts them by kind.
void storeUnreadableTask(data::AppDatabase& db, std::uint8_t id, data::SqlValue startAt,
                         data::SqlValue seq) {
  // Both doubtful values are passed in as SqlValue, so a caller can spoil one column and give the
  // other a proper integer. Each row then has a single reason to be unreadable. The ids used with
  // this helper, 90 and 91, must differ for both rows to be stored together.
  db.execute(
      "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, time_type, "
      "start_at_utc, local_date, local_time, seq, content, assign, tags_joined, done, deleted) "
      "VALUES (?, 1, 1, 'Asia/Shanghai', 'absolute', ?, '2025-03-20', '', ?, 'odd', '', '', 0, 0)",
      test::fixedUuid(id), startAt, seq);
}

void storeTaskStartingSoon(data::AppDatabase& db) {
  storeUnreadableTask(db, 90, data::SqlValue("soon"), data::SqlValue(std::int64_t{5}));
}

void storeTaskOrderedAbc(data::AppDatabase& db) {
  storeUnreadableTask(db, 91, data::SqlValue(std::int64_t{1742434200000}), data::SqlValue("abc"));
}

void storePlanWithoutId(data::AppDatabase& db) {
  // X'' is a blob of no bytes, so the row has a value in its uuid column but not the 16 bytes an
  // id needs. Its other columns hold ordinary values.
  db.execute(
      "INSERT INTO plan_infos (uuid, updated_at, created_at, timezone, seq, json, tags_joined, "
      "off, deleted, comment) VALUES (X'', 1, 1, '', 5, '{\"desc\":\"odd\"}', '', 0, 0, '')");
}

void storeOrderOfNoKind(data::AppDatabase& db) {
  // The id it points to, number 50, belongs to a task that fillEveryTable stores, so the unknown
  // word in entity_type is what makes this row unreadable.
  db.execute(
      "INSERT INTO global_orders (uuid, updated_at, created_at, entity_type, entity_uuid, seq) "
      "VALUES (?, 1, 1, 'someday', ?, 1)",
      test::fixedUuid(92), test::fixedUuid(50));
}

// The functions in store run in their listed order on a filled database, each adding one
// unreadable row. The two texts are the line expected after the usual clipboard message.
struct LeftOutCase {
  const char* name;
  std::vector<void (*)(data::AppDatabase&)> store;
  const char* english;
  const char* chinese;
  friend void PrintTo(const LeftOutCase& c, std::ostream* out) { *out << c.name; }
};

class LeftOutRows : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutRows, AreCountedByKindInTheMessageInBothLanguages) {
  const LeftOutCase& c = GetParam();
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  // Taken before the unreadable rows are added. The later export must equal it byte for byte,
  // which shows that those rows leave no trace in the document.
  const std::string whole = exportOf(fixture.db);
  for (const auto store : c.store) {
    store(fixture.db);
  }
  test::FakeClipboard clipboard;
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), saveExportFileIn({})),
            (std::vector<std::string>{"Copied to clipboard", c.english}));
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts(), saveExportFileIn({})),
            (std::vector<std::string>{"已复制到剪贴板", c.chinese}));
  // The readable rows are all there, and nothing else.
  ASSERT_EQ(clipboard.written.size(), 2u);
  EXPECT_EQ(clipboard.written[0], whole);
}

// The cases cover the grammar of the English line: "was" for one row, "were" for more, "and"
// between two kinds, and a comma before it for three. The kinds have a fixed order that does not
// follow the order of storing: the plan row is stored after the tasks but is named first.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LeftOutRows,
    ::testing::Values(
        LeftOutCase{"OneTaskWithAWordForItsStart",
                    {storeTaskStartingSoon},
                    "1 task row could not be read and was left out",
                    "1 行任务无法读取，未包含在导出中"},
        LeftOutCase{"TwoTasksAndAPlan",
                    {storeTaskStartingSoon, storeTaskOrderedAbc, storePlanWithoutId},
                    "1 plan row and 2 task rows could not be read and were left out",
                    "1 行计划、2 行任务无法读取，未包含在导出中"},
        LeftOutCase{
            "RowsOfThreeKinds",
            {storeTaskStartingSoon, storeTaskOrderedAbc, storePlanWithoutId, storeOrderOfNoKind},
            "1 plan row, 2 task rows and 1 order row could not be read and were left out",
            "1 行计划、2 行任务、1 行排序记录无法读取，未包含在导出中"}),
    [](const ::testing::TestParamInfo<LeftOutCase>& given) { return given.param.name; });

TEST(FullExport, AnExportSavedToAFileSaysWhatItLeftOut) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold);
  // The unreadable row adds nothing to the text, so the length stays exactly at the threshold and
  // the export still goes to a file. The count of what was left out follows the two lines about
  // the file.
  storeTaskOrderedAbc(fixture.db);
  test::FakeClipboard clipboard;
  const auto save = [](std::string_view) {
    return ExportSave{"/home/u/Downloads/x.json", "/home/u/Downloads", {}};
  };
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), save),
            (std::vector<std::string>{"Export saved to file", "File: /home/u/Downloads/x.json",
                                      "1 task row could not be read and was left out"}));
}

// The fraction has six digits when there are microseconds and three when there are none: 123 ms
// and 456 µs give 123456, while 120 ms alone gives 120 and keeps its last zero.
TEST(FullExportFile, TheNameIsTheLocalTimeWithColonsAndDotsAsDashes) {
  EXPECT_EQ(exportFileName(model::DateTime::local(2026, 1, 31, 9, 5, 7, 123, 456)),
            "quillmor_export_2026-01-31T09-05-07-123456.json");
  EXPECT_EQ(exportFileName(model::DateTime::local(2026, 1, 31, 9, 5, 7, 120)),
            "quillmor_export_2026-01-31T09-05-07-120.json");
}

// Every test gets a folder of its own, so files left by one cannot change what another finds.
class SaveExportFile : public ::testing::Test {
 protected:
  test::TempDir folder;
};

TEST_F(SaveExportFile, GoesToTheGivenFolderWhichIsCreatedWithItsParents) {
  const std::filesystem::path downloads = folder.path() / "home" / "user" / "Downloads";
  // saveExportFileIn takes a function that names the folder and returns the callback that saves a
  // text there. Neither the folder nor its parents exist yet, so the save has to create all three
  // levels.
  const ExportSave saved = saveExportFileIn([&] { return std::optional(downloads); })("text 文本");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved.path->starts_with(downloads.string() + "/quillmor_export_")) << *saved.path;
  EXPECT_TRUE(saved.path->ends_with(".json"));
  EXPECT_EQ(readFile(*saved.path), "text 文本");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SaveExportFile, WithoutAFolderNothingIsWritten) {
  // Three ways of having no folder: no function to ask, a function that answers with nothing, and
  // one that answers with an empty path. All must end in a failed save with an empty folder, which
  // is the state that gets the message about the desktop naming none.
  for (const DownloadsFolder& none :
       {DownloadsFolder(), DownloadsFolder([] { return std::optional<std::filesystem::path>(); }),
        DownloadsFolder([] { return std::optional(std::filesystem::path()); })}) {
    const ExportSave saved = saveExportFileIn(none)("{}");
    EXPECT_FALSE(saved);
    EXPECT_TRUE(saved.folder.empty());
  }
}

TEST_F(SaveExportFile, AFolderThatCannotBeMadeNamesItselfAndTheReason) {
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // save is tried. As a regular file it cannot hold the Downloads folder, and creating that folder
  // fails.
  std::ofstream(folder.path() / "file") << "x";
  const std::filesystem::path downloads = folder.path() / "file" / "Downloads";
  const ExportSave saved = saveExportFileIn([&] { return std::optional(downloads); })("{}");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.folder, downloads);
  EXPECT_EQ(exportSaveFailureText(test::englishTexts(), saved),
            "Cannot save the export file in the folder " + downloads.string() +
                ": a file of that name is in the way");
}

TEST_F(SaveExportFile, AFailedWriteLeavesNoFileBehind) {
  // The name is taken by a folder with something in it, so the final rename fails after the
  // whole text was written to the temporary file.
  const std::filesystem::path target = folder.path() / "out";
  std::filesystem::create_directories(target / "taken.json");
  // This entry keeps the folder from being empty, so that a rename cannot simply take its place.
  std::ofstream(target / "taken.json" / "keep") << "x";
  EXPECT_FALSE(writeExportFile(target, "taken.json", std::string(200000, 'a')));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(target)) {
    left.push_back(entry.path().filename().string());
  }
  // The whole listing is compared, so a temporary file left after the failed rename would show up
  // under whatever name it has.
  EXPECT_EQ(left, std::vector<std::string>{"taken.json"});

  // A folder that cannot be made (a file is in the way) fails before anything is written.
  std::ofstream(folder.path() / "file") << "x";
  EXPECT_FALSE(writeExportFile(folder.path() / "file" / "Downloads", "a.json", "{}"));
}

TEST_F(SaveExportFile, AnExistingFileOfTheNameIsReplacedWhole) {
  const std::filesystem::path target = folder.path() / "out";
  std::filesystem::create_directories(target);
  // The old content is longer than the new on purpose: writing two bytes over the start of the old
  // file would leave 998 of its characters behind them, and the comparison below would fail.
  std::ofstream(target / "a.json") << std::string(1000, 'x');
  const ExportSave saved = writeExportFile(target, "a.json", "{}");
  ASSERT_TRUE(saved);
  EXPECT_EQ(readFile(*saved.path), "{}");
}

}  // namespace
}  // namespace qm::exchange
