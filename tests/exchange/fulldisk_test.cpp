// The main writers on a database that may not grow (a full disk, as SQLite's page-count limit
// simulates it): each fails saying the disk is full and what to do, in the active language, the
// whole write is rolled back, and the same write goes through once there is room again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/eventsindaydao.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/daygeneration.h"
#include "engine/httptransport.h"
#include "engine/taskoperations.h"
#include "exchange/fullimport.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/settingsmodel.h"
#include "services/errormessage.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/exchange/exchangefixture.h"

namespace qm::exchange {
namespace {

using model::Json;
using ::testing::HasSubstr;

// What the start's notice says of a full disk, for a write.
constexpr const char* kFullEnglish =
    "The disk that holds the data file is full: nothing was saved. Free some space on the disk, "
    "then try again.";
constexpr const char* kFullChinese =
    "存放数据文件的磁盘已满：没有保存任何改动。请在该磁盘上腾出一些空间，然后重试。";

class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("the built-in service sends no request");
  }
};

class NoReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    return std::nullopt;
  }
  void cancelReminder(std::int64_t) override {}
};

// Text that needs pages of its own wherever it is stored.
std::string longText(const std::string& start) {
  return start + " " + std::string(6000, 'n');
}

struct FullDiskFixture : test::TaskDatabase {
  NoNetwork network;
  NoReminders reminders;

  FullDiskFixture() {
    // Some stored data of every kind the writers touch: plans, a generated day, tasks.
    std::vector<model::Plan> plans;
    for (int i = 0; i < 30; ++i) {
      Json plan = Json::parse(
          R"({"trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,"comment":""})");
      plan["desc"] = longText("Plan " + std::to_string(i));
      plans.push_back(model::Plan::create(model::PlanModel::fromJson(plan)));
    }
    data::PlanInfosDao(db).insertPlans(plans);
    generate(model::DateTime::zoned("Asia/Shanghai", 2025, 3, 13));
    task = data::IndependentTasksDao(db).insertTask(
        TaskDatabase::task("Renew the passport", test::march14));
  }

  model::SettingsModel settings() const {
    model::SettingsModel s;
    s.timezone = "Asia/Shanghai";
    s.serverUrl = "builtin:";
    return s;
  }

  // The day's generation, or its error.
  std::exception_ptr generate(const model::DateTime& day) {
    engine::DayGenerator generator(db, scheduler, network);
    std::exception_ptr error;
    bool done = false;
    generator.generateTasksOfDate(day, settings(), true)
        .onComplete([&](const std::int64_t&) { done = true; },
                    [&](std::exception_ptr e) {
                      error = e;
                      done = true;
                    });
    for (int i = 0; i < 100 && !done; ++i) {
      scheduler.runPending();
    }
    EXPECT_TRUE(done) << "the generation never ended";
    return error;
  }

  // Every row of every table, in order, as text.
  std::string storedRows() {
    std::string out;
    for (const data::TableBase* table : data::AppDatabase::allTables()) {
      out += table->sqlName() + ":\n";
      for (const data::Row& row :
           db.query("SELECT * FROM " + table->sqlName() + " ORDER BY rowid")) {
        for (const data::SqlValue& value : row.values()) {
          out += value.toString() + "|";
        }
        out += "\n";
      }
    }
    return out;
  }

  // The file may not take another page.
  void fillTheDisk() {
    db.execute("VACUUM");
    const std::int64_t pages = db.queryScalar<std::int64_t>("PRAGMA page_count").value_or(0);
    ASSERT_EQ(db.queryScalar<std::int64_t>("PRAGMA max_page_count = " + std::to_string(pages)),
              pages);
  }

  void freeTheDisk() { db.execute("PRAGMA max_page_count = 1073741823"); }

  model::UuidBytes task;
};

// A writer of the program as a user meets it: it returns the text the page shows for a
// failure in the given language ("" for none). The pages put "Error: " before it.
struct Writer {
  const char* name;
  std::function<std::string(FullDiskFixture&, const services::AppLocalizations&)> write;
  friend void PrintTo(const Writer& c, std::ostream* out) { *out << c.name; }
};

std::string failureOf(const services::AppLocalizations& texts, const std::function<void()>& write) {
  try {
    write();
    return "";
  } catch (const std::exception&) {
    return services::errorMessage(std::current_exception(), texts);
  }
}

std::vector<Writer> writers() {
  return {
      {"GeneratingADay",
       [](FullDiskFixture& f, const services::AppLocalizations& texts) {
         const std::exception_ptr error =
             f.generate(model::DateTime::zoned("Asia/Shanghai", 2025, 3, 14));
         return services::errorMessage(error, texts);
       }},
      {"ImportingAllData",
       [](FullDiskFixture& f, const services::AppLocalizations& texts) {
         Json tasks = Json::array();
         for (int i = 0; i < 20; ++i) {
           tasks.push_back({{"time_type", "floating"},
                            {"seq", i},
                            {"content", longText("Imported " + std::to_string(i))},
                            {"assign", test::assignJson()},
                            {"tags_joined", ""},
                            {"done", false}});
         }
         const std::string result = fullImportFromText(
             f.db, texts, Json{{"independentTasks", tasks}}.dump(), &f.reminders);
         return result == "success" ? std::string() : result;
       }},
      {"SavingAnEditedTask",
       [](FullDiskFixture& f, const services::AppLocalizations& texts) {
         return failureOf(texts, [&] {
           const model::Task loaded = data::IndependentTasksDao(f.db).getTask(f.task).value();
           model::Task edited = loaded;
           edited.content = longText("Renew the passport before the trip");
           engine::TaskOperations(f.db, f.reminders, std::nullopt)
               .saveTaskDraft(engine::TaskDraft{loaded, edited});
         });
       }},
      {"AddingATask",
       [](FullDiskFixture& f, const services::AppLocalizations& texts) {
         return failureOf(texts, [&] {
           data::IndependentTasksDao(f.db).insertTask(
               test::TaskDatabase::task(longText("Book the flights"), test::march14));
         });
       }},
  };
}

class FullDiskTest : public ::testing::TestWithParam<Writer> {};

TEST_P(FullDiskTest, TheWriteFailsClearlyAndLeavesTheStoredDataAsItWas) {
  const Writer& writer = GetParam();
  FullDiskFixture fixture;
  const std::string before = fixture.storedRows();
  fixture.fillTheDisk();

  EXPECT_THAT(writer.write(fixture, test::englishTexts()), HasSubstr(kFullEnglish));
  EXPECT_THAT(writer.write(fixture, test::chineseTexts()), HasSubstr(kFullChinese));
  EXPECT_EQ(fixture.storedRows(), before);
  EXPECT_FALSE(fixture.db.inTransaction());
  EXPECT_EQ(fixture.db.queryScalar<std::string>("PRAGMA integrity_check"), "ok");

  // With room again the same write goes through: nothing of the failed one is left in the way.
  fixture.freeTheDisk();
  EXPECT_EQ(writer.write(fixture, test::englishTexts()), "");
  EXPECT_NE(fixture.storedRows(), before);
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest, ::testing::ValuesIn(writers()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FullDisk, AFailedGenerationLeavesTheDayToBeGeneratedLater) {
  FullDiskFixture fixture;
  const model::DateTime day = model::DateTime::zoned("Asia/Shanghai", 2025, 3, 14);
  fixture.fillTheDisk();
  ASSERT_NE(fixture.generate(day), nullptr);
  engine::DayGenerator generator(fixture.db, fixture.scheduler, fixture.network);
  EXPECT_FALSE(generator.isDayGenerated(day));
  fixture.freeTheDisk();
  EXPECT_EQ(fixture.generate(day), nullptr);
  EXPECT_TRUE(generator.isDayGenerated(day));
}

}  // namespace
}  // namespace qm::exchange
