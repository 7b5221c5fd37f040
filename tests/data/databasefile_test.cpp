#include "data/databasefile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "tests/support/data/damagedfiles.h"
#include "tests/support/data/fulldiskvfs.h"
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

TEST(DatabaseReadAccess, AFileThatMayNotBeReadIsRefusedAsSuchUntouched) {
  test::TempDir dir;
  const auto file = dir.file("quillmor.db");
  test::writeStoredDatabase(file);
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const auto before = test::folderSnapshot(dir.path());
  const int result = runUnprivileged([&] {
    test::ManualScheduler scheduler;
    AppDatabase db(file, scheduler);
    try {
      db.open();
      return 1;
    } catch (const DatabaseFileException& error) {
      return error.problem() == DatabaseFileProblem::readDenied ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0) << "0: refused as not readable, 1: opened, 2: another refusal";
  EXPECT_EQ(test::folderSnapshot(dir.path()), before);
  ::chmod(dir.path().c_str(), 0700);
}

TEST(DatabaseFileProblems, AFullDiskWhileOpeningIsNamedAsSuch) {
  const std::filesystem::path file = "/home/me/Documents/quillmor.db";
  const auto problem =
      fileProblemOf(DatabaseException(SQLITE_FULL, "database or disk is full"), file);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->problem(), DatabaseFileProblem::diskFull);
  EXPECT_THAT(problem->what(), HasSubstr("the disk is full"));
  EXPECT_EQ(fileProblemOf(DatabaseException(SQLITE_CONSTRAINT, "UNIQUE"), file), std::nullopt)
      << "a failure that says nothing of the file";
}

// SQLite says SQLITE_FULL only where it writes pages; elsewhere a full disk is an I/O error or a
// failed open, told from a failing disk or a refused access by the system's errno alone.
TEST(DatabaseFileProblems, TheSystemsErrorDecidesWhetherAFailureIsAFullDisk) {
  struct Case {
    const char* name;
    int code;
    int systemError;
    std::optional<DatabaseFileProblem> problem;
  };
  using Problem = DatabaseFileProblem;
  const Case cases[] = {
      {"the log's index cannot grow on a full disk", SQLITE_IOERR_SHMSIZE, ENOSPC,
       Problem::diskFull},
      {"a write beyond the quota", SQLITE_IOERR_WRITE, EDQUOT, Problem::diskFull},
      {"no room to make the log", SQLITE_CANTOPEN, ENOSPC, Problem::diskFull},
      {"a failing disk", SQLITE_IOERR_READ, EIO, Problem::unreadable},
      {"an I/O error without the system's word", SQLITE_IOERR_SHMSIZE, 0, Problem::unreadable},
      {"a log that may not be made", SQLITE_CANTOPEN, EACCES, Problem::notWritable},
      {"pages that do not fit", SQLITE_FULL, 0, Problem::diskFull},
      {"a constraint, whatever errno said before", SQLITE_CONSTRAINT_UNIQUE, ENOSPC, std::nullopt},
  };
  const std::filesystem::path file = "/home/me/Documents/quillmor.db";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal =
        fileProblemOf(DatabaseException(c.code, "disk I/O error", {}, c.systemError), file);
    ASSERT_EQ(refusal.has_value(), c.problem.has_value());
    if (!refusal) {
      continue;
    }
    EXPECT_EQ(refusal->problem(), *c.problem);
    if (c.systemError != 0) {
      EXPECT_THAT(refusal->detail(), HasSubstr(std::strerror(c.systemError)));
    }
  }
}

// A start on a full disk: the file opens, and the first read cannot grow the index of the log.
TEST(DatabaseFileProblems, AFullDiskAtTheOpeningIsNamedAsSuchAndAFailingDiskIsNot) {
  struct Case {
    const char* name;
    int systemError;
    DatabaseFileProblem problem;
  };
  const Case cases[] = {
      {"a full disk", ENOSPC, DatabaseFileProblem::diskFull},
      {"a full quota", EDQUOT, DatabaseFileProblem::diskFull},
      {"a failing disk", EIO, DatabaseFileProblem::unreadable},
  };
  enum class Before { storedFile, emptyFile, nothing, noFolders };
  const std::pair<Before, const char*> befores[] = {
      {Before::storedFile, "a stored file"},
      {Before::emptyFile, "an empty file a killed first start left"},
      {Before::nothing, "a new file"},
      {Before::noFolders, "a new file in folders not made yet"},
  };
  for (const Case& c : cases) {
    for (const auto& [before, named] : befores) {
      SCOPED_TRACE(std::string(c.name) + ", " + named);
      test::TempDir dir;
      test::ManualScheduler scheduler;
      const auto file = before == Before::noFolders
                            ? dir.path() / "Documents" / "notes" / "quillmor.db"
                            : dir.file("quillmor.db");
      if (before == Before::storedFile) {
        test::writeStoredDatabase(file);
      } else if (before == Before::emptyFile) {
        test::writeBytes(file, "");
      }
      const std::string stored = test::readBytes(file);
      {
        test::FullDiskVfs disk(c.systemError);
        AppDatabase db(file, scheduler);
        try {
          db.open();
          ADD_FAILURE() << "opened";
        } catch (const DatabaseFileException& refusal) {
          EXPECT_EQ(refusal.problem(), c.problem) << refusal.what();
          EXPECT_THAT(refusal.detail(), HasSubstr(std::strerror(c.systemError)));
        }
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_EQ(db.state(), Database::State::failed);
      }
      if (before == Before::storedFile || before == Before::emptyFile) {
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_TRUE(test::readBytes(file) == stored) << "the file was left as it was";
      } else {
        // The notice says no new file was made: the failed start took back what it made.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
          left.push_back(entry.path().string());
        }
        EXPECT_THAT(left, ::testing::IsEmpty());
      }
    }
  }
}

// ---- A file that is a symbolic link ------------------------------------------------------

::mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// The file and the log and index files SQLite keeps beside it are readable by the owner alone,
// also when the file is made where a link points.
TEST(DatabaseFileCreation, ANewFileAndItsCompanionsAreTheOwnersOnlyAlsoThroughALink) {
  struct Case {
    const char* name;
    // Where the link in Documents points, if there is one.
    const char* link;
    // Where the file is made, in the test's folder.
    const char* made;
  };
  const Case cases[] = {
      {"no link", nullptr, "Documents/quillmor.db"},
      {"a link to a file not made yet", "@/data/quillmor.db", "data/quillmor.db"},
      {"a relative link", "../data/quillmor.db", "data/quillmor.db"},
      {"a link to a link", "@/data/link.db", "data/real.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::ManualScheduler scheduler;
    std::filesystem::create_directories(dir.path() / "Documents");
    std::filesystem::create_directories(dir.path() / "data");
    const auto file = dir.path() / "Documents" / "quillmor.db";
    if (c.link != nullptr) {
      const std::string link = c.link;
      std::filesystem::create_symlink(
          link.starts_with("@") ? dir.path().string() + link.substr(1) : link, file);
      if (link.ends_with("link.db")) {
        std::filesystem::create_symlink("real.db", dir.path() / "data" / "link.db");
      }
    }
    // Whatever the umask allows: SQLite's own default would be readable by all.
    const ::mode_t mask = ::umask(022);
    {
      AppDatabase db(file, scheduler);
      EXPECT_EQ(db.queryScalar<std::int64_t>("PRAGMA user_version"), 72);
      db.execute(
          "INSERT INTO plan_categories (uuid, updated_at, created_at, name, desc, seq, "
          "closed, deleted) VALUES (randomblob(16), 1, 1, 'Errands', '', 1, 0, 0)");
      const auto made = dir.path() / c.made;
      for (const std::string suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(made.string() + suffix);
        const ::mode_t mode = modeOf(made.string() + suffix);
        EXPECT_TRUE(S_ISREG(mode));
        EXPECT_EQ(mode & 0777, 0600U);
      }
      if (c.link != nullptr) {
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link stays a link";
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"))
            << "the log is beside the file";
      }
    }
    ::umask(mask);
  }
}

TEST(DatabaseFileCreation, ALinkIntoAMissingFolderIsRefusedAsAMissingFolderAndNothingIsMade) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  std::filesystem::create_directories(dir.path() / "Documents");
  const auto file = dir.path() / "Documents" / "quillmor.db";
  // Where a disk that is not connected would be.
  const auto unplugged = dir.path() / "media" / "usb" / "Quillmor";
  std::filesystem::create_symlink(unplugged / "quillmor.db", file);
  const auto before = test::folderSnapshot(dir.path());
  AppDatabase db(file, scheduler);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      db.open();
      ADD_FAILURE() << "opened";
    } catch (const DatabaseFileException& refusal) {
      EXPECT_EQ(refusal.problem(), DatabaseFileProblem::noFolder);
      EXPECT_EQ(refusal.file(), file);
      EXPECT_EQ(refusal.linkedFolder(), unplugged);
      EXPECT_THAT(refusal.what(), HasSubstr("does not exist"));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "media")) << "no folder was made";
  EXPECT_EQ(test::folderSnapshot(dir.path()), before);
}

TEST(DatabaseFileCreation, ALoopOfLinksIsNoDatabaseFile) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  const auto file = dir.file("quillmor.db");
  std::filesystem::create_symlink(dir.file("other.db"), file);
  std::filesystem::create_symlink(file, dir.file("other.db"));
  AppDatabase db(file, scheduler);
  try {
    db.open();
    ADD_FAILURE() << "opened";
  } catch (const DatabaseFileException& refusal) {
    EXPECT_EQ(refusal.problem(), DatabaseFileProblem::notADatabase);
  }
}

}  // namespace
}  // namespace qm::data
