/*
 * Checks the order number nextTaskSeqForDate proposes for a new task, given the rows already in
 * the list. The tests fill a temporary database through add() and ask through next(), which
 * inserts nothing itself but may renumber the day.
 */
#include "engine/nexttaskseq.h"

#include <gtest/gtest.h>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/taskdrafts.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::engine {
namespace {

using namespace qm::model;

class NextTaskSeqTest : public testing::Test {
 protected:
  // Members are destroyed in reverse order, so the database goes before the scheduler it uses and
  // the directory its file is in.
  test::TempDir dir;
  test::ScopedManualClock clock{DateTime::utc(2026, 12, 16, 4)};
  ScopedLocalZone local{"Asia/Shanghai"};
  test::ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
  std::optional<std::string> zone = std::string("Asia/Shanghai");
  DateTime day = DateTime::zoned("Asia/Shanghai", 2026, 12, 16);

  void add(const char* content, std::int64_t seq, bool done, bool dated = true) {
    Task task = createTask(dated ? std::optional<DateTime>(day) : std::nullopt,
                           {.content = content, .seq = seq});
    task.done = done;
    data::IndependentTasksDao(db).insertTask(task);
  }

  std::int64_t next(bool dated = true) {
    return nextTaskSeqForDate(db, dated ? std::optional<DateTime>(day) : std::nullopt, zone);
  }
};

TEST_F(NextTaskSeqTest, AnEmptyDayAndAnEmptyUndatedListStartAt128) {
  EXPECT_EQ(next(), 128);
  EXPECT_EQ(next(false), 128);
}

TEST_F(NextTaskSeqTest, GoesBeforeTheFirstOpenTaskBehindTheDoneOnes) {
  add("A", 100, true);
  add("B", 200, true);
  add("C", 1000, false);
  // Halfway between the last done task and the first open one: (200 + 1000) / 2.
  EXPECT_EQ(next(), 600);
}

TEST_F(NextTaskSeqTest, AnOpenFirstTaskGetsTheNewTaskInFrontOfIt) {
  add("C", 1000, false);
  add("A", 2000, true);
  // Nothing precedes the open task, so its number is halved: 1000 / 2.
  EXPECT_EQ(next(), 500);
}

TEST_F(NextTaskSeqTest, AllDoneAppendsAndTheUndatedListAppendsToo) {
  add("A", 100, true);
  add("B", 200, true);
  // The last number plus 1024: 200 + 1024.
  EXPECT_EQ(next(), 1224);
  add("U", 300, false, false);
  // Undated tasks append even behind an open one: 300 + 1024.
  EXPECT_EQ(next(false), 1324);
}

TEST_F(NextTaskSeqTest, ANeighbourTooCloseRenumbersTheDayAndTakes128) {
  add("open", 2, false);
  add("later", 3, false);
  // Halving 2 would leave 1, too tight, so the existing rows move up beyond 128 in unchanged
  // order.
  EXPECT_EQ(next(), 128);
  const auto items = data::GlobalOrdersDao(db).loadTasksOfDate(day, zone);
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].content(), "open");
  EXPECT_GT(items[0].seq(), 128);
  EXPECT_LT(items[0].seq(), items[1].seq());
}

}  // namespace
}  // namespace qm::engine
