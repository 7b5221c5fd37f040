#include <gtest/gtest.h>

#include "data/appdatabase.h"
#include "model/errors.h"
#include "tests/support/manualscheduler.h"

namespace qm::data {
namespace {

// The process-wide database is made once, on first access, and opens nothing by being made.
TEST(AppDatabaseInstance, IsOneObjectMadeOnFirstAccessThatOpensNothing) {
  static test::ManualScheduler scheduler;
  static int located = 0;
  AppDatabase::configureInstance(scheduler, [] {
    ++located;
    return std::filesystem::path("/nonexistent/quillmor.db");
  });
  AppDatabase& first = AppDatabase::instance();
  AppDatabase& second = AppDatabase::instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.state(), Database::State::notOpened);
  EXPECT_EQ(located, 0);
  // Once it exists it cannot be configured anew.
  EXPECT_THROW(AppDatabase::configureInstance(scheduler), model::StateError);
}

}  // namespace
}  // namespace qm::data
