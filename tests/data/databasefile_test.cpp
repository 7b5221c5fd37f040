#include "data/databasefile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "tests/support/data/damagedfiles.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::data {
namespace {

using ::testing::HasSubstr;

class DamagedFileTest : public ::testing::TestWithParam<test::DamagedFile> {};

TEST_P(DamagedFileTest, IsRefusedForEveryStatementAndLeftAsItWas) {
  const test::DamagedFile& damaged = GetParam();
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto file = dir.file("quillmor.db");
  damaged.make(file);
  const auto before = test::folderSnapshot(dir.path());

  AppDatabase db(file, scheduler);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      db.queryScalar<std::int64_t>("SELECT count(*) FROM plan_categories");
      ADD_FAILURE() << "the file was opened";
    } catch (const DatabaseFileException& refused) {
      EXPECT_EQ(refused.problem(), damaged.problem);
      EXPECT_EQ(refused.file(), file);
      EXPECT_THAT(refused.what(), HasSubstr(file.string()));
      EXPECT_THAT(refused.what(), HasSubstr("left untouched"));
    }
  }
  EXPECT_EQ(db.state(), Database::State::failed);
  EXPECT_EQ(test::folderSnapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(test::damagedFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DamagedFile, DamageThatAQueryFindsAfterTheOpeningFailsTheConnectionForGood) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto file = dir.file("quillmor.db");
  test::damageTheMiddle(file);
  const std::string stored = test::readBytes(file);
  {
    AppDatabase db(file, scheduler);
    std::vector<DatabaseFileProblem> told;
    db.setDamageListener(
        [&](const DatabaseFileException& refusal) { told.push_back(refusal.problem()); });
    ASSERT_NO_THROW(db.open()) << "the header and the schema are whole";

    EXPECT_THROW(db.query("SELECT desc FROM plan_categories ORDER BY seq"), DatabaseException);
    EXPECT_EQ(db.state(), Database::State::failed);
    EXPECT_TRUE(told.empty()) << "told on a later turn, not inside the failing query";
    try {
      db.execute("UPDATE plan_categories SET name = 'changed'");
      ADD_FAILURE() << "a write went through";
    } catch (const DatabaseFileException& refusal) {
      EXPECT_EQ(refusal.problem(), DatabaseFileProblem::damaged);
      EXPECT_EQ(refusal.file(), file);
      EXPECT_THAT(refusal.detail(), HasSubstr("malformed"));
    }
    scheduler.runPending();
    EXPECT_EQ(told, std::vector<DatabaseFileProblem>{DatabaseFileProblem::damaged});
  }
  EXPECT_EQ(test::readBytes(file), stored) << "nothing more was written to the file";
}

TEST(DamagedFile, ANewerVersionNamesBothVersions) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  test::writeStoredDatabase(dir.file("quillmor.db"));
  test::runRaw(dir.file("quillmor.db"), {"PRAGMA user_version = 80"});
  AppDatabase db(dir.file("quillmor.db"), scheduler);
  try {
    db.open();
    FAIL() << "opened";
  } catch (const DatabaseFileException& refused) {
    EXPECT_EQ(refused.storedVersion(), 80);
    EXPECT_EQ(refused.knownVersion(), 72);
    EXPECT_THAT(refused.what(), HasSubstr("schema version 80; this one knows up to 72"));
  }
}

// What an opening accepts: a file it makes, an empty one (a first start killed before anything
// was written), and a file whose newest pages are still in the log (a run killed before its
// checkpoint), with the rows of that run.
TEST(DatabaseFileInspection, FilesThatAreNotDamagedOpen) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::int64_t categories;
  };
  const Case cases[] = {
      {"no file yet", [](const std::filesystem::path&) {}, 0},
      {"an empty file", [](const std::filesystem::path& file) { test::writeBytes(file, ""); }, 0},
      {"newest pages in the log",
       [](const std::filesystem::path& file) {
         test::writeStoredDatabase(file);
         test::runRaw(file,
                      {"PRAGMA wal_autocheckpoint = 0",
                       "INSERT INTO plan_categories (uuid, updated_at, created_at, name, desc, "
                       "seq, closed, deleted) SELECT randomblob(16), 1, 1, name, desc, seq, 0, 0 "
                       "FROM plan_categories"},
                      true);
       },
       120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::ManualScheduler scheduler;
    c.make(dir.file("quillmor.db"));
    AppDatabase db(dir.file("quillmor.db"), scheduler);
    EXPECT_EQ(db.queryScalar<std::int64_t>("SELECT count(*) FROM plan_categories"), c.categories);
    EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
    EXPECT_EQ(db.queryScalar<std::string>("PRAGMA integrity_check"), "ok");
  }
}

// ---- Write access ------------------------------------------------------------------------

TEST(DatabaseWriteAccess, AFileOrFolderThatMayNotBeWrittenIsRefusedUntouched) {
  struct Case {
    const char* name;
    // Where the file is, in the test's folder.
    const char* file;
    bool existing;
    // The one path the check says no to: the file, or else the test's folder.
    bool refusesTheFile;
  };
  const Case cases[] = {
      {"the file", "quillmor.db", true, true},
      {"the folder of the file", "quillmor.db", true, false},
      {"the folder of a new file", "quillmor.db", false, false},
      {"the folder above the missing folder of a new file", "Documents/quillmor.db", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::ManualScheduler scheduler;
    const auto file = dir.path() / c.file;
    if (c.existing) {
      test::writeStoredDatabase(file);
    }
    const auto before = test::folderSnapshot(dir.path());
    const std::filesystem::path refused = std::string(c.name) == "the file" ? file : dir.path();
    std::vector<std::filesystem::path> asked;
    AppDatabase db(file, scheduler);
    db.setWriteAccessCheck([&](const std::filesystem::path& path) {
      asked.push_back(path);
      return path != refused;
    });
    try {
      db.open();
      ADD_FAILURE() << "opened";
    } catch (const DatabaseFileException& error) {
      EXPECT_EQ(error.problem(), DatabaseFileProblem::notWritable);
      EXPECT_THAT(error.what(), HasSubstr("no write access"));
    }
    EXPECT_THAT(asked, ::testing::Contains(refused));
    EXPECT_EQ(test::folderSnapshot(dir.path()), before);
  }
}

// Runs `body` in a child process as a user whom permission bits stop: the tests' own user, or,
// when the tests run as root (which the bits do not stop), the unprivileged user "nobody". The
// child's exit status is the result.
int runUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(90);
    }
    int code = 91;
    try {
      code = body();
    } catch (...) {
      code = 92;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when the opening refuses the file as not writable, 1 when it opens, 2 for another failure.
int openingRefusesAsNotWritable(const std::filesystem::path& file, bool trustAnyAccess) {
  test::ManualScheduler scheduler;
  AppDatabase db(file, scheduler);
  if (trustAnyAccess) {
    // The operating system is left to say no: SQLite then opens the file read-only by itself, or
    // cannot make its log beside it.
    db.setWriteAccessCheck([](const std::filesystem::path&) { return true; });
  }
  try {
    db.open();
    return 1;
  } catch (const DatabaseFileException& error) {
    return error.problem() == DatabaseFileProblem::notWritable ? 0 : 2;
  } catch (...) {
    return 2;
  }
}

TEST(DatabaseWriteAccess, RealPermissionsAreHeededByTheCheckAndBySQLiteAlike) {
  struct Case {
    const char* name;
    ::mode_t folderMode;
    ::mode_t fileMode;
  };
  const Case cases[] = {
      {"a read-only file", 0777, 0444},
      {"a read-only folder", 0555, 0666},
  };
  for (const Case& c : cases) {
    for (const bool trustAnyAccess : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (trustAnyAccess ? ", found by SQLite" : ""));
      test::TempDir dir;
      const auto file = dir.file("quillmor.db");
      test::writeStoredDatabase(file);
      ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
      ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);
      const auto before = test::folderSnapshot(dir.path());
      EXPECT_EQ(runUnprivileged([&] { return openingRefusesAsNotWritable(file, trustAnyAccess); }),
                0);
      EXPECT_EQ(test::folderSnapshot(dir.path()), before);
      ::chmod(dir.path().c_str(), 0700);
    }
  }
}

}  // namespace
}  // namespace qm::data
