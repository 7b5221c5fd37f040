#include "exchange/fullexport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "tests/support/tempdir.h"

namespace qm::exchange {
namespace {

using model::Json;
using test::exportOf;

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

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
  EXPECT_EQ(task["uuid"].get<std::string>().size(), 24u);
  EXPECT_TRUE(task["uuid"].get<std::string>().ends_with("=="));
  EXPECT_EQ(task["sync_status"], "pending");
  EXPECT_EQ(task["start_at_utc"], 1742434200000);
  EXPECT_TRUE(task["completed_at"].is_null());
  EXPECT_TRUE(document["planInfos"][1]["category"].is_null());
  EXPECT_EQ(document["planCategories"][0]["seq"], -9223372036854775807LL - 1);
  EXPECT_EQ(document["planCategories"][1]["deleted"], true);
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
  const std::size_t base = utf16Length(exportOf(db));
  std::string name;
  for (std::size_t i = base; i < units; ++i) {
    name += "汉";
  }
  db.execute("UPDATE plan_categories SET name = ?", name);
  ASSERT_EQ(utf16Length(exportOf(db)), units);
}

TEST(FullExport, OneUnitBelowTheThresholdGoesToTheClipboard) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold - 1);
  test::FakeClipboard clipboard;
  int saves = 0;
  const auto lines =
      runFullExport(fixture.db, clipboard, test::englishTexts(), [&](std::string_view) {
        ++saves;
        return std::optional<std::string>("unused");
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
  const auto save = [&](std::string_view text) {
    saved = text;
    return std::optional<std::string>("./Downloads/x.json");
  };
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), save),
            (std::vector<std::string>{"Export saved to file", "File: ./Downloads/x.json"}));
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts(), save),
            (std::vector<std::string>{"导出已保存到文件", "文件：./Downloads/x.json"}));
  EXPECT_EQ(saved, exportOf(fixture.db));
  EXPECT_TRUE(clipboard.written.empty());
}

TEST(FullExport, AFailedSaveIsReportedAndNeverFallsBackToTheClipboard) {
  test::TaskDatabase fixture;
  fillToUnits(fixture.db, kExportFileThreshold);
  test::FakeClipboard clipboard;
  const auto fail = [](std::string_view) { return std::optional<std::string>(); };
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::englishTexts(), fail),
            std::vector<std::string>{"Error: Failed to save file"});
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts(), fail),
            std::vector<std::string>{"错误: Failed to save file"});
  EXPECT_TRUE(clipboard.written.empty());
}

TEST(FullExport, AnEmptyDatabaseGoesToTheClipboardInEitherLanguage) {
  test::TaskDatabase fixture;
  test::FakeClipboard clipboard;
  EXPECT_EQ(runFullExport(fixture.db, clipboard, test::chineseTexts()),
            std::vector<std::string>{"已复制到剪贴板"});
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(Json::parse(clipboard.written[0]).size(), 7u);
}

TEST(FullExport, AFailingReadIsShownAsAnError) {
  test::TaskDatabase fixture;
  fixture.db.execute("DROP TABLE global_orders");
  test::FakeClipboard clipboard;
  const auto lines = runFullExport(fixture.db, clipboard, test::englishTexts());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Error: ")) << lines[0];
  EXPECT_TRUE(clipboard.written.empty());
}

TEST(FullExportFile, TheNameIsTheLocalTimeWithColonsAndDotsAsDashes) {
  EXPECT_EQ(exportFileName(model::DateTime::local(2026, 1, 31, 9, 5, 7, 123, 456)),
            "quillmor_export_2026-01-31T09-05-07-123456.json");
  EXPECT_EQ(exportFileName(model::DateTime::local(2026, 1, 31, 9, 5, 7, 120)),
            "quillmor_export_2026-01-31T09-05-07-120.json");
}

// Runs in a temporary working folder with USERPROFILE as the case sets it, and restores both.
class SaveExportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousFolder = std::filesystem::current_path();
    if (const char* profile = std::getenv("USERPROFILE")) {
      m_previousProfile = profile;
    }
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override {
    std::filesystem::current_path(m_previousFolder);
    if (m_previousProfile) {
      ::setenv("USERPROFILE", m_previousProfile->c_str(), 1);
    } else {
      ::unsetenv("USERPROFILE");
    }
  }

  test::TempDir folder;

 private:
  std::filesystem::path m_previousFolder;
  std::optional<std::string> m_previousProfile;
};

TEST_F(SaveExportFile, WithoutUserProfileItGoesToDownloadsUnderTheWorkingFolder) {
  ::unsetenv("USERPROFILE");
  ASSERT_FALSE(std::filesystem::exists(folder.path() / "Downloads"));
  const std::optional<std::string> path = saveExportFile("{}");
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->starts_with("./Downloads/quillmor_export_")) << *path;
  EXPECT_TRUE(path->ends_with(".json"));
  EXPECT_EQ(readFile(folder.path() / *path), "{}");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "Downloads"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SaveExportFile, UserProfileNamesTheFolderAndMissingParentsAreCreated) {
  const std::filesystem::path profile = folder.path() / "home" / "user";
  ::setenv("USERPROFILE", profile.c_str(), 1);
  const std::optional<std::string> path = saveExportFile("text 文本");
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->starts_with(profile.string() + "/Downloads/quillmor_export_")) << *path;
  EXPECT_EQ(readFile(*path), "text 文本");
}

TEST_F(SaveExportFile, AFailedWriteLeavesNoFileBehind) {
  // The name is taken by a folder with something in it, so the final rename fails after the
  // whole text was written to the temporary file.
  const std::filesystem::path target = folder.path() / "out";
  std::filesystem::create_directories(target / "taken.json");
  std::ofstream(target / "taken.json" / "keep") << "x";
  EXPECT_FALSE(writeExportFile(target, "taken.json", std::string(200000, 'a')));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(target)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"taken.json"});

  // A folder that cannot be made (a file is in the way) fails before anything is written.
  std::ofstream(folder.path() / "file") << "x";
  EXPECT_FALSE(writeExportFile(folder.path() / "file" / "Downloads", "a.json", "{}"));
}

TEST_F(SaveExportFile, AnExistingFileOfTheNameIsReplacedWhole) {
  const std::filesystem::path target = folder.path() / "out";
  std::filesystem::create_directories(target);
  std::ofstream(target / "a.json") << std::string(1000, 'x');
  const auto path = writeExportFile(target, "a.json", "{}");
  ASSERT_TRUE(path);
  EXPECT_EQ(readFile(*path), "{}");
}

}  // namespace
}  // namespace qm::exchange
