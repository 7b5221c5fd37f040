/*
 * Checks the typed table layer, from single column converters up to whole tables in a real SQLite
 * file. Partial rows, the companions, pass a write check, become column values and are written by
 * insert, upsert, update or insertRows. They are then read back through mapRow, or with plain SQL
 * where the stored form itself matters. Tests on TablesTest each get their own directory, clock
 * and database, so they share no rows; the others work on converters, rows and companions alone
 * and open no database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "model/logger.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"
#include "tests/support/uuids.h"

namespace qm::data {
namespace {

using model::SyncStatus;
using model::TaskType;
using model::UuidBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using test::uuidNo;

// Keeps the order of the columns, since callers compare the result with ElementsAre, which fails
// on a different order as well as on a different key.
std::vector<std::string> keysOf(const ColumnValues& columns) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : columns) {
    keys.push_back(key);
  }
  return keys;
}

// ---- Converters ---------------------------------------------------------------------------

TEST(Converters, AUuidBlobMustHoldSixteenBytes) {
  // The lengths are the empty blob and one byte to either side of 16. The text is compared whole
  // because the row mapping tests below expect the same words as the reason in a warning.
  for (std::size_t length : {0u, 15u, 17u}) {
    const std::vector<std::uint8_t> bytes(length, 1);
    try {
      UuidBlobConverter::fromSql(bytes);
      FAIL() << length;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "UUID must be 16 bytes, got " + std::to_string(length));
    }
  }
  EXPECT_EQ(UuidBlobConverter::fromSql(uuidNo(9).bytes()), uuidNo(9));
}

TEST(Converters, TheBlobHoldsTheBytesInTheOrderOfTheTextForm) {
  // Other programs read the column as the UUID in its text form, so the byte order is fixed.
  const std::vector<std::uint8_t> stored{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                         0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  const UuidBytes id = UuidBlobConverter::fromSql(stored);
  EXPECT_EQ(id.toString(), "01234567-89ab-cdef-fedc-ba9876543210");
  EXPECT_EQ(UuidBlobConverter::toSql(id), stored);
}

// A none text is written as a text and not as NULL, and that same text reads back as none. The
// uuid converter hands none through unchanged in both directions.
TEST(Converters, NullableFormsPassNone) {
  EXPECT_EQ(NullableUuidBlobConverter::toSql(std::nullopt), std::nullopt);
  EXPECT_EQ(NullableUuidBlobConverter::fromSql(std::nullopt), std::nullopt);
  EXPECT_EQ(NullableUuidBlobConverter::fromSql(uuidNo(3).toBytes()), uuidNo(3));
  EXPECT_EQ(NullableTextConverter::toSql(std::nullopt), "");
  EXPECT_EQ(NullableTextConverter::toSql(std::string()), "");
  EXPECT_EQ(NullableTextConverter::fromSql(""), std::nullopt);
  EXPECT_EQ(NullableTextConverter::fromSql("Asia/Shanghai"), "Asia/Shanghai");
}

// A text that names no status does not fail the read but gives pending, so a row with a strange
// status stays readable. The match minds case: "Applied" becomes pending, not applied.
TEST(Converters, SyncStatusByExactNameElsePending) {
  const std::vector<std::pair<const char*, SyncStatus>> cases = {
      {"pending", SyncStatus::pending}, {"applied", SyncStatus::applied},
      {"ignore", SyncStatus::ignore},   {"conflict", SyncStatus::conflict},
      {"Applied", SyncStatus::pending}, {"", SyncStatus::pending},
      {"done", SyncStatus::pending}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SyncStatusConverter::fromSql(text), expected) << text;
  }
  EXPECT_EQ(SyncStatusConverter::toSql(SyncStatus::conflict), "conflict");
}

// Unlike the sync status there is no fallback, as either type would be a wrong claim about the
// item. Case counts here too: "pTask" is read and "ptask" throws. A throw here makes the whole row
// unreadable, which a select answers by leaving the row out.
TEST(Converters, TaskTypeByExactNameElseAnError) {
  EXPECT_EQ(TaskTypeConverter::fromSql("pTask"), TaskType::pTask);
  EXPECT_EQ(TaskTypeConverter::fromSql("task"), TaskType::task);
  EXPECT_EQ(TaskTypeConverter::toSql(TaskType::pTask), "pTask");
  for (const char* text : {"Task", "ptask", "", "order"}) {
    try {
      TaskTypeConverter::fromSql(text);
      FAIL() << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "No enum value with that name");
    }
  }
}

// ---- Write checks -------------------------------------------------------------------------

TEST(WriteCheck, AnOrderRowWithoutSeqFailsWithOneLine) {
  // Passing true checks the companion as an insert, where an absent required column is a failure.
  // The times, version and sync status are absent as well, but the match on exactly one entry
  // shows that they are not reported: they are filled in at the write or by a column default.
  const auto companion = GlobalOrdersCompanion{
      .uuid = uuidNo(1), .entityType = TaskType::task, .entityUuid = uuidNo(2)};
  EXPECT_THAT(GlobalOrders::checkIntegrity(companion, true),
              ElementsAre(Pair("seq", "This value was required, but isn't present")));
}

TEST(WriteCheck, FailuresComeInColumnOrder) {
  // Only timeType and changed are missing among the fields a caller has to give. The optional
  // fields set to std::nullopt are present with the value none, so they raise no failure.
  const PotentialTasksCompanion companion{.timezone = std::nullopt,
                                          .startAtUtc = 0,
                                          .localDate = std::nullopt,
                                          .localTime = std::nullopt,
                                          .uuid = uuidNo(1),
                                          .planPk = uuidNo(2),
                                          .seq = 1,
                                          .content = "c",
                                          .deleted = false};
  const WriteCheckResult result = PotentialTasks::checkIntegrity(companion, true);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].first, "timeType");
  EXPECT_EQ(result[1].first, "changed");
}

TEST(WriteCheck, APartialRowValidAsAnUpdateIsNotValidAsAnInsert) {
  // One companion goes through both modes. An update may leave columns out because the stored row
  // keeps them; an insert has no stored row to fall back on, so each missing required column is
  // listed by name.
  const PlanCategoriesCompanion onlyDeleted{.deleted = true};
  EXPECT_THAT(PlanCategories::checkIntegrity(onlyDeleted, false), IsEmpty());
  const WriteCheckResult onInsert = PlanCategories::checkIntegrity(onlyDeleted, true);
  std::vector<std::string> fields;
  for (const auto& [field, message] : onInsert) {
    fields.push_back(field);
    EXPECT_EQ(message, "This value was required, but isn't present");
  }
  // uuid is converted: the table's NOT NULL decides, not the check.
  EXPECT_THAT(fields, ElementsAre("name", "desc", "seq", "closed"));
}

TEST(WriteCheck, DefaultedAndConvertedColumnsPass) {
  EXPECT_THAT(Devices::checkIntegrity(DevicesCompanion::insert("a", "b"), true), IsEmpty());
  // The plan's uuid is missing, yet the check passes because that column goes through a converter.
  // The same companion is given to a real insert further down, where SQLite refuses it.
  const PlanStateInDaysCompanion withoutPlan{
      .timezone = std::nullopt, .date = "2025-01-01", .status = 1, .needDel = false};
  EXPECT_THAT(PlanStateInDays::checkIntegrity(withoutPlan, true), IsEmpty());
}

// Members are built in the order written and destroyed in reverse, so the database goes first,
// before the scheduler, the clock and the directory that holds its file. Keep db last when adding
// members it depends on.
class TablesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // The clock counts milliseconds and the stamped columns hold seconds, so a row written at this
  // start has 1'000'000 in its time columns.
  test::ScopedManualClock clock{1'000'000'000};
  test::ManualScheduler scheduler;
  AppDatabase db{dir.file("quillmor.db"), scheduler};
};

TEST_F(TablesTest, ARefusedInsertThrowsTheStatedMessageAndWritesNothing) {
  const auto companion = GlobalOrdersCompanion{
      .uuid = UuidBytes(), .entityType = TaskType::task, .entityUuid = UuidBytes()};
  // The companion's text form shows each field as Value(...) or Value.absent(), so the message
  // tells a caller both what was given and what was forgotten.
  const std::string rowText =
      "GlobalOrdersCompanion(uuid: Value(00000000-0000-0000-0000-000000000000), "
      "updatedAt: Value.absent(), createdAt: Value.absent(), version: Value.absent(), "
      "syncStatus: Value.absent(), lastModifiedBy: Value.absent(), enableSync: Value.absent(), "
      "entityType: Value(TaskType.task), "
      "entityUuid: Value(00000000-0000-0000-0000-000000000000), seq: Value.absent(), "
      "rowid: Value.absent())";
  try {
    db.insert(db.globalOrders(), companion);
    FAIL();
  } catch (const InvalidDataException& error) {
    // The bullet is spelled as its three UTF-8 bytes, so the expected text does not hang on the
    // encoding the source is compiled with. One such line follows for each failed column, here
    // just seq.
    const std::string message = "Sorry, " + rowText +
                                " cannot be used for that because: \n"
                                "\xE2\x80\xA2 seq: This value was required, but isn't present\n";
    EXPECT_EQ(std::string(error.what()), message);
    EXPECT_EQ(error.toString(), "InvalidDataException: " + message);
  }
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM global_orders"), 0);
}

// The write check lets this row through, so the statement reaches SQLite and the failure arrives
// as a DatabaseException, not an InvalidDataException. Its code is the extended one, which tells a
// NOT NULL failure from other broken constraints.
TEST_F(TablesTest, AMissingConvertedColumnIsLeftToNotNull) {
  const PlanStateInDaysCompanion withoutPlan{
      .timezone = std::nullopt, .date = "2025-01-01", .status = 1, .needDel = false};
  try {
    db.insert(db.planStateInDays(), withoutPlan);
    FAIL();
  } catch (const DatabaseException& error) {
    EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_NOTNULL);
  }
}

TEST_F(TablesTest, UniqueKeysAndChecksAreEnforcedBySqlite) {
  // The second row has its own uuid and seq but names the same item with the same type, and is
  // refused. The unique key therefore spans the entity type and entity uuid together.
  db.insert(db.globalOrders(),
            GlobalOrdersCompanion::insert(uuidNo(1), TaskType::task, uuidNo(9), 1));
  EXPECT_THROW(db.insert(db.globalOrders(),
                         GlobalOrdersCompanion::insert(uuidNo(2), TaskType::task, uuidNo(9), 2)),
               DatabaseException);
  // The same item as a potential task is another key.
  EXPECT_NO_THROW(db.insert(
      db.globalOrders(), GlobalOrdersCompanion::insert(uuidNo(3), TaskType::pTask, uuidNo(9), 3)));
  // Plain SQL goes past companions and write checks, so here only the CHECK on the column itself
  // can refuse the 2.
  EXPECT_THROW(db.execute("UPDATE global_orders SET enable_sync = 2"), DatabaseException);
}

// ---- Typed writes -------------------------------------------------------------------------

TEST_F(TablesTest, AnUpdateWithoutColumnsRunsNothing) {
  // With no field present there are no columns to set, and an UPDATE without a SET column is not
  // valid SQL. The call has to answer 0 changed rows without a statement, whatever the condition
  // says; "1" would hold for each row.
  EXPECT_EQ(db.update(db.planCategories(), PlanCategoriesCompanion{}, "1"), 0);
  EXPECT_THAT(PlanCategories::toColumns(PlanCategoriesCompanion{}), IsEmpty());
}

// A field has three states: absent, present with a value, and present with none. Assigning
// std::nullopt makes the field present, so its column joins the SET list; only a field that is not
// named at all leaves its column alone.
TEST_F(TablesTest, APresentNoneWritesTheStoredFormAndAnAbsentFieldKeepsTheStoredValue) {
  const UuidBytes plan = uuidNo(1);
  db.insert(db.planInfos(), PlanInfosCompanion::insert(plan, "Asia/Shanghai", 1, "{}", "a,b", false,
                                                       false, "", {.category = uuidNo(5)}));
  // Selects anew on each call, so every expectation sees what is stored at that moment. The
  // dereference relies on the one row inserted above still being there and readable.
  auto read = [&] { return *db.selectSingle(db.planInfos(), "SELECT * FROM plan_infos"); };
  EXPECT_EQ(read().timezone, "Asia/Shanghai");
  EXPECT_EQ(read().category, uuidNo(5));

  // Absent: unchanged.
  EXPECT_EQ(db.update(db.planInfos(), PlanInfosCompanion{.seq = 2}, "uuid = ?", plan), 1);
  EXPECT_EQ(read().timezone, "Asia/Shanghai");
  EXPECT_EQ(read().category, uuidNo(5));
  // Present none: "" for the optional text, NULL for the reference.
  db.update(db.planInfos(), PlanInfosCompanion{.timezone = std::nullopt, .category = std::nullopt},
            "uuid = ?", plan);
  EXPECT_EQ(read().timezone, std::nullopt);
  EXPECT_EQ(read().category, std::nullopt);
  EXPECT_EQ(db.queryScalar<std::string>("SELECT timezone FROM plan_infos"), "");
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT category IS NULL FROM plan_infos"), 1);
  // "" and none are the same once stored.
  db.update(db.planInfos(), PlanInfosCompanion{.timezone = ""}, "uuid = ?", plan);
  EXPECT_EQ(read().timezone, std::nullopt);
}

TEST_F(TablesTest, AnAllZeroLinkIsStoredAsNull) {
  db.insert(db.planInfos(), PlanInfosCompanion::insert(uuidNo(1), std::nullopt, 1, "{}", "", false,
                                                       false, "", {.parentId = UuidBytes::zero()}));
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT parent_id IS NULL FROM plan_infos"), 1);
  EXPECT_EQ(NullableUuidBlobConverter::toSql(UuidBytes::zero()), std::nullopt);
  // A key column keeps the zero value: it cannot be NULL.
  EXPECT_EQ(UuidBlobConverter::toSql(UuidBytes::zero()), std::vector<std::uint8_t>(16, 0));
}

TEST_F(TablesTest, ARowidGivenIsWritten) {
  // The last argument carries the fields that may be left out. A rowid given there goes into the
  // statement as a column like the others, and SQLite then does not choose one itself.
  db.insert(db.eventsInDay(), EventsInDayCompanion::insert(uuidNo(1), std::nullopt, "2025-02-03",
                                                           true, {.rowid = 42}));
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT rowid FROM events_in_day"), 42);
  EXPECT_THAT(keysOf(EventsInDayCompanion{.rowid = 42}.toColumns()), ElementsAre("rowid"));
}

// createdAt is given as 5 and must survive, while updatedAt is left out and takes the clock:
// 1'000'000'000 milliseconds become 1'000'000. Stamping looks at each time column by itself, not
// at the pair.
TEST_F(TablesTest, TheCurrentTimeIsWrittenIntoLeftOutTimeColumnsOnly) {
  db.insert(db.potentialTasks(), PotentialTasksCompanion::insert(
                                     std::nullopt, "floating", 0, "2025-01-01", std::nullopt,
                                     uuidNo(1), uuidNo(2), 1, "p", false, false, {.createdAt = 5}));
  const auto row = db.selectSingle(db.potentialTasks(), "SELECT * FROM potential_tasks");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->createdAt, 5);
  EXPECT_EQ(row->updatedAt, 1'000'000);
}

TEST_F(TablesTest, UpsertSetsTheGivenColumnsAndKeepsTheOthers) {
  const UuidBytes id = uuidNo(1);
  db.insert(db.planCategories(),
            PlanCategoriesCompanion::insert(id, "old", "desc", 1, false, false));
  // Moves the clock on by one second. A time column stamped again would then read 1'000'001 and
  // could be told from the 1'000'000 of the first write.
  clock.clock().advanceMillis(1000);
  // The uuid is already stored, so the write changes that row in place, and the count at the end
  // stays 1. createdAt and updatedAt are not given, so a caller who wants a new update time after
  // an upsert must pass it.
  db.upsert(db.planCategories(),
            PlanCategoriesCompanion::insert(id, "new", "desc", 2, true, false,
                                            {.syncStatus = SyncStatus::applied}));
  const auto row = *db.selectSingle(db.planCategories(), "SELECT * FROM plan_categories");
  EXPECT_EQ(row.name, "new");
  EXPECT_EQ(row.seq, 2);
  EXPECT_TRUE(row.closed);
  EXPECT_EQ(row.syncStatus, SyncStatus::applied);
  // Left out of the upsert: kept as stored, not stamped anew.
  EXPECT_EQ(row.createdAt, 1'000'000);
  EXPECT_EQ(row.updatedAt, 1'000'000);
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM plan_categories"), 1);
}

// ---- Several rows to a statement ------------------------------------------------------------

// Rows 0-9 of every 40 bring their own version, the others leave it to the column default, so
// the rows fall into runs of two column sets.
std::vector<GlobalOrdersCompanion> orderRows(int count) {
  // Row i gets uuid number i, entity uuid number 255 - i and seq 100 + i, so neither key repeats
  // within a list. The casts to std::uint8_t wrap at 256, so count must not go above that; the
  // largest used here is 130.
  std::vector<GlobalOrdersCompanion> rows;
  for (int i = 0; i < count; ++i) {
    GlobalOrdersCompanion rest;
    // With a count of 45, rows 0-9 and 40-44 carry a version and rows 10-39 do not, which makes
    // three runs. Rows of different column sets cannot share one INSERT column list, so the writer
    // has to split there.
    if (i % 40 < 10) {
      rest.version = 7000 + i;
    }
    rows.push_back(
        GlobalOrdersCompanion::insert(uuidNo(static_cast<std::uint8_t>(i)), TaskType::task,
                                      uuidNo(static_cast<std::uint8_t>(255 - i)), 100 + i, rest));
  }
  return rows;
}

// Sorting by rowid shows the order in which the rows were written. Sorting by seq would put
// swapped rows right again and hide the mistake.
std::vector<std::pair<std::int64_t, std::int64_t>> storedOrders(AppDatabase& db) {
  std::vector<std::pair<std::int64_t, std::int64_t>> stored;
  db.forEach("SELECT seq, version FROM global_orders ORDER BY rowid",
             [&](const RowView& row) { stored.emplace_back(row.integer(0), row.integer(1)); });
  return stored;
}

// Mirrors orderRows and must change with it: row 5 gives (105, 7005), and row 10 gives (110, 0),
// where the 0 is the column default for version.
std::vector<std::pair<std::int64_t, std::int64_t>> expectedOrders(int count) {
  std::vector<std::pair<std::int64_t, std::int64_t>> expected;
  for (int i = 0; i < count; ++i) {
    expected.emplace_back(100 + i, i % 40 < 10 ? 7000 + i : 0);
  }
  return expected;
}

// A database whose statements may take only a few parameters.
class NarrowDatabase : public AppDatabase {
 public:
  using AppDatabase::AppDatabase;
  // The limit belongs to a connection, so the database has to be open before its handle can take
  // one. SQLite cuts a count above its built-in maximum down to that maximum without an error, and
  // a negative count changes nothing.
  void allowParameters(int count) {
    open();
    sqlite3_limit(handle(), SQLITE_LIMIT_VARIABLE_NUMBER, count);
  }
};

// Takes the row count as its parameter. TablesTest already derives from ::testing::Test, so the
// parameter comes from WithParamInterface; TestWithParam would bring in a second Test base.
class InsertRowsTest : public TablesTest, public ::testing::WithParamInterface<int> {};

TEST_P(InsertRowsTest, WritesEveryRowInItsOrderWithItsOwnColumns) {
  const int count = GetParam();
  db.insertRows(db.globalOrders(), orderRows(count));
  EXPECT_EQ(storedOrders(db), expectedOrders(count));
}

// 0 is the empty list, which must write nothing and not fail. 1 and 3 stay within one column set.
// From 64 on, a list crosses several changes of set, at rows 10, 40 and 50 and, for 130, also at
// 80, 90 and 120.
INSTANTIATE_TEST_SUITE_P(Counts, InsertRowsTest, ::testing::Values(0, 1, 3, 64, 65, 130));

TEST_F(TablesTest, InsertRowsKeepsWithinTheParameterLimit) {
  test::TempDir other;
  NarrowDatabase narrow(other.file("quillmor.db"), scheduler);
  // An order row takes six or seven parameters: two rows to a statement, then one.
  for (int limit : {20, 8}) {
    // Clears the rows of the round before; the same uuids are written again and would clash with
    // them.
    narrow.execute("DELETE FROM global_orders");
    narrow.allowParameters(limit);
    // At 20, two rows of seven parameters take 14 and a third would need 21. At 8 only one row
    // fits, since even two rows of six need 12. The order and the versions must come out the same
    // however the rows are split.
    narrow.insertRows(narrow.globalOrders(), orderRows(45));
    EXPECT_EQ(storedOrders(narrow), expectedOrders(45)) << limit;
  }
}

TEST_F(TablesTest, InsertRowsChecksEveryRowBeforeWritingAny) {
  std::vector<GlobalOrdersCompanion> rows = orderRows(70);
  // A default-made Value is absent, so row 66 lacks a required column. The 66 rows before it are
  // good, and checking each row just before its own statement could leave some of them stored.
  rows[66].seq = Value<std::int64_t>();
  EXPECT_THROW(db.insertRows(db.globalOrders(), rows), InvalidDataException);
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM global_orders"), 0);
}

TEST_F(TablesTest, AConflictInALaterStatementRollsTheTransactionBack) {
  std::vector<GlobalOrdersCompanion> rows = orderRows(70);
  // Row 69 lands in the last statement and repeats row 0's item.
  rows[69].entityUuid = rows[0].entityUuid;
  // On a broken constraint SQLite by default undoes only the failing statement. The rows of the
  // earlier statements go because the exception leaves the callback and the transaction rolls
  // back.
  EXPECT_THROW(db.transaction([&] { db.insertRows(db.globalOrders(), rows); }), DatabaseException);
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM global_orders"), 0);
}

TEST_F(TablesTest, AWholeRowWritesAndReadsBackEqual) {
  // Fields are given by position, in the order the row type declares them. The numbers, the uuids
  // and the texts each differ among themselves, so two swapped columns of one kind would make the
  // comparison fail.
  const IndependentTask task{uuidNo(1),
                             10,
                             11,
                             3,
                             SyncStatus::conflict,
                             "me",
                             true,
                             "Asia/Shanghai",
                             "absolute",
                             1'700'000'000'000,
                             "2023-11-15",
                             "06:13:20",
                             uuidNo(2),
                             7,
                             "content",
                             "{\"to\":\"myself\"}",
                             std::nullopt,
                             "a,b",
                             true,
                             false,
                             std::nullopt,
                             uuidNo(3),
                             12,
                             1'700'000'000'500};
  db.insert(db.independentTasks(), task);
  const auto rows = db.select(db.independentTasks(), "SELECT * FROM independent_tasks");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], task);
  EXPECT_EQ(rows[0].hash(), task.hash());
}

// ---- Row mapping --------------------------------------------------------------------------

TEST_F(TablesTest, StoredFormsReadAsTheColumnKindsSay) {
  // Plain SQL is needed to store a status that the typed insert has no value for. 'bogus' falls
  // back to pending. The seq is given as the text '12' and must read as 12, whether it is
  // converted when stored or when read.
  db.execute(
      "INSERT INTO global_orders (uuid, updated_at, created_at, sync_status, entity_type, "
      "entity_uuid, seq) VALUES (?, 1, 2, 'bogus', 'pTask', ?, '12')",
      uuidNo(1), uuidNo(2));
  const auto row = *db.selectSingle(db.globalOrders(), "SELECT * FROM global_orders");
  EXPECT_EQ(row.syncStatus, SyncStatus::pending);
  EXPECT_EQ(row.entityType, TaskType::pTask);
  EXPECT_EQ(row.seq, 12);
}

// A row that cannot be read fails its own mapping with the reason; a select leaves it out with a
// warning and keeps the other rows.
TEST_F(TablesTest, AnUnreadableRowFailsItsMappingAndASelectLeavesItOut) {
  struct Case {
    const char* name;
    const char* uuidSql;
    const char* entityType;
    const char* reason;
  };
  const Case cases[] = {
      {"an entity type of no TaskType", "X'00000000000000000000000000000001'", "Task",
       "No enum value with that name"},
      {"a uuid of 15 bytes", "X'010101010101010101010101010101'", "task",
       "UUID must be 16 bytes, got 15"},
      {"an empty uuid", "X''", "task", "UUID must be 16 bytes, got 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.execute("DELETE FROM global_orders");
    // The case's literals are constants of this test.
    db.execute(std::string("INSERT INTO global_orders (uuid, updated_at, created_at, entity_type, "
                           "entity_uuid, seq) VALUES (") +
                   c.uuidSql + ", 1, 2, ?, ?, 1)",
               std::string(c.entityType), uuidNo(2));
    // A good row goes in beside the bad one to show that the select keeps it. The bad row is found
    // by its entity uuid, number 2, because its own uuid may be the part that cannot be read.
    db.insert(db.globalOrders(),
              GlobalOrdersCompanion::insert(uuidNo(3), TaskType::task, uuidNo(4), 2));
    // forEach hands over the raw row and maps nothing itself, so the exception from mapRow can be
    // caught right here and its reason compared.
    db.forEach(
        "SELECT * FROM global_orders WHERE entity_uuid = ?",
        [&](const RowView& row) {
          try {
            db.globalOrders().mapRow(row);
            ADD_FAILURE() << "the row was read";
          } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.reason);
          }
        },
        uuidNo(2));
    std::vector<std::string> warnings;
    // Declared after the list it fills, so it is destroyed first and cannot write into a vector
    // that is gone. Other levels are dropped, as just the warnings are counted.
    const model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
      if (level == model::LogLevel::warning) {
        warnings.emplace_back(message);
      }
    });
    const auto rows = db.select(db.globalOrders(), "SELECT * FROM global_orders ORDER BY seq");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].uuid, uuidNo(3));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("global_orders"));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr(c.reason));
    // An unreadable row gives none here rather than an exception, so the caller cannot tell it
    // from a row that does not exist. The warning is what makes the difference visible.
    EXPECT_FALSE(db.selectSingle(db.globalOrders(),
                                 "SELECT * FROM global_orders WHERE entity_uuid = ?", uuidNo(2)));
  }
}

TEST_F(TablesTest, ATruthValueOfTwoReadsTrueAndNullInANotNullColumnFails) {
  db.open();
  // Switches CHECK constraints off for this connection, so that the 2 below can be stored even in
  // a column whose CHECK would refuse it.
  db.execute("PRAGMA ignore_check_constraints = ON");
  db.insert(db.planCategories(),
            PlanCategoriesCompanion::insert(uuidNo(1), "n", "", 1, false, false));
  db.execute("UPDATE plan_categories SET closed = 2");
  EXPECT_TRUE(db.selectSingle(db.planCategories(), "SELECT * FROM plan_categories")->closed);
  // Names the columns one by one so that NULL can stand in for name, a state the table itself does
  // not let in. The alias matters, since mapRow finds the column by its name.
  const char* withoutName =
      "SELECT uuid, updated_at, created_at, version, sync_status, last_modified_by, enable_sync, "
      "NULL AS name, desc, seq, closed, deleted FROM plan_categories";
  db.forEach(withoutName, [&](const RowView& row) {
    EXPECT_THROW(db.planCategories().mapRow(row), RowReadError);
  });
  // The same row that made mapRow throw is left out by select, so the result is empty and no
  // exception reaches the caller.
  EXPECT_THAT(db.select(db.planCategories(), withoutName), IsEmpty());
}

TEST_F(TablesTest, ALeftJoinWithoutAMatchMapsToNone) {
  const UuidBytes category = uuidNo(9);
  db.insert(db.planCategories(),
            PlanCategoriesCompanion::insert(category, "c", "", 1, false, false));
  db.insert(db.planInfos(), PlanInfosCompanion::insert(uuidNo(1), std::nullopt, 1, "{}", "", false,
                                                       false, "", {.category = category}));
  db.insert(db.planInfos(),
            PlanInfosCompanion::insert(uuidNo(2), std::nullopt, 2, "{}", "", false, false, ""));
  const PlanInfos& plans = db.planInfos();
  const PlanCategories& categories = db.planCategories();
  std::vector<std::pair<PlanInfo, std::optional<PlanCategory>>> rows;
  // Both tables have a uuid and a seq, so each column must stay tied to its table in the joined
  // row. selectColumns lists them for the statement, and the mapping call is given the table's
  // effective name to pick out its own.
  db.forEach("SELECT " + plans.selectColumns() + ", " + categories.selectColumns() +
                 " FROM plan_infos LEFT JOIN plan_categories ON plan_categories.uuid = "
                 "plan_infos.category ORDER BY plan_infos.seq",
             [&](const RowView& row) {
               rows.emplace_back(plans.mapRow(row, plans.effectiveName()),
                                 categories.mapJoined(row));
             });
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].second);
  EXPECT_EQ(rows[0].second->uuid, category);
  EXPECT_EQ(rows[1].first.uuid, uuidNo(2));
  // Plan 2 has no category, and a comparison with NULL does not hold in SQL, so the join fills the
  // category's columns with NULL. mapJoined turns that into none, where mapRow would fail on the
  // first required column.
  EXPECT_EQ(rows[1].second, std::nullopt);
}

// ---- Forms of rows and partial rows -------------------------------------------------------

PlanInfo planWithoutZone() {
  // Given by position: the eighth value is the timezone, the none that the tests below look for. A
  // field added in the middle of PlanInfo shifts all values after it, so this list has to change
  // along with it.
  return PlanInfo{uuidNo(1),
                  2,
                  1,
                  0,
                  SyncStatus::pending,
                  "",
                  false,
                  std::nullopt,
                  1,
                  "{}",
                  "",
                  std::nullopt,
                  false,
                  false,
                  "",
                  std::nullopt,
                  std::nullopt};
}

TEST(RowForms, ANoneFieldIsLeftOutOfTheColumnMapButIsNullInTheJsonMap) {
  const PlanInfo plan = planWithoutZone();
  const std::vector<std::string> keys = keysOf(plan.toColumns());
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "timezone"), 0);
  const RowJson json = plan.toJson();
  // Fields that are none still take their place in the JSON map, so the 17 fields give 17 entries
  // and the timezone sits at index 7, as it does in the row.
  ASSERT_EQ(json.size(), 17u);
  EXPECT_EQ(json[7].first, "timezone");
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(json[7].second));
  EXPECT_NE(plan.toString().find(", timezone: null, "), std::string::npos);

  const TaskProgressSituation account{
      uuidNo(1), 1,         1, 0,    SyncStatus::pending, "",           false,
      "n",       "",        0, 0,    std::nullopt,        std::nullopt, std::nullopt,
      "count",   "reverse", 1, false};
  // The row has 18 fields and three of them are none. Those three stand between times and mode and
  // are left out, which leaves 15 keys in their old order.
  EXPECT_THAT(keysOf(account.toColumns()),
              ElementsAre("uuid", "updated_at", "created_at", "version", "sync_status",
                          "last_modified_by", "enable_sync", "name", "desc", "duration", "times",
                          "mode", "direction", "seq", "deleted"));
}

TEST(RowForms, TheOrderJsonHoldsTheEntityTypeNameButTheSyncStatusItself) {
  const GlobalOrder order{uuidNo(1),       1,         2, 0, SyncStatus::applied, "", false,
                          TaskType::pTask, uuidNo(2), 5};
  // The JSON map keeps the uuid and the status as typed values but turns the entity type into its
  // name, so a reader must ask for a different type for each. std::get throws if the wrong one is
  // asked for. The column map below holds the stored forms throughout.
  const RowJson json = order.toJson();
  EXPECT_EQ(json[4].first, "sync_status");
  EXPECT_EQ(std::get<SyncStatus>(json[4].second), SyncStatus::applied);
  EXPECT_EQ(json[7].first, "entity_type");
  EXPECT_EQ(std::get<std::string>(json[7].second), "pTask");
  EXPECT_EQ(std::get<UuidBytes>(json[0].second), uuidNo(1));
  const ColumnValues columns = order.toColumns();
  EXPECT_EQ(columns[4].second, SqlValue("applied"));
  EXPECT_EQ(columns[7].second, SqlValue("pTask"));
  EXPECT_EQ(columns[0].second, SqlValue(uuidNo(1).toBytes()));
}

TEST(RowForms, TheDeviceJsonKeysAndTextForm) {
  const Device device{1, "app", "Name", "", "", std::nullopt, 5, 1234};
  std::vector<std::string> keys;
  for (const auto& [key, value] : device.toJson()) {
    keys.push_back(key);
  }
  // The JSON keys are the column names, while the text form uses the field names, such as
  // last_upload_at against lastUploadAt. In both, a none field keeps its place.
  EXPECT_THAT(keys, ElementsAre("id", "app_id", "name", "identity", "uri", "last_upload_at",
                                "last_download_at", "created_at"));
  EXPECT_EQ(device.toString(),
            "Device(id: 1, appId: app, name: Name, identity: , uri: , lastUploadAt: null, "
            "lastDownloadAt: 5, createdAt: 1234)");
}

TEST(RowForms, EqualityAndHashCoverEveryField) {
  const PlanInfo plan = planWithoutZone();
  PlanInfo same = planWithoutZone();
  EXPECT_EQ(plan, same);
  EXPECT_EQ(plan.hash(), same.hash());
  // std::hash must agree with hash() for rows to work as keys in the standard unordered
  // containers, which also need equal rows to hash alike.
  EXPECT_EQ(std::hash<PlanInfo>()(plan), plan.hash());
  same.enableSync = true;
  EXPECT_NE(plan, same);
  // Starts again from a fresh row, so that each inequality rests on one changed field and not on
  // the change before it.
  same = planWithoutZone();
  same.version = 1;
  EXPECT_NE(plan, same);
  same = planWithoutZone();
  same.timezone = "";
  EXPECT_NE(plan, same);  // only storage makes "" and none alike
}

TEST(RowForms, AnInsertFormShowsWhatItWasGiven) {
  const auto companion = GlobalOrdersCompanion::insert(uuidNo(1), TaskType::task, uuidNo(2), 7);
  EXPECT_EQ(companion.toString(),
            "GlobalOrdersCompanion(uuid: Value(00000000-0000-0000-0000-000000000001), "
            "updatedAt: Value.absent(), createdAt: Value.absent(), version: Value.absent(), "
            "syncStatus: Value.absent(), lastModifiedBy: Value.absent(), "
            "enableSync: Value.absent(), entityType: Value(TaskType.task), "
            "entityUuid: Value(00000000-0000-0000-0000-000000000002), seq: Value(7), "
            "rowid: Value.absent())");
  // A present none prints as Value(null), which keeps it apart from the Value.absent() of a field
  // that was never given.
  EXPECT_EQ(PlanInfosCompanion{.category = std::nullopt}.category.toString(), "Value(null)");
}

TEST(TableIdentity, AliasesCountInEqualityAndHash) {
  const GlobalOrders plain;
  // withAlias returns another table object and leaves plain as it was. In SQLite, "excluded" names
  // the row an upsert tried to insert, so an alias of that name lets column references point at
  // the new values.
  const GlobalOrders excluded = plain.withAlias("excluded");
  const GlobalOrders excludedToo = GlobalOrders().withAlias("excluded");
  EXPECT_EQ(excluded.effectiveName(), "excluded");
  EXPECT_EQ(excluded.qualified("seq"), "\"excluded\".\"seq\"");
  EXPECT_TRUE(excluded == excludedToo);
  EXPECT_EQ(excluded.hash(), excludedToo.hash());
  EXPECT_FALSE(excluded == plain);
  EXPECT_TRUE(plain == GlobalOrders());
  // The two differ in type, so they are compared through their common base. Sharing an alias is
  // not enough: the table behind it has to be the same.
  EXPECT_FALSE(static_cast<const TableBase&>(excluded) ==
               static_cast<const TableBase&>(PotentialTasks().withAlias("excluded")));
  // An alias equal to the table's own name counts as no alias, so equality goes by the effective
  // name and not by whether withAlias was called.
  EXPECT_TRUE(plain == plain.withAlias("global_orders"));
}

}  // namespace
}  // namespace qm::data
