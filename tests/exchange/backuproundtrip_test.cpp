// A whole-data export of whatever a profile holds imports into an empty profile and gives back
// the same rows: odd rows as an older version or another program may have left them, copies
// made at the text bound, and texts with every kind of character.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/planoperations.h"
#include "engine/taskoperations.h"
#include "exchange/fullexport.h"
#include "exchange/fullimport.h"
#include "model/jsontext.h"
#include "model/planmodel.h"
#include "services/textlimits.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/exchange/exchangefixture.h"

namespace qm::exchange {
namespace {

using data::SqlValue;
using model::Json;
using test::fixedUuid;

using Columns = std::vector<std::pair<std::string, SqlValue>>;

SqlValue bytes(const model::UuidBytes& uuid) {
  return SqlValue(SqlValue::Blob(uuid.bytes().begin(), uuid.bytes().end()));
}

const SqlValue kZeroId = SqlValue(SqlValue::Blob(16, 0));

// A row written straight into the table, as another program or an older version writes it:
// the given columns over plain values for the rest.
void insertRaw(data::AppDatabase& db, const std::string& table, Columns base, const Columns& given);

// Every task the program stores has its order row; one without is repaired by the import, a
// case of its own.
void insertOrderOf(data::AppDatabase& db, const Columns& task) {
  Columns order{{"uuid", SqlValue(SqlValue::Blob(16, 0xEE))}};
  for (const auto& [name, value] : task) {
    if (name == "uuid") {
      SqlValue::Blob id = value.blob();
      id[0] = 0xEE;
      order.front().second = SqlValue(std::move(id));
      order.emplace_back("entity_uuid", value);
    } else if (name == "seq" || name == "updated_at" || name == "created_at") {
      order.emplace_back(name, value);
    }
  }
  order.emplace_back("entity_type", "task");
  insertRaw(db, "global_orders", order, {});
}

void insertRaw(data::AppDatabase& db, const std::string& table, Columns base,
               const Columns& given) {
  for (const auto& [name, value] : given) {
    bool replaced = false;
    for (auto& column : base) {
      if (column.first == name) {
        column.second = value;
        replaced = true;
      }
    }
    if (!replaced) {
      base.emplace_back(name, value);
    }
  }
  std::string names;
  std::string marks;
  for (const auto& column : base) {
    names += (names.empty() ? "\"" : ", \"") + column.first + "\"";
    marks += marks.empty() ? "?" : ", ?";
  }
  data::Statement statement =
      db.prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
  int index = 1;
  for (const auto& column : base) {
    statement.bindFrom(index++, column.second);
  }
  while (statement.step()) {
  }
  if (table == "independent_tasks") {
    insertOrderOf(db, base);
  }
}

Columns syncColumns(std::uint8_t id) {
  return {{"uuid", bytes(fixedUuid(id))},
          {"updated_at", std::int64_t{1741939200000} + id},
          {"created_at", std::int64_t{1741939100000}}};
}

Columns rawTask(std::uint8_t id) {
  Columns row = syncColumns(id);
  row.insert(row.end(), {{"timezone", ""},
                         {"time_type", "floating"},
                         {"start_at_utc", 0},
                         {"local_date", "2025-03-14"},
                         {"local_time", ""},
                         {"seq", id},
                         {"content", "raw task"},
                         {"assign", test::assignJson()},
                         {"tags_joined", ""},
                         {"done", false},
                         {"deleted", false}});
  return row;
}

Columns rawPlan(std::uint8_t id) {
  Columns row = syncColumns(id);
  row.insert(row.end(), {{"timezone", ""},
                         {"seq", id},
                         {"json", test::planJson("raw plan")},
                         {"tags_joined", ""},
                         {"off", false},
                         {"deleted", true},
                         {"comment", ""}});
  return row;
}

Columns rawCategory(std::uint8_t id) {
  Columns row = syncColumns(id);
  row.insert(
      row.end(),
      {{"name", "raw category"}, {"desc", ""}, {"seq", id}, {"closed", false}, {"deleted", false}});
  return row;
}

Columns rawDay(std::uint8_t id) {
  Columns row = syncColumns(id);
  row.insert(row.end(), {{"timezone", ""}, {"date", "2025-03-14"}, {"plan_is_updated", true}});
  return row;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// Characters of every kind a text can hold: escapes, controls, a NUL, non-Latin scripts,
// combining marks, right-to-left text, emoji outside the basic plane, separators JSON leaves
// alone but JavaScript does not.
const std::string kEveryKind =
    std::string("tab\t nl\n cr\r quote\" back\\ slash/ bell\x07 nul") + std::string(1, '\0') +
    " 中文 日本語 한국어 e\xCC\x81 \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA "
    "\xF0\x9F\x98\x80\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 "
    "\xE2\x80\xA8\xE2\x80\xA9 \xEF\xBB\xBF \x7F";

struct Profile {
  test::TaskDatabase fixture;
  test::FakeReminders reminders;
  engine::TaskOperations tasks{fixture.db, reminders, std::nullopt};
  engine::PlanOperations plans{fixture.db, reminders};
};

struct OddRow {
  std::string name;
  std::function<void(Profile&)> store;
};

model::UuidBytes storeTask(Profile& profile, std::string content,
                           std::vector<std::string> tags = {}) {
  model::Task task = test::TaskDatabase::task(std::move(content), test::march14);
  task.tag = std::move(tags);
  return data::IndependentTasksDao(profile.fixture.db).insertTask(task);
}

model::UuidBytes storePlan(Profile& profile, const Json& desc) {
  model::Plan plan;
  plan.model = model::PlanModel::create(desc);
  return data::PlanInfosDao(profile.fixture.db).insertPlan(plan);
}

std::vector<OddRow> oddRows() {
  std::vector<OddRow> rows;
  const auto raw = [&rows](std::string name, std::string table, Columns base, Columns given) {
    rows.push_back(
        {std::move(name), [=](Profile& p) { insertRaw(p.fixture.db, table, base, given); }});
  };
  std::uint8_t id = 100;
  for (const std::string assign :
       {"", "{", "{\"to\":\"boss\"}", "[]", "7", "null", "{\"to\":5}", "{\"url\":\"\xFF\"}"}) {
    raw("an assignment that cannot be read: " + assign, "independent_tasks", rawTask(++id),
        {{"assign", assign}});
  }
  for (const std::string style : {"", "{", "{\"reminder\":\"yes\"}", "[1]"}) {
    raw("a style that cannot be read: " + style, "independent_tasks", rawTask(++id),
        {{"style", style}});
  }
  raw("an unknown time type", "independent_tasks", rawTask(++id), {{"time_type", "sometimes"}});
  raw("an empty time type", "independent_tasks", rawTask(++id), {{"time_type", ""}});
  raw("a date that is no date", "independent_tasks", rawTask(++id), {{"local_date", "2025-13-01"}});
  raw("a date that is a word", "independent_tasks", rawTask(++id), {{"local_date", "yesterday"}});
  for (const std::string time : {"25:99", "noon", "12:59:99", "-0:30"}) {
    raw("a clock time that is no time: " + time, "independent_tasks", rawTask(++id),
        {{"local_time", time}});
  }
  raw("an unknown zone", "independent_tasks", rawTask(++id),
      {{"timezone", "Mars/Base"}, {"time_type", "absolute"}, {"start_at_utc", 1742434200000}});
  raw("instants at the 64-bit limits", "independent_tasks", rawTask(++id),
      {{"start_at_utc", std::numeric_limits<std::int64_t>::min()},
       {"completed_at", std::numeric_limits<std::int64_t>::max()},
       {"seq", std::numeric_limits<std::int64_t>::min()}});
  raw("texts of every kind", "independent_tasks", rawTask(++id),
      {{"content", kEveryKind}, {"tags_joined", "中文," + kEveryKind}});
  raw("content of exactly the bound in four-byte characters", "independent_tasks", rawTask(++id),
      {{"content", repeated("\xF0\x9F\x98\x80", services::kMaxTextChars)}});
  raw("a task with the all-zero id", "independent_tasks", rawTask(++id), {{"uuid", kZeroId}});
  raw("a sync status no one writes", "independent_tasks", rawTask(++id),
      {{"sync_status", "conflict"}, {"last_modified_by", kEveryKind}, {"version", -3}});
  raw("a plan definition that is not JSON", "plan_infos", rawPlan(++id), {{"json", "{\"desc\":"}});
  raw("a plan definition that is empty", "plan_infos", rawPlan(++id), {{"json", ""}});
  raw("a plan definition that is no object", "plan_infos", rawPlan(++id), {{"json", "[1]"}});
  raw("a plan definition of the wrong shape", "plan_infos", rawPlan(++id),
      {{"json", "{\"desc\":\"d\",\"trigger\":5}"}});
  raw("a plan definition nested past the reader's depth", "plan_infos", rawPlan(++id),
      {{"json", "{\"desc\":" + std::string(100, '[') + std::string(100, ']') + "}"}});
  raw("a plan of an unknown zone with texts of every kind", "plan_infos", rawPlan(++id),
      {{"timezone", "Mars/Base"},
       {"comment", kEveryKind},
       {"json", model::PlanModel::create(Json(kEveryKind)).toJsonString()}});
  raw("a category named with every kind of character", "plan_categories", rawCategory(++id),
      {{"name", kEveryKind}, {"desc", kEveryKind}});
  raw("a day record of a date that is no date", "events_in_day", rawDay(++id),
      {{"date", "yesterday"}, {"timezone", "Mars/Base"}});

  // Through the program's own operations.
  const std::string bound(services::kMaxTextChars, 'a');
  const std::string chineseBound = repeated("字", services::kMaxTextChars);
  rows.push_back({"a copy of a task of the bound's length",
                  [=](Profile& p) { p.tasks.copyTask(storeTask(p, bound)); }});
  rows.push_back({"a copy of a task of the bound's length in Chinese",
                  [=](Profile& p) { p.tasks.copyTask(storeTask(p, chineseBound)); }});
  rows.push_back({"a copy of a plan whose description is of the bound's length",
                  [=](Profile& p) { p.plans.copy(storePlan(p, Json(bound))); }});
  rows.push_back(
      {"a copy of a plan whose first description is of the bound's length", [=](Profile& p) {
         p.plans.copy(storePlan(p, Json::array({chineseBound, "b"})));
       }});
  rows.push_back({"a task whose tags together are longer than the bound", [=](Profile& p) {
                    storeTask(p, "tagged",
                              {std::string(services::kMaxTextChars, 'x'),
                               std::string(services::kMaxTextChars, 'y')});
                  }});
  rows.push_back(
      {"the rows every table holds", [](Profile& p) { test::fillEveryTable(p.fixture.db); }});
  return rows;
}

// The rows of the exported tables, every stored value with its storage class, ordered by id;
// the reminder id is this machine's and no part of a backup. With `asImported`, each value as the
// import stores what the export wrote for it: a text that is not UTF-8 with U+FFFD for each bad
// byte, an empty style as no style.
std::vector<std::string> tableRows(data::AppDatabase& db, const std::string& table,
                                   bool asImported = false) {
  std::vector<std::string> out;
  const data::QueryResult result = db.query("SELECT * FROM " + table + " ORDER BY uuid");
  for (const data::Row& row : result) {
    std::string text;
    for (int i = 0; i < row.columnCount(); ++i) {
      const std::string_view name = row.columnName(i);
      if (name == "notification_id") {
        continue;
      }
      SqlValue value = row.values()[static_cast<std::size_t>(i)];
      if (asImported && value.type() == data::SqlType::text) {
        std::string quoted;
        model::appendJsonStringReplacingInvalid(quoted, value.text());
        value = SqlValue(Json::parse(quoted).get<std::string>());
        if (name == "style" && value.text().empty()) {
          value = SqlValue();
        }
      }
      text += std::string(name) + "=" + value.toString() + " ";
    }
    out.push_back(std::move(text));
  }
  return out;
}

const std::vector<std::string>& exportedTables() {
  static const std::vector<std::string> tables{
      "events_in_day",      "plan_categories", "task_progress_situations",
      "task_progress_logs", "plan_infos",      "independent_tasks",
      "global_orders"};
  return tables;
}

// Exports the source, imports it into an empty profile and compares the tables row by row,
// naming each row that differs.
void expectRoundTrip(data::AppDatabase& source) {
  std::string text;
  try {
    text = test::exportOf(source);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the export fails: " << e.what();
    return;
  }
  test::TaskDatabase target;
  const std::string result = fullImportFromText(target.db, test::englishTexts(), text);
  if (result != "success") {
    ADD_FAILURE() << "the import fails: " << result.substr(0, 300);
    return;
  }
  for (const std::string& table : exportedTables()) {
    const auto got = tableRows(target.db, table);
    const auto want = tableRows(source, table, true);
    EXPECT_EQ(got.size(), want.size()) << table;
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      // A row is long; the start of each is enough to tell which one differs.
      EXPECT_TRUE(got[i] == want[i])
          << table << " row " << i << "\n  got:  " << got[i].substr(0, 600)
          << "\n  want: " << want[i].substr(0, 600);
    }
  }
}

TEST(BackupRoundTrip, EveryStorableRowComesBackRowByRow) {
  Profile source;
  for (const OddRow& row : oddRows()) {
    row.store(source);
  }
  expectRoundTrip(source.fixture.db);
}

TEST(BackupRoundTrip, EachOddRowComesBackOnItsOwn) {
  // One at a time as well: a row that another one hides in the whole (the same id, a merged
  // day) still has to come back.
  for (const OddRow& row : oddRows()) {
    SCOPED_TRACE(row.name);
    Profile source;
    row.store(source);
    expectRoundTrip(source.fixture.db);
  }
}

TEST(BackupRoundTrip, ABadByteIsExportedAsTheReplacementCharacter) {
  Profile source;
  insertRaw(source.fixture.db, "independent_tasks", rawTask(1),
            {{"content", "a\xC3(b\xFF\xE2\x82"}, {"assign", "{\"url\":\"\xF0\x9F\x98\"}"}});
  const Json document = Json::parse(test::exportOf(source.fixture.db));
  const Json& task = document["independentTasks"][0];
  EXPECT_EQ(task["content"], "a\uFFFD(b\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(task["assign"], "{\"url\":\"\uFFFD\uFFFD\uFFFD\"}");
}

// A real number where a time belongs (another program's) is read as the whole number of
// milliseconds, as a whole-number column reads one: the task is listed, exported with that
// number and imported again, where it was left out of the backup before.
TEST(BackupRoundTrip, ARealInATimeColumnComesBackAsTheWholeNumberTheProgramReads) {
  Profile source;
  insertRaw(source.fixture.db, "independent_tasks", rawTask(1),
            {{"timezone", "Asia/Shanghai"},
             {"time_type", "absolute"},
             {"start_at_utc", 1.7424342e12},
             {"done", true},
             {"completed_at", 1741939300000.75}});
  const Json document = Json::parse(test::exportOf(source.fixture.db));
  ASSERT_EQ(document["independentTasks"].size(), 1u);
  EXPECT_EQ(document["independentTasks"][0]["start_at_utc"], 1742434200000);
  EXPECT_EQ(document["independentTasks"][0]["completed_at"], 1741939300000);

  test::TaskDatabase target;
  ASSERT_EQ(fullImportFromText(target.db, test::englishTexts(), document.dump()), "success");
  EXPECT_EQ(target.db.queryScalar<std::string>(
                "SELECT typeof(start_at_utc) || ' ' || start_at_utc || ' ' || "
                "typeof(completed_at) || ' ' || completed_at FROM independent_tasks"),
            "integer 1742434200000 integer 1741939300000");
}

TEST(BackupRoundTrip, ACopyAtTheBoundStaysWithinIt) {
  Profile source;
  const std::string chinese = repeated("字", services::kMaxTextChars);
  const model::UuidBytes copy = source.tasks.copyTask(storeTask(source, chinese));
  const auto content = source.fixture.db.queryScalar<std::string>(
      "SELECT content FROM independent_tasks WHERE uuid = ?", copy);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(services::characterCount(*content), services::kMaxTextChars);
  EXPECT_EQ(*content, "Clone - " + repeated("字", services::kMaxTextChars - 8));
}

}  // namespace
}  // namespace qm::exchange
