/*
 * Runs whole-data JSON documents through the full import against test databases and checks the
 * answer text together with the rows that end up stored. Small builders make valid rows, a test
 * alters the member it is about, and the document is then dumped to text, so the reading of the
 * text is exercised along with the storing. Where a document must come back whole, or a refused
 * one must leave no trace, two export texts of the database are compared. The export does not show
 * everything, the reminder id for one, so such columns are read by SQL instead.
 */
#include "exchange/fullimport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/recordreaders.h"
#include "exchange/fullexport.h"
#include "exchange/importedtext.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/planmodel.h"
#include "services/applocalizations.h"
#include "tests/support/clocktexts.h"
#include "tests/support/data/taskdatabase.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/exchange/exchangefixture.h"

namespace qm::exchange {
namespace {

using model::Json;
using model::UuidBytes;
using test::exportOf;
using test::fixedUuid;

// Fixes the language to English so that expected answers can be written as literals. Tests that
// look at reminder calls pass a scheduler; the others leave it null.
std::string importText(data::AppDatabase& db, const std::string& text,
                       engine::ReminderScheduler* reminders = nullptr) {
  return fullImportFromText(db, test::englishTexts(), text, reminders);
}

// Goes through dump(), which throws on text that is not valid UTF-8 and cannot write a key twice.
// Documents that need either, or that are no JSON at all, have to be given to importText as text.
std::string importJson(data::AppDatabase& db, const Json& document,
                       engine::ReminderScheduler* reminders = nullptr) {
  return importText(db, document.dump(), reminders);
}

// Carries no id, so each import of the row stores a new category. Tests that mean a stored row add
// the id with withUuid.
Json category(std::string name, std::int64_t seq = 1) {
  return Json{{"name", std::move(name)}, {"desc", ""}, {"seq", seq}, {"closed", false}};
}

// The definition goes in as JSON text inside a JSON string, not as a nested object. A test can
// therefore replace "json" with text that does not parse while the document around it stays valid.
Json plan(std::string desc) {
  return Json{{"seq", 1}, {"json", test::planJson(desc)}, {"tags_joined", ""}, {"comment", ""}};
}

Json account(std::string name) {
  return Json{{"name", std::move(name)}, {"desc", ""}, {"duration", 0}, {"times", 0},
              {"mode", "count"},         {"seq", 1}};
}

// "assign", like a plan's "json", is a text that holds JSON of its own. "tags_joined" is one text
// with commas between the tags, so the empty text means no tags.
Json task(std::string content, std::int64_t seq = 1) {
  return Json{{"time_type", "floating"},      {"seq", seq},        {"content", std::move(content)},
              {"assign", test::assignJson()}, {"tags_joined", ""}, {"done", false}};
}

// Leaves out id and time zone. A test that needs either adds it, as the merge test does for the
// day in Tokyo.
Json day(std::string date, bool generated) {
  return Json{{"date", std::move(date)}, {"plan_is_updated", generated}};
}

// Takes the row by value, so the caller's row keeps its own state and can be used again, with or
// without an id. An id already in the row is replaced.
Json withUuid(Json row, const UuidBytes& uuid) {
  row["uuid"] = uuid.toJson();
  return row;
}

// Importing into a second, empty database and exporting that one shows any exported value the
// import loses or alters. What the export leaves out cannot show up this way, which is why the two
// counts at the end ask the tables directly.
TEST(FullImport, EveryTableRoundTripsIntoAnEmptyDatabaseByteForByte) {
  test::TaskDatabase source;
  test::fillEveryTable(source.db);
  const std::string text = exportOf(source.db);
  test::TaskDatabase target;
  ASSERT_EQ(importText(target.db, text), "success");
  EXPECT_EQ(exportOf(target.db), text);
  // The row the document does not carry stays empty.
  EXPECT_EQ(target.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM independent_tasks WHERE notification_id IS NOT NULL"),
            0);
  EXPECT_EQ(target.count("potential_tasks"), 0);
}

// Here the rows are already stored under the ids the document names. If they were added instead of
// matched by id, the second export would list them twice and differ from the first.
TEST(FullImport, ImportingTheSameExportAgainOverwritesInPlace) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const std::string before = exportOf(fixture.db);
  // The reminder id is this machine's; the import clears it and leaves the rest as it was.
  ASSERT_EQ(importText(fixture.db, before), "success");
  EXPECT_EQ(exportOf(fixture.db), before);
}

// Starts from filled tables, so a list taken as "replace everything with this" would show as
// missing rows in the last comparison.
TEST(FullImport, EmptyInputAndAnEmptyObject) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const std::string before = exportOf(fixture.db);
  // Empty text is neither a failure nor an import: the answer is empty too, which sets it apart
  // from the "success" that an empty object gets.
  EXPECT_EQ(importText(fixture.db, ""), "");
  EXPECT_EQ(importText(fixture.db, "{}"), "success");
  // Empty arrays take nothing away, the day records included.
  EXPECT_EQ(importText(fixture.db, "{\"eventsInDay\": [], \"globalOrders\": [], \"x\": 1}"),
            "success");
  EXPECT_EQ(exportOf(fixture.db), before);
}

TEST(FullImport, DefaultsFillWhatAHandMadeRowLeavesOut) {
  test::TaskDatabase fixture;
  Json row = category("Home");
  // The row says "deleted", yet the stored status must be applied and the deleted flag below must
  // stay false.
  row["sync_status"] = "deleted";
  ASSERT_EQ(importJson(fixture.db, {{"planCategories", {row}}}), "success");
  const auto stored =
      fixture.db.select(fixture.db.planCategories(), "SELECT * FROM plan_categories");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].syncStatus, model::SyncStatus::applied);
  EXPECT_FALSE(stored[0].enableSync);
  EXPECT_EQ(stored[0].version, 0);
  EXPECT_EQ(stored[0].lastModifiedBy, "");
  EXPECT_FALSE(stored[0].deleted);
  // The comparison is exact, so it relies on nowMillis() giving the same value here as during the
  // import.
  EXPECT_EQ(stored[0].createdAt, model::nowMillis());
  EXPECT_FALSE(stored[0].uuid.isZero());
}

TEST(FullImport, RowsWithoutAnIdOfTheirOwnAreNewRowsEveryTime) {
  // "" and "null" are no id, as for every link: such a row is stored under a new id. The
  // all-zero id is written out for a row stored under it, so it is that row's id.
  test::TaskDatabase fixture;
  // Three spellings of "no id" are tried: the member left out, an empty text and the word "null".
  Json blank = category("blank");
  blank["uuid"] = "";
  Json nullText = category("null text");
  nullText["uuid"] = "null";
  Json zero = withUuid(category("zero"), UuidBytes::zero());
  const Json document{{"planCategories", {category("no uuid"), blank, nullText, zero}}};
  ASSERT_EQ(importJson(fixture.db, document), "success");
  ASSERT_EQ(importJson(fixture.db, document), "success");
  // The first import stores four rows. The second adds the three without an id again and
  // overwrites the one under the all-zero id, so 4 + 3 = 7.
  EXPECT_EQ(fixture.count("plan_categories"), 7);
  // Six different ids for the six rows that came without one: no two of them may share an id,
  // within one import or across both.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT count(DISTINCT uuid) FROM plan_categories WHERE uuid != zeroblob(16)"),
            6);
  EXPECT_EQ(fixture.db.queryScalar<std::string>(
                "SELECT name FROM plan_categories WHERE uuid = zeroblob(16)"),
            "zero");
}

TEST(FullImport, ARowWithAStoredIdOverwritesItAndKeepsColumnsItDoesNotGive) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  // The row gives a name and a seq of 4 but no times, and names the id of a category the fixture
  // has stored.
  ASSERT_EQ(importJson(fixture.db,
                       {{"planCategories", {withUuid(category("Renamed", 4), fixedUuid(10))}}}),
            "success");
  const auto row = fixture.db.selectSingle(
      fixture.db.planCategories(), "SELECT * FROM plan_categories WHERE uuid = ?", fixedUuid(10));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "Renamed");
  EXPECT_EQ(row->seq, 4);
  // The document gives neither time, so both keep what the fixture stored, -5 and 0. Only a new
  // row has a missing creation time filled with the current time.
  EXPECT_EQ(row->updatedAt, -5);
  EXPECT_EQ(row->createdAt, 0);
  // Still the fixture's two categories: the row was overwritten and none was added.
  EXPECT_EQ(fixture.count("plan_categories"), 2);
}

TEST(FullImport, ADayMergesWithTheStoredDayOfItsDateAndStaysGenerated) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);  // 2025-03-14 generated, 2025-03-15 in Tokyo not
  Json tokyo = day("2025-03-15", true);
  tokyo["timezone"] = "Asia/Tokyo";
  // The three rows cover three cases: a stored date given without an id and as not generated, a
  // stored date given as generated, and a new date that claims the id of the stored 14th.
  const Json document{
      {"eventsInDay",
       {day("2025-03-14", false), tokyo, withUuid(day("2025-03-16", false), fixedUuid(1))}}};
  ASSERT_EQ(importJson(fixture.db, document), "success");
  const auto rows =
      fixture.db.select(fixture.db.eventsInDay(), "SELECT * FROM events_in_day ORDER BY date");
  // Ordered by date, the rows are the 14th, the 15th and the 16th. The first two merge with stored
  // days, so only the 16th is added.
  ASSERT_EQ(rows.size(), 3u);
  // Kept generated, so today is never generated twice; marked generated by the import.
  EXPECT_EQ(rows[0].uuid, fixedUuid(1));
  // The flag is true when either side has it: stored true with imported false gives true for the
  // 14th, and stored false with imported true gives true for the 15th.
  EXPECT_TRUE(rows[0].planIsUpdated);
  EXPECT_EQ(rows[1].uuid, fixedUuid(2));
  EXPECT_TRUE(rows[1].planIsUpdated);
  // The id of the stored 14th could only be taken by moving that day; the 16th gets its own.
  EXPECT_EQ(rows[2].date, "2025-03-16");
  // A day is matched by its date before its id counts, so the 14th keeps id 1 and the 16th is
  // stored under another one.
  EXPECT_NE(rows[2].uuid, fixedUuid(1));
}

TEST(FullImport, AnOrderRowMergesWithTheStoredRowOfItsItem) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  // Has no id of its own and can be matched only through the item it names, task 50. Its seq of 9
  // must end up in the row that task already has.
  const Json order{{"entity_type", "task"}, {"entity_uuid", fixedUuid(50).toJson()}, {"seq", 9}};
  Json repointed = withUuid(order, fixedUuid(61));  // the id of the 51st task's row
  repointed["entity_uuid"] = fixedUuid(52).toJson();
  ASSERT_EQ(importJson(fixture.db, {{"globalOrders", {order, repointed}}}), "success");
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT seq FROM global_orders WHERE entity_uuid = ?", fixedUuid(50)),
            9);
  // If the row's own id decided, the stored row 61 would be turned from task 51 to task 52 and
  // this count would be 0. The item decides, so task 51 keeps its place in the order.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE entity_uuid = ?", fixedUuid(51)),
            1);
  EXPECT_EQ(fixture.count("global_orders"), 4);
}

TEST(FullImport, AnOrderRowOfNoItemIsSkipped) {
  test::TaskDatabase fixture;
  // None of these names an item: a number is no id text, and the other three mean "no id". Such a
  // row is passed over and the import still succeeds, while an order row without its seq makes the
  // whole document fail.
  const std::vector<Json> entities{Json(5), Json(""), Json("null"), Json(nullptr)};
  Json orders = Json::array();
  for (const Json& entity : entities) {
    orders.push_back({{"entity_type", "task"}, {"entity_uuid", entity}, {"seq", 1}});
  }
  ASSERT_EQ(importJson(fixture.db, {{"globalOrders", orders}}), "success");
  EXPECT_EQ(fixture.count("global_orders"), 0);
  // The all-zero id names the item stored under it.
  orders = Json::array(
      {{{"entity_type", "task"}, {"entity_uuid", UuidBytes::zero().toJson()}, {"seq", 1}}});
  // The all-zero id is an ordinary id here and is not treated as blank, so the count goes from 0
  // to 1. No task has to be stored under it for the row to be kept.
  ASSERT_EQ(importJson(fixture.db, {{"globalOrders", orders}}), "success");
  EXPECT_EQ(fixture.count("global_orders"), 1);
}

TEST(FullImport, AnImportedTaskWithoutAnOrderRowGetsOneUnderItsSeq) {
  test::TaskDatabase fixture;
  const Json listed = withUuid(task("listed", 3), fixedUuid(1));
  const Json unlisted = withUuid(task("unlisted", 42), fixedUuid(2));
  // Gives task 1 the seq 7 although the task itself says 3, so the check below can tell which of
  // the two numbers was stored.
  const Json order{{"entity_type", "task"}, {"entity_uuid", fixedUuid(1).toJson()}, {"seq", 7}};
  ASSERT_EQ(
      importJson(fixture.db, {{"independentTasks", {listed, unlisted}}, {"globalOrders", {order}}}),
      "success");
  // An order row in the document wins over the task's own seq: 7, not 3.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT seq FROM global_orders WHERE entity_type = 'task' AND entity_uuid = ?",
                fixedUuid(1)),
            7);
  // Task 2 has no order row, so one is made for it from the task's seq, 42. Without such a row the
  // task would have no place in the order.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT seq FROM global_orders WHERE entity_type = 'task' AND entity_uuid = ?",
                fixedUuid(2)),
            42);
}

TEST(FullImport, ALogIsKeptOnlyWhenItsAccountIsStored) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);  // account 21 is soft-deleted
  // Each log is valid but for its unknown reason, so what differs between them is the owner: 90
  // belongs to an account arriving in the same document, 91 to the soft-deleted account 21, and 92
  // to an account that is not stored.
  const auto log = [](const UuidBytes& owner, std::uint8_t id) {
    return Json{{"uuid", fixedUuid(id).toJson()},
                {"progress_id", owner.toJson()},
                {"delta4duration", 1},
                {"reason", "no such reason"}};
  };
  const Json document{{"taskProgressSituations", {withUuid(account("new"), fixedUuid(22))}},
                      {"taskProgressLogs",
                       {log(fixedUuid(22), 90), log(fixedUuid(21), 91), log(fixedUuid(99), 92)}}};
  ASSERT_EQ(importJson(fixture.db, document), "success");
  EXPECT_EQ(fixture.count("task_progress_logs"), 4);
  // An unknown reason does not refuse the row; it is stored as "manualAdjust".
  EXPECT_EQ(fixture.db.queryScalar<std::string>(
                "SELECT reason FROM task_progress_logs WHERE uuid = ?", fixedUuid(90)),
            "manualAdjust");
  // The log without an account is dropped silently: the answer is still "success" and the other
  // rows are stored.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM task_progress_logs WHERE uuid = ?", fixedUuid(92)),
            0);
}

TEST(FullImport, OverwrittenRemindersAreCancelledAndImportedOnesScheduledAfterTheCommit) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);  // task 50: reminder id 77, a reminder on 2025-03-20
  const std::string text = exportOf(fixture.db);
  // Read before and after the import. Writing the new reminder id back into the task must not
  // count as an edit, or each restored task with a reminder would look freshly changed.
  const auto updatedAt = [&] {
    return fixture.db.queryScalar<std::int64_t>(
        "SELECT updated_at FROM independent_tasks WHERE uuid = ?", fixedUuid(50));
  };
  const auto before = updatedAt();
  test::FakeReminders reminders;
  ASSERT_EQ(importText(fixture.db, text, &reminders), "success");
  // The old id has to be read before the row is overwritten, since the import clears it and the
  // reminder could not be cancelled afterwards. The fixture's other task leads to no call.
  EXPECT_EQ(reminders.calls(),
            (std::vector<std::string>{"cancel 77", "schedule Write the report"}));
  // 1001 is the id the fake scheduler handed out. It replaces the cancelled 77, so a later change
  // of the task can find its reminder.
  EXPECT_EQ(fixture.db.queryScalar<std::int64_t>(
                "SELECT notification_id FROM independent_tasks WHERE uuid = ?", fixedUuid(50)),
            1001);
  EXPECT_EQ(updatedAt(), before);
  EXPECT_EQ(exportOf(fixture.db), text);
}

TEST(FullImport, AReminderThatCannotBeScheduledLeavesTheImportStored) {
  test::TaskDatabase source;
  test::fillEveryTable(source.db);
  test::TaskDatabase target;
  test::FakeReminders reminders;
  // Makes scheduling fail. This happens after the commit, when there is nothing left to roll back,
  // so the answer stays "success" and both tasks remain.
  reminders.fail = true;
  ASSERT_EQ(importText(target.db, exportOf(source.db), &reminders), "success");
  EXPECT_EQ(target.count("independent_tasks"), 2);
}

TEST(FullImport, TheMessagesFollowTheActiveLanguage) {
  test::TaskDatabase fixture;
  const auto& zh = services::lookupAppLocalizations("zh");
  // Text that does not parse gets one fixed message, translated whole.
  EXPECT_EQ(fullImportFromText(fixture.db, zh, "{"), "JSON 格式错误");
  // For a refused document only the opening words are translated; the detail after the colon stays
  // in English.
  EXPECT_EQ(fullImportFromText(fixture.db, zh, "[]"),
            "导入失败: the document must be a JSON object, got list");
  EXPECT_EQ(fullImportFromText(fixture.db, zh, "{}"), "success");
}

// Holds the document as text, not as a Json value, because some cases are not valid JSON or hold
// numbers that a Json value would change. The name is used to tell the cases apart when a check
// fails.
struct BadDocument {
  std::string name;
  std::string text;
  // The message, or its start when it ends in "...".
  std::string message;
};

// Alters or adds one member of an otherwise valid task, so a refusal can be put down to that
// member.
Json taskWith(const std::string& key, const Json& value) {
  Json row = task("t");
  row[key] = value;
  return row;
}

// A task whose seq is written as the given number text, which no JSON value holds as written.
std::string withSeqText(const std::string& number) {
  std::string text = Json{{"independentTasks", {taskWith("seq", 0)}}}.dump();
  // Relies on the compact form of dump(): "seq":0 without a space, which is seven characters. If
  // the text were not found, replace would throw rather than leave the document as it was.
  return text.replace(text.find("\"seq\":0"), 7, "\"seq\":" + number);
}

// The key must name another list than planCategories, because an object holds a key only once and
// the row under test would not get in beside the valid category.
Json oneRow(const std::string& key, const Json& row) {
  // A valid category comes first, so a failure later in the document must undo it.
  return Json{{"planCategories", {category("written first")}}, {key, {row}}};
}

std::vector<BadDocument> badDocuments() {
  const std::string failed = "Import failed: ";
  const std::string format = "Invalid JSON format";
  // Two kinds of answer occur: the fixed format message, and the prefix followed by list,
  // zero-based index and member. For integers, 9223372036854775808 is one more than a signed
  // 64-bit value holds; it still parses as an unsigned number and is refused for its size. The
  // number of 30 digits fits neither, is parsed as a floating-point number, and so is refused for
  // its kind.
  std::vector<BadDocument> cases{
      {"not JSON", "{\"planCategories\": [", format},
      {"invalid UTF-8 in a text", "{\"planCategories\": [{\"name\": \"\xC3\x28\"}]}",
       failed + "The text is not valid UTF-8"},
      {"a list at the top", "[{}]", failed + "the document must be a JSON object, got list"},
      {"an element that is no object",
       "{\"planCategories\": [{\"name\": \"a\", \"desc\": \"\", "
       "\"seq\": 1, \"closed\": true}, 7]}",
       failed + "planCategories[1]: must be an object, got integer"},
      {"a required text missing", oneRow("planInfos", {{"seq", 1}}).dump(),
       failed + "planInfos[0]: \"json\" must be a text, got nothing"},
      {"an integer written as 3.0", oneRow("independentTasks", taskWith("seq", 3.0)).dump(),
       failed + "independentTasks[0]: \"seq\" must be an integer, got number"},
      {"an integer beyond 64 bits", withSeqText("9223372036854775808"),
       failed + "independentTasks[0]: \"seq\" does not fit in 64 bits"},
      {"an integer far beyond 64 bits", withSeqText("123456789012345678901234567890"),
       failed + "independentTasks[0]: \"seq\" must be an integer, got number"},
      {"a real given as an integer",
       oneRow("taskProgressSituations",
              [] {
                Json row = account("a");
                // Is dumped as 3, without a fraction. The import goes by how a number is written:
                // 3 is no real, just as 3.0 above is no integer.
                row["float_value"] = 3;
                return row;
              }())
           .dump(),
       failed + "taskProgressSituations[0]: \"float_value\" must be a floating-point number or "
                "null, got integer"},
      {"a time text that is no integer",
       oneRow("independentTasks", taskWith("updated_at", "12x")).dump(), format},
      {"a time text beyond 64 bits",
       oneRow("independentTasks", taskWith("created_at", "99999999999999999999")).dump(),
       failed + "independentTasks[0]: \"created_at\" does not fit in 64 bits"},
      {"a fractional time", oneRow("independentTasks", taskWith("start_at_utc", 1.5)).dump(),
       failed + "independentTasks[0]: \"start_at_utc\" must be an integer, got number"},
      {"a UUID that is not base64", oneRow("independentTasks", taskWith("plan_pk", "!!")).dump(),
       format},
      {"a UUID of the wrong length", oneRow("independentTasks", taskWith("uuid", "AAAA")).dump(),
       failed + "independentTasks[0]: \"uuid\": UUID must be 16 bytes, got 3"},
      {"a wrong kind where a default exists",
       oneRow("independentTasks", taskWith("deleted", "no")).dump(),
       failed + "independentTasks[0]: \"deleted\" must be true, false or null, got text"},
      {"a bad order row after everything else",
       oneRow("globalOrders", {{"entity_uuid", fixedUuid(1).toJson()}}).dump(),
       failed + "globalOrders[0]: \"seq\" must be an integer, got nothing"},
      {"nesting deeper than the limit",
       "{\"x\": " + std::string(70, '[') + std::string(70, ']') + "}",
       failed + "The JSON nests deeper than 64 levels"},
  };
  // One text value past 100,000 characters is refused by its field; the plan's definition is
  // looked into, so a long list of short descriptions in it would still do.
  const std::string overlong(100'001, 'x');
  const std::string tooLong = " is longer than 100,000 characters";
  // One character over the bound in a plain member, which the message names directly.
  cases.push_back({"an overlong task content", oneRow("independentTasks", task(overlong)).dump(),
                   failed + "independentTasks[0]: \"content\"" + tooLong});
  // The message names "desc", the member inside the definition, and not "json", because the length
  // is checked on each text the definition holds.
  cases.push_back({"an overlong description inside a plan's definition",
                   oneRow("planInfos", plan(overlong)).dump(),
                   failed + "planInfos[0]: \"desc\"" + tooLong});
  // The joined text is split at its commas before lengths are checked: "short" passes, the second
  // piece fails, and the message names a single "tag" rather than "tags_joined".
  cases.push_back({"one overlong tag among the joined tags",
                   oneRow("independentTasks", taskWith("tags_joined", "short," + overlong)).dump(),
                   failed + "independentTasks[0]: \"tag\"" + tooLong});
  // The assignment is looked into as well, so the message names "url" and not "assign".
  cases.push_back(
      {"an overlong text inside an assignment",
       oneRow("independentTasks", taskWith("assign", Json{{"url", overlong}}.dump())).dump(),
       failed + "independentTasks[0]: \"url\"" + tooLong});
  cases.push_back({"an overlong plan definition that cannot be read",
                   oneRow("planInfos",
                          [&] {
                            Json row = plan("short");
                            // An opening brace followed by x's is no JSON, so there are no texts
                            // inside to measure. The definition then counts as one text and is
                            // named "json".
                            row["json"] = "{" + overlong;
                            return row;
                          }())
                       .dump(),
                   failed + "planInfos[0]: \"json\"" + tooLong});
  cases.push_back({"an overlong plan comment",
                   oneRow("planInfos",
                          [&] {
                            Json row = plan("short");
                            // The definition is short and readable here, so the comment is the
                            // only overlong text in the row.
                            row["comment"] = overlong;
                            return row;
                          }())
                       .dump(),
                   failed + "planInfos[0]: \"comment\"" + tooLong});
  cases.push_back({"an overlong account description",
                   oneRow("taskProgressSituations",
                          [&] {
                            Json row = account("a");
                            row["desc"] = overlong;
                            return row;
                          }())
                       .dump(),
                   failed + "taskProgressSituations[0]: \"desc\"" + tooLong});
  cases.push_back({"a fractional integer",
                   oneRow("taskProgressSituations",
                          [] {
                            Json row = account("x");
                            // Refused for its kind, like 3.0 in a task: an account's integers are
                            // held to the same rule.
                            row["seq"] = 1.5;
                            return row;
                          }())
                       .dump(),
                   failed + "taskProgressSituations[0]: \"seq\" must be an integer, got number"});
  // The stored rows count too: the fixture holds one live plan and one live account.
  Json plans = Json::array();
  // These plans have no ids, so none overwrites the stored one: 100 new and 1 live make 101, one
  // over the limit. The document alone would be within it.
  for (int i = 0; i < 100; ++i) {
    plans.push_back(plan("plan " + std::to_string(i)));
  }
  cases.push_back({"more plans than the limit", Json{{"planInfos", plans}}.dump(),
                   failed + "the import would make 101 plans that are not deleted; at most 100 "
                            "are allowed"});
  Json accounts = Json::array();
  // Counted the same way: 10 new accounts and the fixture's live one make 11.
  for (int i = 0; i < 10; ++i) {
    accounts.push_back(account("account " + std::to_string(i)));
  }
  // Built by hand because oneRow would wrap the list of accounts in another list. The category
  // still comes first, so there is something to undo.
  cases.push_back(
      {"more accounts than the limit",
       Json{{"planCategories", {category("c")}}, {"taskProgressSituations", accounts}}.dump(),
       failed + "the import would make 11 progress accounts that are not deleted; "
                "at most 10 are allowed"});
  return cases;
}

TEST(FullImport, ABadDocumentIsRefusedWithItsMessageAndChangesNothing) {
  test::TaskDatabase fixture;
  test::fillEveryTable(fixture.db);
  const std::string before = exportOf(fixture.db);
  // The cases share one database, which works because each must leave it as it found it. A case
  // that did store something would make the later comparisons fail too, so the first name reported
  // is the one to look at.
  for (const BadDocument& c : badDocuments()) {
    const std::string message = importText(fixture.db, c.text);
    if (c.message.ends_with("...")) {
      EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 3)))
          << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, c.message) << c.name;
    }
    EXPECT_EQ(exportOf(fixture.db), before) << c.name;
  }
}

// Takes its cases from the shared list of clock texts, so a text added there is tried on the
// import as well.
class FullImportOfClockTexts : public testing::TestWithParam<test::ClockTextCase> {};

TEST_P(FullImportOfClockTexts, ATasksLocalTimeIsStoredAsWrittenAndReadByTheOneClockReader) {
  // A backup restores what the profile held, odd texts included (an older import took
  // "12:59:99"); the program reads the stored text as every stored row: a clock time, or no
  // start time, never a time that rolls over.
  const test::ClockTextCase& c = GetParam();
  test::TaskDatabase fixture;
  Json row = taskWith("local_date", "2025-03-14");
  row["local_time"] = c.text;
  ASSERT_EQ(importJson(fixture.db, {{"independentTasks", {row}}}), "success");
  // Asks for the raw column, because reading the row as a task would already interpret the text.
  EXPECT_EQ(fixture.db.queryScalar<std::string>("SELECT local_time FROM independent_tasks"),
            c.text);
  const auto stored =
      fixture.db.select(fixture.db.independentTasks(), "SELECT * FROM independent_tasks");
  ASSERT_EQ(stored.size(), 1U);
  const model::Task task = data::taskFromRow(stored[0]);
  ASSERT_TRUE(task.date);
  // The date must be read even when the time beside it cannot be, so that an odd time does not
  // cost the task its day.
  EXPECT_EQ(model::dateKey(*task.date), "2025-03-14");
  if (c.kind == test::ClockTextCase::Kind::clock) {
    ASSERT_TRUE(task.startTime);
    // Compared in the form formatHms writes, so the expected text of a case has to be in that form
    // too.
    EXPECT_EQ(model::formatHms(*task.startTime), c.at);
  } else {
    // A time word is no clock time either: a task row holds the time itself.
    EXPECT_FALSE(task.startTime);
  }
}

// The name becomes part of the GoogleTest test name, so the names in the list must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FullImportOfClockTexts, testing::ValuesIn(test::clockTextCases()),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(FullImport, TextsOfExactlyTheBoundAreImported) {
  test::TaskDatabase fixture;
  // 100,000 Chinese characters are 300,000 bytes: the bound counts characters.
  std::string chinese;
  for (int i = 0; i < 100'000; ++i) {
    chinese += "字";
  }
  Json descriptions = Json::array();
  // 2,000 descriptions of 100 characters are 200,000 characters in one definition, twice the
  // bound, while each of them is far below it.
  for (int i = 0; i < 2'000; ++i) {
    descriptions.push_back(std::string(100, 'd'));
  }
  Json longList = plan("x");
  longList["json"] = model::PlanModel::create(descriptions).toJsonString();
  // The joined tags and an assignment's JSON text are longer than the bound; each text in them
  // is within it.
  Json tagged = task("tagged", 3);
  // 100,000 + 1 + 100,000 = 200,001 characters in the joined text, yet each tag has exactly the
  // 100,000 allowed.
  tagged["tags_joined"] = std::string(100'000, 'x') + "," + std::string(100'000, 'y');
  // The braces, quotes and the key add 10 characters, so the JSON text has 100,010 while the
  // address in it has exactly 100,000.
  tagged["assign"] = Json{{"url", std::string(100'000, 'u')}}.dump();
  const Json document{
      {"independentTasks", {task(std::string(100'000, 'a')), task(chinese, 2), tagged}},
      {"planInfos", {longList}}};
  EXPECT_EQ(importJson(fixture.db, document), "success");
}

TEST(FullImport, AnOverlongTextIsNamedInTheActiveLanguage) {
  test::TaskDatabase fixture;
  // The good task comes first, so the index in the message must be 1: it counts from zero over all
  // rows of the list, not just the bad ones.
  const Json document{{"independentTasks", {task("fine"), task(std::string(100'001, 'a'))}}};
  EXPECT_EQ(fullImportFromText(fixture.db, services::lookupAppLocalizations("zh"), document.dump()),
            "导入失败: independentTasks[1]: “content”超过 100,000 个字符");
}

TEST(FullImport, AnyTextMemoryHoldsIsRead) {
  // Over the 64 MiB the import once read: a profile's export has no bound.
  test::TaskDatabase fixture;
  // Blanks between two braces parse as an empty object, so nothing but the size, 67,108,866 bytes,
  // is put to the test.
  const std::string text = "{" + std::string(std::size_t{64} * 1024 * 1024, ' ') + "}";
  EXPECT_EQ(importText(fixture.db, text), "success");
}

// What the import of the parsed document makes of a text: its message and the data after it.
std::string domOutcome(data::AppDatabase& db, const std::string& text) {
  // The yardstick for the test below: it parses the text whole, then hands the document to
  // importAllData, which throws where the text import answers with a message. The catches turn
  // those errors into the same English answers.
  Json document;
  try {
    // The whole text is parsed before any row is looked at, so a syntax error at its end outranks
    // a bad row near its start.
    document = Json::parse(text);
  } catch (const Json::exception&) {
    return "Invalid JSON format";
  }
  // The handler for FormatException has to come first, since the general one below would otherwise
  // add the prefix and the detail to what should be the fixed message.
  try {
    importAllData(db, document);
    return "success";
  } catch (const model::FormatException&) {
    return "Invalid JSON format";
  } catch (const std::exception& e) {
    return std::string("Import failed: ") + e.what();
  }
}

TEST(FullImport, TheTextIsReadAsTheParsedDocumentWouldBe) {
  // Every row names its id: a row without one gets a new random one.
  const std::string a = withUuid(category("A"), fixedUuid(1)).dump();
  const std::string b = withUuid(category("B"), fixedUuid(2)).dump();
  // Belongs to account 7, which the case further down lists after the log. The log can be kept
  // only if accounts are stored before logs, whatever their order in the text.
  const std::string log = Json{
      {"uuid", fixedUuid(3).toJson()},
      {"progress_id", fixedUuid(7).toJson()},
      {"delta4duration", 5},
      {"reason",
       "manualAdjust"}}.dump();
  const std::string accountRow = withUuid(account("kept"), fixedUuid(7)).dump();
  // No expected result is written down: domOutcome decides it from the same text. Json::parse
  // keeps the last value of a repeated key, so with A and then B under one key only B counts, and
  // a bad first list followed by a good one is no failure. A reader that works through the text
  // must therefore not answer at the first bad row it meets.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a key given twice counts its last value",
       R"({"planCategories": [)" + a + R"(], "planCategories": [)" + b + "]}"},
      {"a key given again as no list reads nothing of it",
       R"({"planCategories": [)" + a + R"(], "planCategories": null})"},
      {"a key failing, then given again whole",
       R"({"planCategories": [{"name": 5}], "planInfos": [], "planCategories": [)" + b + "]}"},
      {"keys out of the export's order: a log before its account",
       R"({"taskProgressLogs": [)" + log + R"(], "taskProgressSituations": [)" + accountRow + "]}"},
      {"the first failure by the import's order, not the text's",
       R"({"planInfos": [{"seq": "x"}], "planCategories": [{"name": 5}]})"},
      {"a list inside the list", R"({"planCategories": [[)" + a + "]]}"},
      {"a row holding objects and lists, and a member given twice",
       R"({"planCategories": [{"uuid": "AQAAAAAAAAAAAAAAAAAABA==", "name": "first", "extra": {"a": [1, {"b": [2, 3]}], "c": {}},
            "desc": "", "seq": 2, "closed": false, "name": "second", "more": [[], [{}]]}]})"},
      {"keys it does not read, holding rows of their own",
       R"({"devices": [{"name": 5}], "x": {"planCategories": [1]}, "planCategories": [)" + a +
           "]}"},
      {"a bad row, then text that is no JSON", R"({"planCategories": [{"name": 5}], )"},
      {"scalars at the top of the list", R"({"planCategories": ["x", null, true, 2.5]})"},
      {"a scalar document", "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each way gets its own empty database in every case, so neither finds rows left by the other
    // or by an earlier case.
    test::TaskDatabase read;
    test::TaskDatabase parsed;
    EXPECT_EQ(importText(read.db, c.text), domOutcome(parsed.db, c.text));
    // Equal answers are not enough: two imports can both succeed and store different rows, so the
    // data is compared too.
    EXPECT_EQ(exportOf(read.db), exportOf(parsed.db));
  }
}

}  // namespace
}  // namespace qm::exchange
