#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "data/appdatabase.h"
#include "data/plancategoriesdao.h"
#include "model/plancatg.h"
#include "model/subscription.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::data {
namespace {

// Made over a locator, a database asks where its file is only when its first statement needs it.
TEST(SeparateDatabases, ADatabaseLooksForItsFileOnlyAtItsFirstStatement) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  int located = 0;
  AppDatabase database(
      [&] {
        ++located;
        return dir.file("quillmor.db");
      },
      scheduler);
  EXPECT_EQ(database.state(), Database::State::notOpened);
  EXPECT_EQ(located, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("quillmor.db")));
  EXPECT_TRUE(database.planCategoriesDao().getCategories().empty());
  EXPECT_EQ(located, 1);
  EXPECT_EQ(database.state(), Database::State::open);
}

// Nothing is kept beside the objects: two databases over two files have their own rows, their
// own data-access objects and their own watchers, and one closing leaves the other open.
TEST(SeparateDatabases, TwoDatabasesOverTwoFilesShareNothing) {
  test::TempDir dir;
  test::ManualScheduler scheduler;
  auto first = std::make_unique<AppDatabase>(dir.file("first.db"), scheduler);
  AppDatabase second(dir.file("second.db"), scheduler);
  EXPECT_NE(&first->planCategoriesDao(), &second.planCategoriesDao());

  int secondRuns = 0;
  const model::Subscription watching = second.watch(
      {"plan_categories"},
      [&second] {
        return second.queryScalar<std::int64_t>("SELECT count(*) FROM plan_categories");
      },
      [&secondRuns](const std::optional<std::int64_t>&) { ++secondRuns; });
  scheduler.runPending();
  scheduler.runPending();
  const int settled = secondRuns;
  ASSERT_GE(settled, 1);

  model::PlanCatg errands;
  errands.name = "Errands";
  errands.seq = 2;
  first->planCategoriesDao().insertCategory(errands);
  scheduler.runPending();
  EXPECT_EQ(first->planCategoriesDao().getCategories().size(), 1U);
  EXPECT_TRUE(second.planCategoriesDao().getCategories().empty());
  EXPECT_EQ(secondRuns, settled) << "a write to the first tells no watcher of the second";
  second.planCategoriesDao().insertCategory(errands);
  scheduler.runPending();
  EXPECT_EQ(secondRuns, settled + 1) << "its own write does";
  EXPECT_EQ(first->planCategoriesDao().getCategories().size(), 1U);

  first.reset();
  EXPECT_EQ(second.state(), Database::State::open);
  EXPECT_EQ(second.planCategoriesDao().getCategories().size(), 1U);
}

}  // namespace
}  // namespace qm::data
