/*
 * Checks the application database from its declared schema down to files on disk. The schema tests
 * compare generated SQL with statements written out by hand; the fixture tests then open a new
 * file at a fixed clock time and look at what creation stored. Another group first shapes a file
 * through the plain SQLite C interface and opens it through AppDatabase afterwards, so that an old
 * version, leftovers or missing indexes are in place before the open. The last group subscribes to
 * the tables and runs the scheduler by hand to see which tables a write is told to.
 */
#include "data/appdatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/devicesdao.h"
#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/planstateindaysdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "model/logger.h"
#include "model/planmodel.h"
#include "model/planstate.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::data {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- The creation statements as the schema states them -----------------------------------

const std::string syncColumns =
    "\"uuid\" BLOB NOT NULL, \"updated_at\" INTEGER NOT NULL, \"created_at\" INTEGER NOT NULL, "
    "\"version\" INTEGER NOT NULL DEFAULT 0, \"sync_status\" TEXT NOT NULL DEFAULT 'pending', "
    "\"last_modified_by\" TEXT NOT NULL DEFAULT '', "
    "\"enable_sync\" INTEGER NOT NULL DEFAULT 0 CHECK (\"enable_sync\" IN (0, 1)), ";

// Order matters: statement i is compared with schema entity i. Both this list and syncColumns are
// built at start-up in the order they stand here, so syncColumns has to stay above it. The text is
// written out rather than taken from the schema, so a changed column, default or foreign key in
// the schema shows up as a difference. The test of a file without indexes also runs these
// statements to make its tables.
const std::vector<std::string> expectedCreateStatements = {
    "CREATE TABLE IF NOT EXISTS \"plan_categories\" (" + syncColumns +
        "\"name\" TEXT NOT NULL, \"desc\" TEXT NOT NULL, \"seq\" INTEGER NOT NULL, "
        "\"closed\" INTEGER NOT NULL CHECK (\"closed\" IN (0, 1)), "
        "\"deleted\" INTEGER NOT NULL CHECK (\"deleted\" IN (0, 1)), PRIMARY KEY (\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"task_progress_situations\" (" + syncColumns +
        "\"name\" TEXT NOT NULL, \"desc\" TEXT NOT NULL, \"duration\" INTEGER NOT NULL, "
        "\"times\" INTEGER NOT NULL, \"int_value\" INTEGER NULL, \"float_value\" REAL NULL, "
        "\"unit\" TEXT NULL, \"mode\" TEXT NOT NULL, \"direction\" TEXT NOT NULL DEFAULT "
        "'reverse', "
        "\"seq\" INTEGER NOT NULL, \"deleted\" INTEGER NOT NULL CHECK (\"deleted\" IN (0, 1)), "
        "PRIMARY KEY (\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"plan_infos\" (" + syncColumns +
        "\"timezone\" TEXT NOT NULL, \"seq\" INTEGER NOT NULL, \"json\" TEXT NOT NULL, "
        "\"tags_joined\" TEXT NOT NULL, "
        "\"category\" BLOB NULL REFERENCES plan_categories (uuid) ON DELETE SET NULL, "
        "\"off\" INTEGER NOT NULL CHECK (\"off\" IN (0, 1)), "
        "\"deleted\" INTEGER NOT NULL CHECK (\"deleted\" IN (0, 1)), \"comment\" TEXT NOT NULL, "
        "\"progress_id\" BLOB NULL REFERENCES task_progress_situations (uuid), "
        "\"parent_id\" BLOB NULL REFERENCES plan_infos (uuid), PRIMARY KEY (\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"plan_state_in_days\" (\"timezone\" TEXT NOT NULL, "
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"plan_pk\" BLOB NOT NULL REFERENCES plan_infos (uuid) ON DELETE CASCADE, "
    "\"date\" TEXT NOT NULL, \"status\" INTEGER NOT NULL, "
    "\"need_del\" INTEGER NOT NULL CHECK (\"need_del\" IN (0, 1)), \"diff\" TEXT NULL, "
    "UNIQUE (\"plan_pk\", \"date\", \"timezone\"));",
    "CREATE TABLE IF NOT EXISTS \"independent_tasks\" (" + syncColumns +
        "\"timezone\" TEXT NOT NULL, \"time_type\" TEXT NOT NULL, \"start_at_utc\" INTEGER NOT "
        "NULL, "
        "\"local_date\" TEXT NOT NULL, \"local_time\" TEXT NOT NULL, "
        "\"plan_pk\" BLOB NULL REFERENCES plan_infos (uuid), \"seq\" INTEGER NOT NULL, "
        "\"content\" TEXT NOT NULL, \"assign\" TEXT NOT NULL, \"style\" TEXT NULL, "
        "\"tags_joined\" TEXT NOT NULL, \"done\" INTEGER NOT NULL CHECK (\"done\" IN (0, 1)), "
        "\"deleted\" INTEGER NOT NULL CHECK (\"deleted\" IN (0, 1)), "
        "\"progress_id\" BLOB NULL REFERENCES task_progress_situations (uuid), "
        "\"parent_id\" BLOB NULL REFERENCES independent_tasks (uuid), "
        "\"notification_id\" INTEGER NULL, \"completed_at\" INTEGER NULL, PRIMARY KEY (\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"potential_tasks\" (\"timezone\" TEXT NOT NULL, "
    "\"time_type\" TEXT NOT NULL, \"start_at_utc\" INTEGER NOT NULL, \"local_date\" TEXT NOT NULL, "
    "\"local_time\" TEXT NOT NULL, \"uuid\" BLOB NOT NULL, "
    "\"plan_pk\" BLOB NOT NULL REFERENCES plan_infos (uuid) ON DELETE CASCADE, "
    "\"seq\" INTEGER NOT NULL, \"content\" TEXT NOT NULL, "
    "\"deleted\" INTEGER NOT NULL CHECK (\"deleted\" IN (0, 1)), "
    "\"changed\" INTEGER NOT NULL CHECK (\"changed\" IN (0, 1)), "
    "\"parent_id\" BLOB NULL REFERENCES potential_tasks (uuid), "
    "\"updated_at\" INTEGER NOT NULL, \"created_at\" INTEGER NOT NULL, PRIMARY KEY (\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"events_in_day\" (" + syncColumns +
        "\"timezone\" TEXT NOT NULL, \"date\" TEXT NOT NULL, "
        "\"plan_is_updated\" INTEGER NOT NULL CHECK (\"plan_is_updated\" IN (0, 1)), "
        "PRIMARY KEY (\"uuid\"), UNIQUE (\"date\", \"timezone\"));",
    "CREATE TABLE IF NOT EXISTS \"global_orders\" (" + syncColumns +
        "\"entity_type\" TEXT NOT NULL, \"entity_uuid\" BLOB NOT NULL, \"seq\" INTEGER NOT NULL, "
        "PRIMARY KEY (\"uuid\"), UNIQUE(entity_type, entity_uuid));",
    "CREATE TABLE IF NOT EXISTS \"task_progress_logs\" (" + syncColumns +
        "\"progress_id\" BLOB NOT NULL REFERENCES task_progress_situations (uuid) ON DELETE "
        "CASCADE, "
        "\"delta4duration\" INTEGER NOT NULL, \"delta4int\" INTEGER NULL, \"delta4float\" REAL "
        "NULL, "
        "\"delta4times\" INTEGER NOT NULL DEFAULT 0, \"reason\" TEXT NOT NULL, "
        "\"reverted_log_id\" BLOB NULL REFERENCES task_progress_logs (uuid), "
        "\"related_task_id\" BLOB NULL REFERENCES independent_tasks (uuid), PRIMARY KEY "
        "(\"uuid\"));",
    "CREATE TABLE IF NOT EXISTS \"devices\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"app_id\" TEXT NOT NULL UNIQUE, \"name\" TEXT NOT NULL, "
    "\"identity\" TEXT NOT NULL DEFAULT '', \"uri\" TEXT NOT NULL DEFAULT '', "
    "\"last_upload_at\" INTEGER NULL, \"last_download_at\" INTEGER NULL, "
    "\"created_at\" INTEGER NOT NULL);",
};

// Entities 0 to 9 are the tables and 10 to 20 the indexes, 21 together. A table or index added to
// the schema moves these positions, so the numbers here and the statement list have to change with
// it.
TEST(AppSchema, TheBuilderProducesTheStatedCreationStatementsInOrder) {
  const std::vector<SchemaEntity> entities = AppDatabase::allSchemaEntities();
  // An ASSERT, because the fixed positions up to 20 below would read past the end of a shorter
  // list.
  ASSERT_EQ(entities.size(), 21u);
  for (std::size_t i = 0; i < expectedCreateStatements.size(); ++i) {
    // The texts are compared character by character, so a moved space or a missing quote counts as
    // a change too.
    EXPECT_EQ(entities[i].createStatement, expectedCreateStatements[i]) << entities[i].name;
  }
  // The first index follows directly on the ten tables. Positions 12 and 13 are covered here by
  // the loop below; their names appear in the stored order that the fresh-file test expects.
  EXPECT_EQ(entities[10].name, "idx_date_timezone");
  EXPECT_EQ(entities[10].createStatement,
            "CREATE INDEX idx_date_timezone ON plan_state_in_days (date, timezone)");
  EXPECT_EQ(entities[11].name, "idx_independent_tasks_local_date");
  EXPECT_EQ(entities[14].name, "idx_potential_tasks_start_at_utc");
  EXPECT_EQ(entities[15].name, "idx_plan_infos_parent_id");
  EXPECT_EQ(entities[16].name, "idx_independent_tasks_parent_id");
  EXPECT_EQ(entities[17].name, "idx_potential_tasks_parent_id");
  EXPECT_EQ(entities[18].name, "idx_independent_tasks_trash");
  EXPECT_EQ(entities[19].name, "idx_potential_tasks_trash");
  EXPECT_EQ(entities[20].name, "idx_task_progress_logs_created_at");
  // Ties the table an index entity names to the table in its SQL. For entity 10 the statement has
  // to contain " ON plan_state_in_days (", and the space and bracket around the name keep a longer
  // table name from matching.
  for (std::size_t i = 10; i < entities.size(); ++i) {
    EXPECT_THAT(entities[i].createStatement, HasSubstr(" ON " + entities[i].table + " ("))
        << entities[i].name;
  }
}

// Compares the flag the schema carries with the four facts it follows from, over the columns of
// the whole schema, so that a new column cannot declare the flag by itself and drift from its
// other properties.
TEST(AppSchema, RequiredOnInsertIsNotNullWithoutAnyDefault) {
  for (const TableBase* table : AppDatabase::allTables()) {
    for (const ColumnInfo& column : table->columns()) {
      // A column can be left out of an insert when something else supplies its value: NULL for
      // unit, DEFAULT 0 for version, the automatic number for the id of devices. The name of a
      // category has none of these, so it has to be given.
      const bool derived = !column.nullable && !column.sqlDefault && !column.currentTimeDefault &&
                           !column.autoIncrement;
      EXPECT_EQ(column.requiredOnInsert, derived) << column.label;
      // The SQL name has to be what snakeCase makes of the field name. For a column such as
      // delta4duration this means that the digit brings no underscore with it.
      EXPECT_EQ(column.name, snakeCase(column.fieldName));
    }
  }
}

// ---- A fresh file -------------------------------------------------------------------------

class FreshFileTest : public ::testing::Test {
 protected:
  // Creation runs here, when the clock member already stands at its fixed time, so the seed rows
  // carry that time.
  void SetUp() override { db.open(); }

  test::TempDir dir;
  // The clock counts in microseconds while the tables store milliseconds: 1'700'000'000'123'456
  // comes back from a row as 1'700'000'000'123, the last three digits cut off.
  test::ScopedManualClock clock{1'700'000'000'123'456};
  test::ManualScheduler scheduler;
  // Declared last because it is built from dir and scheduler. Members are destroyed in reverse, so
  // the database goes first, while its folder and scheduler still exist.
  AppDatabase db{dir.file("quillmor.db"), scheduler};
};

TEST_F(FreshFileTest, StoresTheTenTablesAndTheIndexAsStated) {
  // The name filter drops the entries SQLite makes for itself: the sqlite_sequence table that
  // AUTOINCREMENT brings, and the automatic indexes behind UNIQUE and the BLOB primary keys.
  // Nothing has been dropped from a fresh file, so rowid order is creation order.
  const auto stored =
      db.query("SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
  std::vector<std::string> names;
  for (const Row& row : stored) {
    names.push_back(row.text("name"));
  }
  // ElementsAre checks the order as well as the names, so this also shows that the tables are made
  // before the indexes that refer to them.
  EXPECT_THAT(
      names,
      ElementsAre("plan_categories", "task_progress_situations", "plan_infos", "plan_state_in_days",
                  "independent_tasks", "potential_tasks", "events_in_day", "global_orders",
                  "task_progress_logs", "devices", "idx_date_timezone",
                  "idx_independent_tasks_local_date", "idx_independent_tasks_start_at_utc",
                  "idx_potential_tasks_local_date", "idx_potential_tasks_start_at_utc",
                  "idx_plan_infos_parent_id", "idx_independent_tasks_parent_id",
                  "idx_potential_tasks_parent_id", "idx_independent_tasks_trash",
                  "idx_potential_tasks_trash", "idx_task_progress_logs_created_at"));
  // SQLite keeps the text of a CREATE INDEX statement, which lets the stored form be compared with
  // the schema's own.
  const auto indexSql =
      db.queryScalar<std::string>("SELECT sql FROM sqlite_master WHERE name = 'idx_date_timezone'");
  EXPECT_EQ(indexSql, "CREATE INDEX idx_date_timezone ON plan_state_in_days (date, timezone)");
}

// Checks what SQLite understood from the SQL, where the schema test compares its text. table_info
// gives one row per column in declared order, so row i and columns[i] describe the same column.
TEST_F(FreshFileTest, TableInfoMatchesTheDeclaredColumns) {
  for (const TableBase* table : AppDatabase::allTables()) {
    // The table name is our own constant; PRAGMA takes no parameters.
    const auto info = db.query("PRAGMA table_info(" + table->sqlName() + ")");
    const std::vector<ColumnInfo>& columns = table->columns();
    // With differing sizes the pairs below would not belong together, or would run past the end,
    // so the test stops here.
    ASSERT_EQ(info.size(), columns.size()) << table->sqlName();
    const std::vector<std::string> key = table->primaryKey();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Row& row = info[i];
      const ColumnInfo& column = columns[i];
      EXPECT_EQ(row.text("name"), column.name);
      EXPECT_EQ(row.text("type"), sqlTypeWord(column.type)) << column.label;
      EXPECT_EQ(row.boolean("notnull"), !column.nullable) << column.label;
      // dflt_value is the default as SQL text, quotes included, and NULL where the column has
      // none. For sync_status both sides therefore read 'pending' with its quotes.
      EXPECT_EQ(row.optionalText("dflt_value"), column.sqlDefault) << column.label;
      const bool inKey = std::find(key.begin(), key.end(), column.name) != key.end();
      // pk is the place of the column within the primary key, counted from 1, and 0 outside it. A
      // column that is just UNIQUE, such as app_id, gives 0.
      EXPECT_EQ(row.integer("pk") != 0, inKey) << column.label;
    }
  }
}

TEST_F(FreshFileTest, HoldsTheThreeSeedRowsInOrder) {
  // The ids are numbered automatically from 1 in a new file, so ordering by id gives the order in
  // which the seeds were inserted.
  const auto rows = db.select(db.devices(), "SELECT * FROM devices ORDER BY id");
  ASSERT_EQ(rows.size(), 3u);
  const std::int64_t now = 1'700'000'000'123;
  EXPECT_EQ(rows[0], (Device{1, "rpraepfnj4", "Infer Server", "inferServer",
                             "builtin:", std::nullopt, std::nullopt, now}));
  EXPECT_EQ(rows[1], (Device{2, "pvrydnurb7", "Account Server", "accountServer",
                             "http://localhost:1629", std::nullopt, std::nullopt, now}));
  // The third seed gets a generated app id, so unlike the first two it cannot be compared as a
  // whole row; its fields are looked at one by one.
  EXPECT_EQ(rows[2].id, 3);
  EXPECT_EQ(rows[2].identity, "syncServer");
  EXPECT_EQ(rows[2].name, "Sync Server");
  EXPECT_EQ(rows[2].uri, "http://localhost:25842");
  // A version-7 UUID in its text form.
  ASSERT_EQ(rows[2].appId.size(), 36u);
  // The text form groups its digits 8-4-4-4-12 with hyphens between. The version digit opens the
  // third group, at index 8 + 1 + 4 + 1 = 14.
  EXPECT_EQ(rows[2].appId[14], '7');
}

// Of these values the version and WAL mode are stored in the file. The others belong to the
// connection and fall back to SQLite's defaults on a new one, so they have to be set again
// whenever the file is opened.
TEST_F(FreshFileTest, HasVersion72AndTheFiveSettings) {
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
  EXPECT_EQ(db.queryScalar<std::string>("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA synchronous"), 1);  // NORMAL
  EXPECT_EQ(db.busyTimeoutMs(), 5000);
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA temp_store"), 2);  // MEMORY
  // A negative cache_size is an amount of memory in KiB, here 2000 KiB; a positive one would be a
  // number of pages.
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA cache_size"), -2000);
  // Foreign keys are not enforced, so the REFERENCES and ON DELETE clauses in the SQL do nothing
  // by themselves. The notification tests depend on this: a state row outlives its plan, and a log
  // may carry a progress_id that no row has.
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA foreign_keys"), 0);
}

// What the insert leaves out comes from two sources. The version, sync status, modifier and sync
// flag come from DEFAULT clauses in the SQL. The two times have no DEFAULT there and come from the
// clock, which is why they show the fixture's time.
TEST_F(FreshFileTest, AnInsertOfOnlyTheRequiredColumnsGetsTheDefaults) {
  const model::UuidBytes id = model::UuidBytes::random();
  db.insert(db.planCategories(), PlanCategoriesCompanion::insert(id, "n", "d", 1, false, false));
  const auto row = db.selectSingle(db.planCategories(), "SELECT * FROM plan_categories");
  // Stops before the optional is dereferenced below.
  ASSERT_TRUE(row);
  EXPECT_EQ(row->uuid, id);
  EXPECT_EQ(row->version, 0);
  EXPECT_EQ(row->syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(row->lastModifiedBy, "");
  EXPECT_FALSE(row->enableSync);
  EXPECT_EQ(row->createdAt, 1'700'000'000'123);
  EXPECT_EQ(row->updatedAt, 1'700'000'000'123);

  // The id can be used again because a primary key is unique within its own table. The direction
  // is the one field checked: it is left out here, so the DEFAULT has to supply it.
  db.insert(db.taskProgressSituations(),
            TaskProgressSituationsCompanion::insert(id, "a", "", 0, 0, "count", 1, false));
  EXPECT_EQ(db.queryScalar<std::string>("SELECT direction FROM task_progress_situations"),
            "reverse");
}

// ---- The data-access objects --------------------------------------------------------------

TEST_F(FreshFileTest, EachDataAccessObjectIsMadeOnceAndWorksOnThisDatabase) {
  // Calls the getter twice and compares the two addresses. The lambdas passed to it spell out
  // auto& as their return type; plain deduction would drop the reference and return a copy, whose
  // address cannot be taken.
  const auto sameEachTime = [](auto get) { EXPECT_EQ(&get(), &get()); };
  sameEachTime([&]() -> auto& { return db.planInfosDao(); });
  sameEachTime([&]() -> auto& { return db.planCategoriesDao(); });
  sameEachTime([&]() -> auto& { return db.devicesDao(); });
  sameEachTime([&]() -> auto& { return db.eventsInDayDao(); });
  sameEachTime([&]() -> auto& { return db.globalOrdersDao(); });
  sameEachTime([&]() -> auto& { return db.planStateInDaysDao(); });
  sameEachTime([&]() -> auto& { return db.taskProgressDao(); });
  sameEachTime([&]() -> auto& { return db.potentialTasksDao(); });
  sameEachTime([&]() -> auto& { return db.independentTasksDao(); });

  // From here on the objects are used together on one day, and the steps build on each other: the
  // key returned for the plan goes into the potential task, and the stored plan is read back for
  // the states written near the end.
  const model::DateTime day = model::DateTime::local(2026, 3, 10);
  const model::UuidBytes plan = db.planInfosDao().insertPlan(
      model::Plan::create(model::PlanModel::create(model::Json("Read"))));
  EXPECT_EQ(db.planInfosDao().getPlans().size(), 1u);
  model::PlanCatg category;
  category.name = "Home";
  db.planCategoriesDao().insertCategory(category);
  EXPECT_EQ(db.planCategoriesDao().getCategories().size(), 1u);
  // Nothing was inserted for this one; it finds a seed row that creation left in the devices
  // table.
  EXPECT_EQ(db.devicesDao().getByIdentity("inferServer")->uri, "builtin:");
  db.eventsInDayDao().getOrCreate(day);
  EXPECT_TRUE(db.eventsInDayDao().findByDate(day));
  model::Task task;
  task.content = "Walk";
  task.date = day;
  const model::UuidBytes taskId = db.independentTasksDao().insertTask(task);
  EXPECT_EQ(db.independentTasksDao().getTask(taskId)->content, "Walk");
  // Reads the task stored just above through another data-access object, which shows that both
  // work on the same database.
  EXPECT_EQ(db.globalOrdersDao().loadTasksOfDate(day, std::nullopt).size(), 1u);
  model::PTask preview;
  preview.planPk = plan;
  preview.content = "Read";
  preview.whichDay = day;
  db.potentialTasksDao().insertPotentialTasks({preview});
  EXPECT_EQ(db.potentialTasksDao().getPotentialTasksOfDate(day, std::nullopt).size(), 1u);
  // One plan is stored by now and one state is passed with it, so one state is expected back for
  // the day.
  db.planStateInDaysDao().writePlanStatesOfDay(day, db.planInfosDao().getPlans(),
                                               {model::PlanState::beenHandledDefault()});
  EXPECT_EQ(db.planStateInDaysDao().getStatesOfDate(day).states.size(), 1u);
  model::ProgressDebtModel account;
  account.name = "Reading";
  db.taskProgressDao().insertSituation(account);
  EXPECT_EQ(db.taskProgressDao().getSituations().size(), 1u);
}

// ---- Stored versions ----------------------------------------------------------------------

void prepareFile(const std::filesystem::path& path, const std::vector<std::string>& statements) {
  // Works through the plain C interface, so that neither the creation nor the settings of
  // AppDatabase touch the file before the open under test. An ASSERT in here ends this helper, not
  // the test that called it.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  for (const std::string& sql : statements) {
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // Closed before the caller opens the file through AppDatabase, so no second connection can hold
  // a lock on it.
  sqlite3_close(raw);
}

// One stored version and whether opening it has to make the tables. GoogleTest finds PrintTo as a
// friend and shows the name in its messages in place of the raw bytes of the struct.
struct VersionCase {
  const char* name;
  int stored;
  bool creates;
  friend void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }
};

// A file of a newer version is refused unchanged (tests/data/databasefile_test.cpp).
class StoredVersionTest : public ::testing::TestWithParam<VersionCase> {};

// The marker table makes the file non-empty, so the version decides whether creation runs, not the
// lack of content. With 0 the devices table appears; with 71 and 72 it stays missing although the
// version ends at 72. In those two cases the open also has to get past indexes whose tables do not
// exist.
TEST_P(StoredVersionTest, OpensAsSpecified) {
  const VersionCase& c = GetParam();
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto path = dir.file("quillmor.db");
  prepareFile(path,
              {"CREATE TABLE marker (x)", "PRAGMA user_version = " + std::to_string(c.stored)});
  AppDatabase db(path, scheduler);
  db.open();
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
  const auto tables = db.queryScalar<std::int64_t>(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'devices'");
  EXPECT_EQ(tables, c.creates ? 1 : 0);
  // The settings run whatever the version.
  EXPECT_EQ(db.queryScalar<std::string>("PRAGMA journal_mode"), "wal");
}

// The lambda turns the case name into part of the test name, so the names have to be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Versions, StoredVersionTest,
                         ::testing::Values(VersionCase{"zeroCreatesEverything", 0, true},
                                           VersionCase{"olderIsRewrittenWithoutMigration", 71,
                                                       false},
                                           VersionCase{"currentIsLeftAlone", 72, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The file holds the 21 entities but no rows, and its version is still 0, so open() goes through
// creation again. The table statements say IF NOT EXISTS, but the statement of idx_date_timezone
// does not and would fail if it were simply repeated; creation has to pass over what is there and
// still add the three seeds and the version.
TEST(InterruptedCreation, AFileLeftWithTablesAndIndexButVersionZeroOpensCorrectly) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto path = dir.file("quillmor.db");
  std::vector<std::string> leftovers;
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    leftovers.push_back(entity.createStatement);
  }
  // No statement sets user_version, so it keeps SQLite's initial 0, which is what sends the open
  // into creation.
  prepareFile(path, leftovers);
  AppDatabase db(path, scheduler);
  db.open();
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM devices"), 3);
  EXPECT_EQ(db.queryScalar<std::int64_t>(
                "SELECT count(*) FROM sqlite_master WHERE name = 'idx_date_timezone'"),
            1);
}

// Goes one step further than the test above: the creation had also stored its first seed before it
// stopped.
TEST(InterruptedCreation, SeedRowsThatAreAlreadyThereAreNotInsertedTwice) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto path = dir.file("quillmor.db");
  std::vector<std::string> leftovers;
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    leftovers.push_back(entity.createStatement);
  }
  // Carries the app_id of the first seed. That column is UNIQUE, so a plain second insert would
  // fail the whole creation. The expected three rows are this one and the two seeds that were
  // still missing.
  leftovers.push_back(
      "INSERT INTO devices (app_id, name, identity, uri, created_at) "
      "VALUES ('rpraepfnj4', 'Infer Server', 'inferServer', 'builtin:', 1)");
  prepareFile(path, leftovers);
  AppDatabase db(path, scheduler);
  db.open();
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM devices"), 3);
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
}

TEST(InterruptedCreation, ACrashInsideTheCreationLeavesNothingBehind) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto path = dir.file("quillmor.db");
  // A seed row that cannot be inserted stops the creation after the tables and the index.
  prepareFile(path, {"CREATE TABLE devices (id INTEGER PRIMARY KEY, app_id TEXT CHECK (0))"});
  {
    // The devices table exists, so its CREATE TABLE IF NOT EXISTS is passed over and the narrow
    // table stays. CHECK (0) refuses whatever row is inserted, so creation throws at the seeds,
    // when other tables have been made, and has to roll those back.
    AppDatabase db(path, scheduler);
    EXPECT_THROW(db.open(), DatabaseException);
  }
  // Looks at the file through a plain connection, after the AppDatabase is gone; opening it
  // through AppDatabase would start the creation over.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'index')", -1,
                     &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // An INTEGER PRIMARY KEY is the rowid itself and needs no index of its own, so the earlier table
  // counts as one entry. A sqlite_sequence table left by the creation would be counted as well.
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1);  // only the table that was there before
  sqlite3_finalize(statement);
  sqlite3_close(raw);
}

// Every stored value of every table, in row order, as text.
std::string dumpRows(const std::filesystem::path& path) {
  // Uses its own connection without the settings or the creation of AppDatabase, so taking the
  // dump adds nothing to what it compares.
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  std::string out;
  for (const TableBase* table : AppDatabase::allTables()) {
    // The table names are the schema's own constants.
    const std::string sql = "SELECT * FROM " + table->sqlName() + " ORDER BY rowid";
    // Sorting by rowid works because none of the tables is declared WITHOUT ROWID, even those with
    // a BLOB primary key. It makes two dumps of the same rows come out in the same order.
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    out += table->sqlName() + ":\n";
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        // The pointer is null for a NULL value and for an empty blob. The append below then takes
        // an empty text with a length of 0.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
        out += std::to_string(sqlite3_column_type(statement, i)) + "[";
        // The length is passed along because a UUID may contain zero bytes. Read as a C string,
        // X'000000000000000000000000000000A1' would end at its first byte, and different keys
        // would look the same.
        out.append(bytes ? bytes : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        out += "] ";
      }
      out += "\n";
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(raw);
  return out;
}

// The ten tables as a program before the indexes made them, at the current version, with rows.
TEST(OlderFile, AFileWithoutTheIndexesGetsThemAtOpenWithItsRowsUntouched) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto path = dir.file("quillmor.db");
  // A copy of the table statements alone, so the file lacks the eleven indexes.
  std::vector<std::string> statements = expectedCreateStatements;
  const std::vector<std::string> rows = {
      "INSERT INTO plan_infos (uuid, updated_at, created_at, timezone, seq, json, tags_joined, "
      "off, deleted, comment) VALUES (X'000000000000000000000000000000A1', 1, 1, '', 1, "
      "'{\"desc\":\"Read\"}', '', 0, 0, '')",
      "INSERT INTO plan_state_in_days (timezone, plan_pk, date, status, need_del) VALUES ('', "
      "X'000000000000000000000000000000A1', '2025-01-01', 1, 0)",
      "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, time_type, "
      "start_at_utc, local_date, local_time, seq, content, assign, tags_joined, done, deleted) "
      "VALUES (X'000000000000000000000000000000B1', 1, 1, '', 'floating', 0, '2025-01-01', '', "
      "1, 'Parent', '', '', 0, 0)",
      "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, time_type, "
      "start_at_utc, local_date, local_time, seq, content, assign, tags_joined, done, deleted, "
      "parent_id) VALUES (X'000000000000000000000000000000B2', 1, 1, '', 'floating', 0, "
      "'2025-01-01', '', 2, 'Child', '', '', 0, 0, X'000000000000000000000000000000B1')",
      "INSERT INTO potential_tasks (timezone, time_type, start_at_utc, local_date, local_time, "
      "uuid, plan_pk, seq, content, deleted, changed, updated_at, created_at) VALUES ('', "
      "'floating', 0, '2025-01-02', '', X'000000000000000000000000000000C1', "
      "X'000000000000000000000000000000A1', 1, 'Read', 0, 0, 1, 1)",
      "INSERT INTO devices (app_id, name, created_at) VALUES ('peer', 'Peer', 1)",
      "PRAGMA user_version = 72",
  };
  // The rows follow the tables they go into, and the version is set last, at 72, so the open below
  // does not treat the file as one to be created.
  statements.insert(statements.end(), rows.begin(), rows.end());
  prepareFile(path, statements);
  // Taken before AppDatabase has seen the file. At version 72 no seeds are added, so devices has
  // to keep its single row; a creation would have brought it to four, which the comparison at the
  // end would show.
  const std::string before = dumpRows(path);
  {
    AppDatabase db(path, scheduler);
    db.open();
    // Counts tables and indexes alike by name: the tables were there before, the indexes have to
    // be made by this open, and neither may appear twice.
    for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
      EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM sqlite_master WHERE name = ?",
                                             entity.name),
                1)
          << entity.name;
    }
    // The soft-delete of a task's sub-tasks finds them through the new indexes.
    for (const char* table : {"independent_tasks", "potential_tasks"}) {
      // EXPLAIN QUERY PLAN runs nothing, so the UPDATE changes no row and the bound id does not
      // matter. The detail text names the index if SQLite searches through it, and speaks of a
      // plain scan if not.
      std::string plan;
      for (const Row& row : db.query("EXPLAIN QUERY PLAN UPDATE " + std::string(table) +
                                         " SET deleted = 1 WHERE parent_id = ?",
                                     model::UuidBytes::random())) {
        plan += row.text("detail") + "; ";
      }
      EXPECT_THAT(plan, HasSubstr("idx_" + std::string(table) + "_parent_id")) << plan;
    }
    EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
  }
  // Compared after the inner block, when the database that added the indexes has been destroyed.
  EXPECT_EQ(dumpRows(path), before);
}

TEST(DocumentsFolder, NoFolderFailsWithTheStatedMessageForEveryStatement) {
  test::ManualScheduler scheduler;
  // Building the object does not fail although the folder is missing; the locator is asked when
  // the file has to be opened. The loop then shows that a second statement fails with the same
  // message as the first.
  AppDatabase db(fileInDocuments([] { return std::optional<std::filesystem::path>(); }), scheduler);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      db.execute("SELECT 1");
      FAIL();
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Unable to get application documents directory");
    }
  }
}

TEST(DocumentsFolder, TheFileIsQuillmorDbInTheFolder) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  AppDatabase db(
      fileInDocuments([&] { return std::optional<std::filesystem::path>(dir.path() / "Docs"); }),
      scheduler);
  // The folder Docs does not exist in the temporary directory yet, so opening has to make it
  // before it can create the file.
  db.open();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Docs" / "quillmor.db"));
}

// ---- Notifications widened by the update rules --------------------------------------------

class AppNotificationsTest : public FreshFileTest {
 protected:
  // Counts the runs of a watcher per table; a count query over each table.
  void watchAll() {
    // Gives a watcher to each table of the schema. The name is copied into both lambdas because
    // they run later, when the loop variable is gone.
    for (const TableBase* table : AppDatabase::allTables()) {
      const std::string name = table->sqlName();
      subscriptions.push_back(db.watch(
          {name},
          [this, name] { return db.queryScalar<std::int64_t>("SELECT count(*) FROM " + name); },
          [this, name](const std::optional<std::int64_t>&) { ++runs[name]; }));
    }
    // Subscribing brings a first run of its own, without a write. Running and forgetting those
    // here leaves runs empty, so told() lists just the tables reached by later writes.
    scheduler.runPending();
    runs.clear();
  }

  // Names the tables whose watchers ran since the last call and then starts over, so a test can
  // ask after each write. The map keeps its keys sorted, so the expected lists below are in
  // alphabetical order, which says nothing about the order of the runs.
  std::vector<std::string> told() {
    scheduler.runPending();
    std::vector<std::string> names;
    for (const auto& [name, count] : runs) {
      names.push_back(name);
    }
    runs.clear();
    return names;
  }

  // Kept for as long as the fixture lives, since a dropped subscription ends its watch.
  std::vector<model::Subscription> subscriptions;
  std::map<std::string, int> runs;
};

TEST_F(AppNotificationsTest, DeletingAPlanTellsItsStatesAndPotentialTasksButKeepsTheirRows) {
  const model::UuidBytes plan = model::UuidBytes::random();
  db.insert(db.planInfos(),
            PlanInfosCompanion::insert(plan, std::nullopt, 1, "{}", "", false, false, ""));
  db.insert(db.planStateInDays(),
            PlanStateInDaysCompanion::insert(std::nullopt, plan, "2025-01-01", 1, false));
  // Comes after the two inserts, so they are not among the tables told.
  watchAll();
  // The rules go by table and kind of write, not by the rows concerned: potential_tasks is empty
  // here and its watcher still runs.
  db.execute("DELETE FROM plan_infos WHERE uuid = ?", plan);
  EXPECT_THAT(told(), ElementsAre("plan_infos", "plan_state_in_days", "potential_tasks"));
  // The schema says ON DELETE CASCADE, but foreign keys are off on this connection, so the state
  // row stays.
  EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM plan_state_in_days"), 1);
}

TEST_F(AppNotificationsTest, DeletingACategoryTellsThePlansAsAnUpdate) {
  watchAll();
  // The table is empty, so no row is deleted, and the watchers run nonetheless. The plans are told
  // of an update, matching ON DELETE SET NULL. Were they told of a delete, the rule for deleted
  // plans would go on to plan_state_in_days and potential_tasks, and four names would come back.
  db.execute("DELETE FROM plan_categories");
  EXPECT_THAT(told(), ElementsAre("plan_categories", "plan_infos"));
}

TEST_F(AppNotificationsTest, ALogInsertTellsOnlyItsOwnWatchersAnAccountDeleteAlsoTheLogs) {
  watchAll();
  // The progress_id is random and belongs to no row, which works because foreign keys are off.
  db.insert(db.taskProgressLogs(),
            TaskProgressLogsCompanion::insert(model::UuidBytes::random(),
                                              model::UuidBytes::random(), 0, "manualAdjust"));
  EXPECT_THAT(told(), ElementsAre("task_progress_logs"));
  // Each call of told() clears the counts, so the three writes are judged separately. The delete
  // reaches the logs through a rule; the update after it has none and stays with its own table.
  db.execute("DELETE FROM task_progress_situations");
  EXPECT_THAT(told(), ElementsAre("task_progress_logs", "task_progress_situations"));
  db.execute("UPDATE task_progress_situations SET seq = 1");
  EXPECT_THAT(told(), ElementsAre("task_progress_situations"));
}

TEST(AppUpdateRules, WidenAsTheTableSays) {
  // Works on the rules directly, without a database or watchers. One delete goes in and two
  // updates come out: the original and the one it causes. The chain ends there because an update
  // of plan_infos causes nothing further.
  const auto widened =
      widenUpdates({{"plan_categories", UpdateKind::delete_}}, AppDatabase::streamUpdateRules());
  EXPECT_THAT(widened, ElementsAre(TableUpdate{"plan_categories", UpdateKind::delete_},
                                   TableUpdate{"plan_infos", UpdateKind::update}));
  // An update of a plan triggers nothing.
  EXPECT_EQ(
      widenUpdates({{"plan_infos", UpdateKind::update}}, AppDatabase::streamUpdateRules()).size(),
      1u);
}

}  // namespace
}  // namespace qm::data
