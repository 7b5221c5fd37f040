/*
 * Opens database files through a provider container and checks which refusal, if any, comes back.
 * The fixture's open helper overrides the database provider with a database on a file in a
 * temporary folder, and a test that wants a refusal first prepares that file or its write check. A
 * problem with the file is returned as a value, while a container that has no database to give
 * makes the call throw.
 */
#include "engine/databaseopening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/appdatabase.h"
#include "data/databasefile.h"
#include "engine/providers.h"
#include "model/errors.h"
#include "state/providercontainer.h"
#include "tests/support/data/damagedfiles.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::engine {
namespace {

class DatabaseOpeningTest : public testing::Test {
 protected:
  std::optional<DatabaseRefusal> open() {
    // The container is made anew on every call while the database member lives on, so a second
    // open within a test meets an already open database.
    state::ProviderContainer container(scheduler, {databaseProvider.overrideWithValue(&database)});
    return openDatabase(container);
  }

  test::TempDir folder;
  std::filesystem::path file = folder.file("quillmor.db");
  test::ManualScheduler scheduler;
  data::AppDatabase database{file, scheduler};
};

TEST_F(DatabaseOpeningTest, ASoundOrNewFileOpensWithoutARefusal) {
  EXPECT_EQ(open(), std::nullopt);
  EXPECT_EQ(database.state(), data::Database::State::open);
  EXPECT_EQ(open(), std::nullopt) << "an open database opens again";
}

TEST_F(DatabaseOpeningTest, AFileWithoutWriteAccessIsRefusedAsNotWritable) {
  test::writeStoredDatabase(file);
  // The check denies this one file only, so the test depends neither on file permissions nor on
  // the user running it.
  database.setWriteAccessCheck([this](const std::filesystem::path& path) { return path != file; });
  const std::optional<DatabaseRefusal> refusal = open();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, DatabaseRefusalKind::notWritable);
  EXPECT_EQ(refusal->file, file.string());
}

TEST_F(DatabaseOpeningTest, WithoutADatabaseTheFailureIsThrown) {
  state::ProviderContainer bare(scheduler);
  EXPECT_THROW(openDatabase(bare), model::StateError);
}

// Runs once per damaged file; the parameter brings a name, a function that writes the file and the
// expected kind of refusal.
class RefusedFileTest : public DatabaseOpeningTest,
                        public testing::WithParamInterface<test::DamagedFile> {};

// Everything the notice words comes across: the kind, the file, the versions of a newer file,
// and the English sentence for the log.
TEST_P(RefusedFileTest, TheRefusalCarriesWhatTheNoticeSays) {
  GetParam().make(file);
  const std::optional<DatabaseRefusal> refusal = open();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, GetParam().problem);
  EXPECT_EQ(refusal->file, file.string());
  EXPECT_FALSE(refusal->message.empty());
  if (refusal->kind == DatabaseRefusalKind::newerVersion) {
    EXPECT_EQ(refusal->storedVersion, 80);
    EXPECT_EQ(refusal->knownVersion, data::AppDatabase::schemaVersion);
  } else {
    EXPECT_EQ(refusal->storedVersion, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, testing::ValuesIn(test::damagedFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace qm::engine
