/*
 * Checks that clearing previews removes the rows of the chosen day, including those in the trash,
 * and leaves other days alone until everything is cleared.
 */
#include "engine/previewoperations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/potentialtasksdao.h"
#include "tests/support/engine/taskfixtures.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::UuidBytes;

class PreviewOperationsTest : public test::TaskFixture {
 protected:
  // The DAO inserts a list and returns the new keys; with one row inserted, the front key is that
  // row's.
  UuidBytes addOn(const DateTime& dayOfIt, const std::string& content) {
    return data::PotentialTasksDao(db)
        .insertPotentialTasks({test::TaskDatabase::pTask(plan, content, dayOfIt)})
        .front();
  }
  std::int64_t previewRows() { return base.count("potential_tasks"); }

  PreviewOperations ops{db};
  UuidBytes plan = base.insertPlan();
};

TEST_F(PreviewOperationsTest, ClearingADayRemovesThatDaysPreviewsOnly) {
  const UuidBytes today = addPTask(plan, "today");
  const UuidBytes trashed = addPTask(plan, "today, in the trash");
  data::PotentialTasksDao(db).softDeletePotentialTask(trashed);
  const UuidBytes tomorrow = addOn(DateTime::local(2025, 3, 21), "tomorrow");
  // The soft-deleted row still counts here, so its absence after clearDay means it was really
  // removed.
  ASSERT_EQ(previewRows(), 3);

  ops.clearDay(day(), std::nullopt);

  EXPECT_EQ(ops.preview(today), std::nullopt);
  EXPECT_EQ(ops.preview(trashed), std::nullopt);
  ASSERT_TRUE(ops.preview(tomorrow).has_value());
  EXPECT_EQ(ops.preview(tomorrow)->content, "tomorrow");

  // The change counter also notices writes that leave the same rows behind, which a row count
  // would miss.
  const std::int64_t before = base.totalChanges();
  ops.clearDay(DateTime::local(2025, 3, 25), std::nullopt);
  EXPECT_EQ(base.totalChanges(), before) << "a day without previews writes nothing";

  // Tomorrow's preview is the one row left at this point.
  ops.clearAll();
  EXPECT_EQ(previewRows(), 0);
}

}  // namespace
}  // namespace qm::engine
