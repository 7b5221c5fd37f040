/*
 * Exercises the general database class with a three-table schema, apart from the application's own
 * tables. It covers opening, binding and reading, the statement cache, nested transactions and the
 * change information built on writes. Watcher tests follow one path: a write marks tables, the
 * update rules widen them, one run is scheduled, and the callback gets its value when the test
 * runs the scheduler. The last part puts several connections on one file, to see when a write
 * waits, when it gives way and what a reader sees.
 */
#include "data/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/errors.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::data {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tables have roles in the tests: a has a UNIQUE name, so a duplicate gives an easy failure; b
// is reached by a rule when rows of a are deleted; c is tied to neither and serves as the table
// nobody watches. WAL mode lets other connections read while one writes, which the tests with two
// connections need.
DatabaseSchema smallSchema() {
  DatabaseSchema schema;
  schema.version = 3;
  schema.pragmas = {"PRAGMA journal_mode = WAL"};
  schema.onCreate = [](Database& db) {
    db.executeUncached("CREATE TABLE a (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)");
    db.executeUncached("CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER)");
    db.executeUncached("CREATE TABLE c (id INTEGER PRIMARY KEY, v BLOB)");
  };
  // Just a delete on a carries over to b. Inserts and updates of a stay with a, so the tests can
  // tell a widened write from a plain one.
  schema.updateRules = {{"a", UpdateKind::delete_, {{"b", UpdateKind::delete_}}}};
  return schema;
}

// Leaves the database unopened, since the first test is about when opening happens. The others
// open it through their first statement.
class DatabaseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::ManualScheduler scheduler;
  Database db{dir.file("test.db"), smallSchema(), scheduler};
};

// ---- Opening ------------------------------------------------------------------------------

TEST_F(DatabaseTest, OpensOnlyAtTheFirstStatement) {
  // Building the object has touched nothing yet: there is neither a state change nor a file. The
  // insert then has to open the file, create the schema and set the version before it can run
  // itself.
  EXPECT_EQ(db.state(), Database::State::notOpened);
  EXPECT_FALSE(std::filesystem::exists(dir.file("test.db")));
  db.execute("INSERT INTO a (name) VALUES (?)", "x");
  EXPECT_EQ(db.state(), Database::State::open);
  EXPECT_TRUE(std::filesystem::exists(dir.file("test.db")));
  EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 3);
}

TEST(DatabaseOpening, CreatesMissingFolders) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  // Neither one nor two exists, so more than one level of folders has to be made.
  Database db(dir.path() / "one" / "two" / "x.db", smallSchema(), scheduler);
  db.open();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "one" / "two" / "x.db"));
}

TEST(DatabaseOpening, AFailingLocatorIsFinal) {
  test::ManualScheduler scheduler;
  int calls = 0;
  Database db(
      [&]() -> std::filesystem::path {
        ++calls;
        throw std::runtime_error("no folder");
      },
      smallSchema(), scheduler);
  // The first failure puts the database into its failed state. The second statement throws the
  // same kind of error without asking the locator again, which is why the count stays at 1.
  EXPECT_THROW(db.execute("SELECT 1"), std::runtime_error);
  EXPECT_THROW(db.execute("SELECT 1"), std::runtime_error);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(db.state(), Database::State::failed);
}

TEST(DatabaseOpening, AFileWhereItsFolderShouldBeIsARefusalOfTheFile) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  // A plain file where the folder should be (a "Documents" that is a file): the database can
  // never be created under it.
  const auto blocker = dir.file("blocker");
  {
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    std::fclose(f);
  }
  // Tries the plain file as the direct parent and as a grandparent. In the second case a folder
  // would have to be made beneath a file, and both have to end in the same kind of refusal.
  for (const auto& file : {blocker / "x.db", blocker / "deeper" / "x.db"}) {
    SCOPED_TRACE(file.string());
    Database db(file, smallSchema(), scheduler);
    try {
      db.execute("SELECT 1");
      ADD_FAILURE() << "the opening went through";
    } catch (const DatabaseFileException& refusal) {
      // The exception carries the kind of problem and the path asked for, so a caller can tell
      // this apart from an SQLite error without reading the message.
      EXPECT_EQ(refusal.problem(), DatabaseFileProblem::noFolder);
      EXPECT_EQ(refusal.file(), file);
    }
    EXPECT_EQ(db.state(), Database::State::failed);
    EXPECT_THROW(db.execute("SELECT 1"), DatabaseFileException) << "final";
  }
  // The file that stood in the way is still there and still empty.
  EXPECT_EQ(std::filesystem::file_size(blocker), 0U);
}

TEST(DatabaseOpening, ANewFileAndItsCompanionsAreTheOwnersOnlyAndSoAreNewFolders) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto file = dir.path() / "made" / "inner" / "x.db";
  Database db(file, smallSchema(), scheduler);
  // The insert makes WAL mode write its companion files. SQLite normally removes them when the
  // last connection closes, so they have to be checked while db is alive.
  db.execute("INSERT INTO a (name) VALUES ('x')");
  using std::filesystem::perms;
  const auto bits = [](const std::filesystem::path& path) {
    // Masking with perms::all leaves out the special bits, such as the sticky bit, and keeps the
    // nine for owner, group and others.
    return std::filesystem::status(path).permissions() & perms::all;
  };
  EXPECT_EQ(bits(file), perms::owner_read | perms::owner_write);
  EXPECT_EQ(bits(file.string() + "-wal"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(bits(file.string() + "-shm"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(bits(dir.path() / "made" / "inner"), perms::owner_all);
  // The outer folder was made on the way to the inner one and must be as private as that one.
  EXPECT_EQ(bits(dir.path() / "made"), perms::owner_all);
}

TEST(DatabaseOpening, AnInMemoryDatabaseLeavesNoFileBehind) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const std::filesystem::path before = std::filesystem::current_path();
  // The name :memory: taken as a path would become a file in the current folder. Moving into the
  // empty temporary folder makes such a file visible. The current folder belongs to the whole
  // process, so it is put back before the check.
  std::filesystem::current_path(dir.path());
  {
    Database db(":memory:", smallSchema(), scheduler);
    db.execute("INSERT INTO a (name) VALUES ('x')");
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(DatabaseOpening, AFailedCreationIsFinalAndLeavesVersionZero) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  DatabaseSchema schema = smallSchema();
  // Fails after the first table, when part of the schema has already been made.
  schema.onCreate = [](Database& db) {
    db.executeUncached("CREATE TABLE a (id INTEGER PRIMARY KEY)");
    throw std::runtime_error("disk on fire");
  };
  {
    Database db(dir.file("x.db"), schema, scheduler);
    EXPECT_THROW(db.execute("SELECT 1"), std::runtime_error);
    EXPECT_EQ(db.state(), Database::State::failed);
    EXPECT_THROW(db.execute("SELECT 1"), std::runtime_error);
  }
  // Nothing of the failed creation stayed: the next start creates the whole schema.
  Database again(dir.file("x.db"), smallSchema(), scheduler);
  // The version is still 0, so this open runs onCreate again. Had table a stayed from the first
  // try, its CREATE TABLE, which has no IF NOT EXISTS, would fail here.
  EXPECT_NO_THROW(again.execute("INSERT INTO a (name) VALUES ('x')"));
  EXPECT_EQ(again.queryScalar<std::int64_t>("PRAGMA user_version"), 3);
}

// ---- Binding and reading ------------------------------------------------------------------

TEST_F(DatabaseTest, BindsEveryParameterKindAndReadsItBack) {
  const model::UuidBytes id = model::UuidBytes::random();
  const std::optional<std::string> none;
  const std::optional<std::int64_t> seven = 7;
  // The placeholders are filled from left to right, one argument each. An empty optional is bound
  // as NULL and a filled one as its value.
  const auto row = db.query(
      "SELECT ? AS i, ? AS r, ? AS t, ? AS u, ? AS n, ? AS o, ? AS b, ? AS sv", std::int64_t{-5},
      2.5, std::string("text"), id, none, seven, true, std::string_view("view"));
  ASSERT_EQ(row.size(), 1u);
  const Row& r = row[0];
  EXPECT_EQ(r.integer("i"), -5);
  EXPECT_EQ(r.real("r"), 2.5);
  EXPECT_EQ(r.text("t"), "text");
  EXPECT_EQ(r.uuid("u"), id);
  EXPECT_TRUE(r.isNull("n"));
  EXPECT_EQ(r.optionalText("n"), std::nullopt);
  // Columns can be read by position as well, counted from 0: position 5 is o, where the filled
  // optional gives 7.
  EXPECT_EQ(r.integer(5), 7);
  EXPECT_TRUE(r.boolean("b"));
  EXPECT_EQ(r.text("sv"), "view");
  EXPECT_THAT(row.columns(), ElementsAre("i", "r", "t", "u", "n", "o", "b", "sv"));
}

// SQLite binds NULL when it is handed a null pointer, and an empty vector may well have one. The
// binding has to keep empty and NULL apart, or an empty value would break a NOT NULL column.
TEST_F(DatabaseTest, AnEmptyTextAndAnEmptyBlobAreNotNull) {
  const std::vector<std::uint8_t> empty;
  const auto result = db.query("SELECT ? IS NULL, typeof(?), ? IS NULL, typeof(?)", std::string(),
                               std::string(), empty, empty);
  EXPECT_FALSE(result[0].boolean(0));
  EXPECT_EQ(result[0].text(1), "text");
  EXPECT_FALSE(result[0].boolean(2));
  EXPECT_EQ(result[0].text(3), "blob");
}

TEST_F(DatabaseTest, RefusesAWrongNumberOfParameters) {
  // SQLite itself would read an unbound placeholder as NULL and go on. The count is therefore
  // checked in both directions: one value for two placeholders, and one value for none.
  EXPECT_THROW(db.execute("SELECT ?, ?", 1), std::invalid_argument);
  EXPECT_THROW(db.execute("SELECT 1", 1), std::invalid_argument);
}

TEST_F(DatabaseTest, RefusesMoreThanOneStatement) {
  // SQLite prepares just the first statement of a text and leaves the rest over. Refusing the text
  // keeps the second one from being dropped in silence, while blanks after the semicolon are no
  // statement and pass.
  EXPECT_THROW(db.execute("SELECT 1; SELECT 2"), std::invalid_argument);
  EXPECT_NO_THROW(db.execute("SELECT 1;  "));
}

TEST_F(DatabaseTest, AskingForAColumnTheResultLacksThrows) {
  const auto result = db.query("SELECT 1 AS one");
  // The result has a single column at position 0, so both an unknown name and position 1 lie
  // outside it.
  EXPECT_THROW(result[0].integer("two"), std::out_of_range);
  EXPECT_THROW(result[0].integer(1), std::out_of_range);
}

TEST_F(DatabaseTest, ReportsSqliteErrorsWithTheirCodeAndMessage) {
  db.execute("INSERT INTO a (name) VALUES (?)", "x");
  try {
    db.execute("INSERT INTO a (name) VALUES (?)", "x");
    FAIL() << "no exception";
  } catch (const DatabaseException& error) {
    // The extended code is reported, not the general SQLITE_CONSTRAINT, so a caller can tell a
    // duplicate from, say, a NOT NULL violation.
    EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_THAT(error.what(), HasSubstr("UNIQUE constraint failed: a.name"));
  }
}

TEST_F(DatabaseTest, ExecuteReportsChangesAndTheLastRowId) {
  const ExecResult inserted = db.execute("INSERT INTO a (name) VALUES (?)", "x");
  EXPECT_EQ(inserted.changes, 1);
  EXPECT_EQ(inserted.lastInsertRowId, 1);
  db.execute("INSERT INTO a (name) VALUES (?)", "y");
  EXPECT_EQ(db.execute("UPDATE a SET name = name || '!'").changes, 2);
  // SQLite's own counter keeps the value of the last write, which would still be 2 here. A
  // statement that writes nothing has to report 0.
  EXPECT_EQ(db.execute("SELECT * FROM a").changes, 0);
}

// The inner loop starts while the outer one is between two rows of the same SQL text. One shared
// prepared statement would be reset by the inner loop and the outer would lose its place; the four
// pairs show that both loops go through their two rows.
TEST_F(DatabaseTest, AQueryInsideARowCallbackMayUseTheSameText) {
  db.execute("INSERT INTO a (name) VALUES ('x')");
  db.execute("INSERT INTO a (name) VALUES ('y')");
  std::vector<std::string> seen;
  db.forEach("SELECT name FROM a ORDER BY id", [&](const RowView& outer) {
    db.forEach("SELECT name FROM a ORDER BY id",
               [&](const RowView& inner) { seen.push_back(outer.text(0) + inner.text(0)); });
  });
  EXPECT_THAT(seen, ElementsAre("xx", "xy", "yx", "yy"));
}

// ---- Statement cache ----------------------------------------------------------------------

TEST_F(DatabaseTest, TheSixtyFifthDistinctStatementEvictsTheLeastRecentlyUsedOne) {
  auto text = [](int i) { return "SELECT " + std::to_string(i); };
  // Sixty-four different texts fill the cache exactly, with the first as the one unused for
  // longest.
  for (int i = 1; i <= 64; ++i) {
    db.execute(text(i));
  }
  EXPECT_EQ(db.statementCache().size(), 64u);
  EXPECT_TRUE(db.statementCache().contains(text(1)));
  // Using the oldest again makes it the most recent; the second one is now the oldest.
  db.execute(text(1));
  // One text too many, so one has to go. Statement 1 was used again just before, which leaves 2 as
  // the oldest; the size stays at 64.
  db.execute(text(65));
  EXPECT_EQ(db.statementCache().size(), 64u);
  EXPECT_TRUE(db.statementCache().contains(text(1)));
  EXPECT_FALSE(db.statementCache().contains(text(2)));
  EXPECT_TRUE(db.statementCache().contains(text(3)));
  EXPECT_TRUE(db.statementCache().contains(text(65)));
}

// ---- Transactions -------------------------------------------------------------------------

std::int64_t countA(Database& db) {
  // Dereferenced without a check because count(*) gives one row even for an empty table.
  return *db.queryScalar<std::int64_t>("SELECT count(*) FROM a");
}

std::vector<std::string> namesInA(Database& db) {
  // Ids are given in ascending order, so this lists the names in the order they were inserted.
  return db.queryAs("SELECT name FROM a ORDER BY id", [](const RowView& r) { return r.text(0); });
}

TEST_F(DatabaseTest, ATransactionCommitsAndReturnsTheBodysValue) {
  const int result = db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('x')");
    // The statement above joined the open transaction and did not commit it.
    EXPECT_TRUE(db.inTransaction());
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(countA(db), 1);
}

TEST_F(DatabaseTest, AThrowRollsBackTheWholeTransaction) {
  // A failing statement undoes only itself in SQLite; the first insert would stay if the
  // transaction were committed. The count of 0 shows that the exception led to a rollback of both.
  EXPECT_THROW(db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('x')");
    db.execute("INSERT INTO a (name) VALUES ('x')");  // UNIQUE fails
  }),
               DatabaseException);
  EXPECT_EQ(countA(db), 0);
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(DatabaseTest, ANestedRollbackUndoesOnlyTheInnerPart) {
  db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('outer')");
    // The inner call is a part of the open transaction, at depth 2. Its exception undoes the part
    // and is then passed on; caught here, it does not reach the outer call, which can still insert
    // and commit.
    EXPECT_THROW(db.transaction([&] {
      EXPECT_EQ(db.transactionDepth(), 2);
      db.execute("INSERT INTO a (name) VALUES ('inner')");
      throw std::runtime_error("inner fails");
    }),
                 std::runtime_error);
    db.execute("INSERT INTO a (name) VALUES ('after')");
  });
  EXPECT_THAT(namesInA(db), ElementsAre("outer", "after"));
}

TEST_F(DatabaseTest, AnOuterRollbackUndoesACommittedInnerPart) {
  EXPECT_THROW(db.transaction([&] {
    // The inner part ends normally, but that makes nothing permanent: its row depends on the outer
    // transaction and goes when that fails.
    db.transaction([&] { db.execute("INSERT INTO a (name) VALUES ('inner')"); });
    throw std::runtime_error("outer fails");
  }),
               std::runtime_error);
  EXPECT_EQ(countA(db), 0);
}

// A transaction run as one: the parts begun inside it commit with it, and a failure in one of
// them leaves nothing of the whole, even when the body goes on after catching it.
TEST_F(DatabaseTest, APartOfATransactionAsOneCommitsWithIt) {
  const int result = db.transactionAsOne([&] {
    db.execute("INSERT INTO a (name) VALUES ('outer')");
    db.transaction([&] {
      // The inner call counts as a second level here as well; what differs is what happens when it
      // fails.
      EXPECT_EQ(db.transactionDepth(), 2);
      db.execute("INSERT INTO a (name) VALUES ('inner')");
    });
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(countA(db), 2);
}

TEST_F(DatabaseTest, AFailedPartOfATransactionAsOneUndoesTheWhole) {
  EXPECT_THROW(db.transactionAsOne([&] {
    db.execute("INSERT INTO a (name) VALUES ('outer')");
    // The body catches the inner error and would carry on. In an ordinary transaction that would
    // keep 'outer' and 'after'; run as one, the whole call ends in a DatabaseException and leaves
    // no row.
    EXPECT_THROW(db.transaction([&] {
      db.execute("INSERT INTO a (name) VALUES ('inner')");
      throw std::runtime_error("inner fails");
    }),
                 std::runtime_error);
    // Nothing after the failed part may run as if only that part had been undone.
    db.execute("INSERT INTO a (name) VALUES ('after')");
  }),
               DatabaseException);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(countA(db), 0);
  // The connection goes on as after any rollback.
  db.transactionAsOne([&] { db.execute("INSERT INTO a (name) VALUES ('next')"); });
  EXPECT_EQ(countA(db), 1);
}

TEST_F(DatabaseTest, ATransactionAsOneInsideAnotherIsAnOrdinaryPartOfIt) {
  db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('outer')");
    // The outer transaction was begun in the ordinary way, so its rule holds. The failure undoes
    // this part, including the insert one level deeper, and leaves 'outer' in place.
    EXPECT_THROW(db.transactionAsOne([&] {
      db.transaction([&] { db.execute("INSERT INTO a (name) VALUES ('inner')"); });
      throw std::runtime_error("inner fails");
    }),
                 std::runtime_error);
    db.execute("INSERT INTO a (name) VALUES ('after')");
  });
  EXPECT_THAT(namesInA(db), ElementsAre("outer", "after"));
  // Savepoints are back once it has ended.
  db.transaction([&] {
    EXPECT_THROW(db.transaction([&] {
      db.execute("INSERT INTO a (name) VALUES ('undone')");
      throw std::runtime_error("inner fails");
    }),
                 std::runtime_error);
  });
  // Still the two rows from before: the part that inserted 'undone' was rolled back alone while
  // its outer transaction committed.
  EXPECT_EQ(countA(db), 2);
}

// ---- Change marks ------------------------------------------------------------------------

TEST_F(DatabaseTest, AChangeMarkMovesOnWritesToItsTableOnly) {
  // A mark stands for the state of one table. Taken again later, an equal mark means that rows
  // read earlier can still be used; a different one means they may be out of date.
  const auto start = db.changeMark("a");
  db.execute("INSERT INTO b (a_id) VALUES (1)");
  db.queryScalar<std::int64_t>("SELECT count(*) FROM a");
  // Neither the write to b nor the reading of a itself moved it.
  EXPECT_EQ(db.changeMark("a"), start);
  db.execute("UPDATE a SET name = 'y' WHERE name = 'none'");  // runs, even if it changes nothing
  const auto afterUpdate = db.changeMark("a");
  EXPECT_NE(afterUpdate, start);
  db.execute("DELETE FROM a");
  // Compared with the mark after the update, not with the first one, so this shows a second move.
  EXPECT_NE(db.changeMark("a"), afterUpdate);
}

TEST_F(DatabaseTest, AChangeMarkMovesWhenAWriteIsRolledBack) {
  Database::ChangeMark insideTheTransaction;
  EXPECT_THROW(db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('x')");
    // Rows read now hold the insert; once it is undone they are no longer stored.
    insideTheTransaction = db.changeMark("a");
    throw std::runtime_error("fails");
  }),
               std::runtime_error);
  EXPECT_NE(db.changeMark("a"), insideTheTransaction);
}

TEST_F(DatabaseTest, AChangeMarkMovesWhenAnotherConnectionCommits) {
  db.execute("INSERT INTO a (name) VALUES ('x')");
  const auto before = db.changeMark("a");
  // Two marks with nothing in between are equal, so the difference at the end comes from the other
  // connection.
  EXPECT_EQ(db.changeMark("a"), before);
  Database other{dir.file("test.db"), smallSchema(), scheduler};
  other.execute("UPDATE a SET name = 'changed elsewhere'");
  EXPECT_NE(db.changeMark("a"), before);
}

// ---- Row logs ------------------------------------------------------------------------------

DatabaseSchema loggedSchema() {
  // The same schema with a row log for a alone; b and c are left without one, which the tests use
  // as the contrast.
  DatabaseSchema schema = smallSchema();
  schema.rowLoggedTables = {"a"};
  return schema;
}

// A database whose table a holds rows 1, 2 and 3, with a mark taken after them.
struct LoggedRows {
  // The database is built from the folder and the scheduler, so both stand before it and outlive
  // it.
  test::TempDir dir;
  test::ManualScheduler scheduler;
  Database db{dir.file("test.db"), loggedSchema(), scheduler};
  Database::RowMark mark;

  // The key counts up from 1 in the new file, so x, y and z get the ids 1, 2 and 3. The mark is
  // taken last, which keeps these three inserts out of what the log names later.
  LoggedRows() {
    for (const char* name : {"x", "y", "z"}) {
      db.execute("INSERT INTO a (name) VALUES (?)", name);
    }
    mark = db.rowMark("a");
  }
};

TEST(DatabaseRowLog, NamesTheRowsEachKindOfWriteTouchedSinceTheMark) {
  struct Case {
    const char* what;
    // A std::function, so that the cases can be kept in one table; the rows are the ids expected
    // from the log after the write.
    std::function<void(Database&)> write;
    std::vector<std::int64_t> rows;
  };
  const std::vector<Case> cases = {
      {"an update", [](Database& db) { db.execute("UPDATE a SET name = 'w' WHERE id = 2"); }, {2}},
      {"an insert", [](Database& db) { db.execute("INSERT INTO a (name) VALUES ('w')"); }, {4}},
      {"a delete of one row", [](Database& db) { db.execute("DELETE FROM a WHERE id = 1"); }, {1}},
      // SQLite would empty the table at once, telling nothing of its rows.
      {"a delete of every row", [](Database& db) { db.execute("DELETE FROM a"); }, {1, 2, 3}},
      {"a rolled-back update",
       [](Database& db) {
         try {
           // The row ends with its old value, yet its id is named. Someone may have read the
           // changed value inside the transaction and has to read the row again.
           db.transaction([&] {
             db.execute("UPDATE a SET name = 'w' WHERE id = 3");
             throw std::runtime_error("undone");
           });
         } catch (const std::runtime_error&) {
         }
       },
       {3}},
      {"an update that matches nothing",
       [](Database& db) { db.execute("UPDATE a SET name = 'w' WHERE id = 9"); },
       {}},
      {"a write to a table not logged",
       [](Database& db) { db.execute("INSERT INTO b (a_id) VALUES (1)"); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new file with rows 1 to 3, so no case sees the writes of another.
    // The insert therefore always gets id 4.
    LoggedRows logged;
    c.write(logged.db);
    const std::optional<std::vector<std::int64_t>> rows =
        logged.db.rowsWrittenSince("a", logged.mark);
    // Having an answer is checked apart from what it holds: an empty list says that no row was
    // written, while no value says that the log cannot tell.
    ASSERT_TRUE(rows.has_value());
    EXPECT_THAT(*rows, ::testing::UnorderedElementsAreArray(c.rows));
    // A mark taken now has nothing to name.
    EXPECT_THAT(logged.db.rowsWrittenSince("a", logged.db.rowMark("a")),
                ::testing::Optional(::testing::IsEmpty()));
  }
}

// Without a value the caller has to treat the whole table as changed. An incomplete list would be
// worse, as rows left out of it would pass for unchanged.
TEST(DatabaseRowLog, NamesNoRowsWhereItCannotKnowThemAll) {
  struct Case {
    const char* what;
    std::function<void(LoggedRows&)> write;
  };
  const std::vector<Case> cases = {
      {"another connection committed",
       [](LoggedRows& logged) {
         // This connection has no row log, and its write does not pass through the one that is
         // asked. The log can notice that something was committed, but not which row.
         Database other{logged.dir.file("test.db"), smallSchema(), logged.scheduler};
         other.execute("UPDATE a SET name = 'elsewhere' WHERE id = 1");
       }},
      {"a write was reported by hand",
       [](LoggedRows& logged) {
         // A report by hand names a table and a kind of write but no rows.
         logged.db.notifyUpdates({{"a", UpdateKind::update}});
       }},
      {"more rows were written than the log keeps",
       [](LoggedRows& logged) {
         // The 5000 inserts are more than the log holds, so its list would have gaps. One
         // transaction keeps the many small inserts fast.
         logged.db.transaction([&] {
           for (int i = 0; i < 5000; ++i) {
             logged.db.execute("INSERT INTO a (name) VALUES (?)", "n" + std::to_string(i));
           }
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggedRows logged;
    c.write(logged);
    EXPECT_EQ(logged.db.rowsWrittenSince("a", logged.mark), std::nullopt);
    // From a mark taken afterwards the log answers again.
    const Database::RowMark later = logged.db.rowMark("a");
    // Row 2 exists in each of the cases, so the update touches exactly one row that the later mark
    // has to name.
    logged.db.execute("UPDATE a SET name = 'again' WHERE id = 2");
    EXPECT_THAT(logged.db.rowsWrittenSince("a", later), ::testing::Optional(ElementsAre(2)));
  }
  LoggedRows logged;
  // Table b has no log, so there is no answer even when nothing was written since the mark; for a
  // the same question gives an empty list.
  EXPECT_EQ(logged.db.rowsWrittenSince("b", logged.db.rowMark("b")), std::nullopt);
}

// ---- Notifications and watchers -----------------------------------------------------------

struct Recorder {
  // Collects what a watcher hands over, in the order of its runs. Errors are kept as their message
  // texts.
  std::vector<std::int64_t> values;
  std::vector<std::string> errors;
};

// The callbacks hold references to db and recorder, so both have to outlive the subscription that
// is returned. The caller has to keep that subscription, as dropping it ends the watch.
model::Subscription watchCount(Database& db, Recorder& recorder,
                               std::vector<std::string> tables = {"a"}) {
  return db.watch(
      std::move(tables), [&db] { return countA(db); },
      [&recorder](const std::int64_t& n) { recorder.values.push_back(n); },
      [&recorder](std::exception_ptr error) {
        // An exception_ptr cannot be looked into directly; it is thrown again to get at its
        // message.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          recorder.errors.push_back(e.what());
        }
      });
}

TEST_F(DatabaseTest, AWatcherEmitsFirstOnALaterTurnNeverInsideTheCall) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  // The first value waits for the scheduler. A caller can therefore finish setting up before its
  // callback is entered.
  EXPECT_TRUE(recorder.values.empty());
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0));
}

TEST_F(DatabaseTest, AWatcherReRunsAfterWritesToItsTablesAndNotOthers) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  scheduler.runPending();
  db.execute("INSERT INTO c (v) VALUES (NULL)");
  scheduler.runPending();
  // Still one value: the write to c caused no run, not even one with the same result.
  EXPECT_THAT(recorder.values, ElementsAre(0));
  db.execute("INSERT INTO a (name) VALUES ('x')");
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 1));
  // Two writes before the scheduler runs give one more value, the count after both of them. The 1
  // that held between them is not told again.
  db.execute("UPDATE a SET name = 'y'");
  db.execute("DELETE FROM a");
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 1, 0));
}

TEST_F(DatabaseTest, ABurstOfWritesGivesOneReRun) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  scheduler.runPending();
  for (int i = 0; i < 5; ++i) {
    db.execute("INSERT INTO a (name) VALUES (?)", "n" + std::to_string(i));
  }
  // The first write schedules the run and the other four find it waiting. The query reads the
  // table when it runs, so it sees the five rows together.
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 5));
}

TEST_F(DatabaseTest, ATransactionNotifiesOnceAfterItEnds) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  scheduler.runPending();
  db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('x')");
    db.execute("INSERT INTO a (name) VALUES ('y')");
    // Nothing is told while the transaction is open.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
  });
  // The end of the transaction schedules a single run for both inserts.
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 2));
}

TEST_F(DatabaseTest, ARolledBackTransactionStillNotifiesOnce) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  scheduler.runPending();
  EXPECT_THROW(db.transaction([&] {
    db.execute("INSERT INTO a (name) VALUES ('x')");
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  scheduler.runPending();
  // The same 0 is given twice, so results are passed on without being compared with the last one.
  // The rollback is told because a read inside the transaction may have seen the row that is now
  // gone.
  EXPECT_THAT(recorder.values, ElementsAre(0, 0));
}

TEST_F(DatabaseTest, ANestedRollbackIsToldWithTheOuterTransaction) {
  Recorder recorder;
  auto subscription = watchCount(db, recorder);
  scheduler.runPending();
  db.transaction([&] {
    EXPECT_THROW(db.transaction([&] {
      db.execute("INSERT INTO a (name) VALUES ('x')");
      throw std::runtime_error("no");
    }),
                 std::runtime_error);
    // The part has been undone, but the outer transaction is still open, so its tables are held
    // back until that one ends.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
  });
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 0));
}

TEST_F(DatabaseTest, WritesAreWidenedByTheUpdateRules) {
  Recorder onB;
  auto subscription = db.watch(
      {"b"}, [&] { return *db.queryScalar<std::int64_t>("SELECT count(*) FROM b"); },
      [&](const std::int64_t& n) { onB.values.push_back(n); });
  scheduler.runPending();
  db.execute("INSERT INTO a (name) VALUES ('x')");  // an insert on a triggers nothing
  scheduler.runPending();
  EXPECT_EQ(onB.values.size(), 1u);
  // Table b is not written, but the rule turns a delete on a into one on b, and its watcher runs a
  // second time. The number of values is checked rather than the values, as the count in b stays
  // the same.
  db.execute("DELETE FROM a");
  scheduler.runPending();
  EXPECT_EQ(onB.values.size(), 2u);
}

TEST_F(DatabaseTest, ATableTheQueryReadIsWatchedWithoutBeingNamed) {
  Recorder recorder;
  // No table is named. The first run finds out that the query reads a, and the write that follows
  // is matched against that.
  auto subscription = watchCount(db, recorder, {});
  scheduler.runPending();
  db.execute("INSERT INTO a (name) VALUES ('x')");
  scheduler.runPending();
  EXPECT_THAT(recorder.values, ElementsAre(0, 1));
}

TEST_F(DatabaseTest, DroppingTheSubscriptionUnsubscribes) {
  Recorder recorder;
  {
    auto subscription = watchCount(db, recorder);
    scheduler.runPending();
    // This write leaves a run waiting when the block ends. The subscription goes first, so that
    // run must not reach the recorder any more.
    db.execute("INSERT INTO a (name) VALUES ('x')");
    EXPECT_EQ(db.watcherCount(), 1u);
  }
  EXPECT_EQ(db.watcherCount(), 0u);
  scheduler.runPending();
  db.execute("INSERT INTO a (name) VALUES ('y')");
  scheduler.runPending();
  // Just the first value: neither the run left waiting nor the later insert was delivered.
  EXPECT_THAT(recorder.values, ElementsAre(0));
}

TEST_F(DatabaseTest, AFailingQueryGoesToTheErrorCallbackAndTheWatchGoesOn) {
  std::vector<std::int64_t> values;
  std::vector<std::string> errors;
  bool fail = true;
  // The first run throws before it has read a, so the table has to be named for the insert below
  // to reach this watcher.
  auto subscription = db.watch(
      {"a"},
      [&]() -> std::int64_t {
        if (fail) {
          throw std::runtime_error("broken");
        }
        return countA(db);
      },
      [&](const std::int64_t& n) { values.push_back(n); },
      [&](std::exception_ptr) { errors.push_back("error"); });
  scheduler.runPending();
  EXPECT_EQ(errors.size(), 1u);
  fail = false;
  db.execute("INSERT INTO a (name) VALUES ('x')");
  scheduler.runPending();
  // The failed run gave no value, and the one after the insert counts one row.
  EXPECT_THAT(values, ElementsAre(1));
}

TEST_F(DatabaseTest, AStreamSubscriptionIsAWatch) {
  // The stream itself is no watch yet; it becomes one when it is subscribed to, and cancelling
  // that subscription removes the watcher.
  auto stream = db.watchStream({"a"}, [this] { return countA(db); });
  std::vector<std::int64_t> values;
  auto subscription = stream.subscribe([&](const std::int64_t& n) { values.push_back(n); });
  scheduler.runPending();
  db.execute("INSERT INTO a (name) VALUES ('x')");
  scheduler.runPending();
  EXPECT_THAT(values, ElementsAre(0, 1));
  subscription.cancel();
  EXPECT_EQ(db.watcherCount(), 0u);
}

// ---- Stores off the window's thread --------------------------------------------------------

DatabaseSchema waitingSchema() {
  DatabaseSchema schema = smallSchema();
  // As the program's own connections wait for a lock.
  schema.pragmas.push_back("PRAGMA busy_timeout = 5000");
  return schema;
}

// The window's connection and a store's connection to the same file, the tables made.
struct TwoConnections {
  // Both connections use the same file. The window's is opened in the constructor and makes the
  // tables, so the store's connection finds them when its first statement opens it.
  test::TempDir dir;
  test::ManualScheduler scheduler;
  Database window{dir.file("test.db"), waitingSchema(), scheduler};
  Database store{dir.file("test.db"), waitingSchema(), scheduler};

  TwoConnections() {
    window.open();
    // Marks this connection as the one whose writes others give way to. The texts come back in the
    // error that a refused write on the window's connection throws.
    store.storeInBackground({"A store is running", "正在存储"});
  }
  std::int64_t rows(Database& db) {
    // A missing result becomes -1, which cannot be mistaken for a count.
    return db.queryScalar<std::int64_t>("SELECT count(*) FROM a").value_or(-1);
  }
};

using std::chrono::steady_clock;

TEST(DatabaseStores, AWriteGivesWayAtOnceToARunningStoreAndReadsGoOn) {
  TwoConnections c;
  c.window.execute("INSERT INTO a (name) VALUES ('before')");
  const struct {
    const char* what;
    std::function<void()> write;
  } writes[] = {
      {"a write on its own", [&] { c.window.execute("INSERT INTO a (name) VALUES ('mine')"); }},
      {"a transaction", [&] { c.window.transaction([&] { c.window.execute("DELETE FROM a"); }); }},
  };
  // The store's transaction stays open while the same thread tries to write through the window.
  // Waiting would be pointless, as nothing could release the lock meanwhile; it would last the
  // full five seconds and then fail.
  c.store.transaction([&] {
    c.store.execute("INSERT INTO a (name) VALUES ('stored')");
    for (const auto& w : writes) {
      SCOPED_TRACE(w.what);
      const auto began = steady_clock::now();
      try {
        w.write();
        ADD_FAILURE() << "the write did not give way";
      } catch (const StoreInProgressError& e) {
        EXPECT_STREQ(e.what(), "A store is running");
        EXPECT_EQ(e.chinese(), "正在存储");
      }
      // Far within the busy timeout of 5 s.
      EXPECT_LT(steady_clock::now() - began, std::chrono::milliseconds(1000));
      // The window reads what was committed before the store.
      EXPECT_EQ(c.rows(c.window), 1);
    }
  });
  // One row from before and one from the store. The window's refused insert and refused delete
  // left no trace.
  EXPECT_EQ(c.rows(c.window), 2);
  // Once the store is over, the window writes again.
  c.window.execute("INSERT INTO a (name) VALUES ('mine')");
  EXPECT_EQ(c.rows(c.window), 3);
}

TEST(DatabaseStores, AWriteWaitsForALockNoStoreHoldsAsTheBusyTimeoutSays) {
  TwoConnections c;
  // An ordinary connection that was not marked as a store. Its lock is expected to be short, so
  // the window waits for it instead of giving way.
  Database other{c.dir.file("test.db"), waitingSchema(), c.scheduler};
  other.open();
  std::promise<void> holding;
  std::thread writer([&] {
    other.transaction([&] {
      other.execute("INSERT INTO a (name) VALUES ('other')");
      // Signalled after the insert, when the write lock is surely held. Without it the window
      // might write first and have nothing to wait for.
      holding.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
  });
  holding.get_future().wait();
  const auto began = steady_clock::now();
  c.window.execute("INSERT INTO a (name) VALUES ('mine')");
  const auto waited = steady_clock::now() - began;
  // The thread uses other and the promise, so it has to end before they are destroyed.
  writer.join();
  // The lock is held for 150 ms after the signal, but the clock here starts a little later. Asking
  // for 100 ms leaves room for that delay.
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  EXPECT_EQ(c.rows(c.window), 2);
}

TEST(DatabaseStores, AReadTransactionTakesNoWriteLockAndSeesOneStateOfTheFile) {
  TwoConnections c;
  Database reader{c.dir.file("test.db"), waitingSchema(), c.scheduler};
  c.window.execute("INSERT INTO a (name) VALUES ('before')");
  const std::int64_t seen = reader.readTransaction([&] {
    // In WAL mode the first read fixes the state that the transaction sees until it ends, so this
    // has to come before the window's insert.
    const std::int64_t first = c.rows(reader);
    // The window writes at once while the read runs: no lock to wait for.
    const auto began = steady_clock::now();
    c.window.execute("INSERT INTO a (name) VALUES ('meanwhile')");
    EXPECT_LT(steady_clock::now() - began, std::chrono::milliseconds(1000));
    // The read goes on over the state it began with.
    EXPECT_EQ(c.rows(reader), first);
    return first;
  });
  // The body's value is returned as with a write transaction. The row added meanwhile shows up
  // once the read has ended, which gives 2 below.
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(reader.inTransaction());
  EXPECT_EQ(c.rows(reader), 2);
}

TEST(DatabaseStores, AStoreTellsTheTablesItCommittedOnce) {
  TwoConnections c;
  // A statement outside a transaction commits by itself and has to be collected just like those
  // inside one.
  c.store.execute("INSERT INTO a (name) VALUES ('alone')");
  c.store.transaction([&] { c.store.execute("INSERT INTO b (a_id) VALUES (1)"); });
  EXPECT_THROW(c.store.transaction([&] {
    c.store.execute("INSERT INTO c (v) VALUES (x'00')");
    throw std::runtime_error("undone");
  }),
               std::runtime_error);
  // The insert into c was rolled back, so c is missing from the list. Taking the list also empties
  // it, so a caller has to pass on what it receives.
  EXPECT_EQ(c.store.takeCommittedWrites(),
            (TableUpdates{{"a", UpdateKind::insert}, {"b", UpdateKind::insert}}));
  EXPECT_TRUE(c.store.takeCommittedWrites().empty());
}

TEST(DatabaseLifetime, SubscriptionsAndScheduledRunsOutliveTheDatabaseHarmlessly) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  model::Subscription subscription;
  int runs = 0;
  {
    // The database goes away with the first run of its watch still waiting in the scheduler and
    // the subscription still held outside.
    Database db(dir.file("x.db"), smallSchema(), scheduler);
    subscription = db.watch(
        {"a"}, [] { return 1; }, [&](const int&) { ++runs; });
  }
  // The waiting run finds its database gone and must do nothing, and cancelling afterwards must
  // not reach for it either. The count of 0 shows that the callback was not entered.
  scheduler.runPending();
  subscription.cancel();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace qm::data
