/*
 * Runs QtScheduler on a real Qt event loop and checks order, delays, cancellation, failures and
 * destruction. Tasks usually append a name to the fixture's vector, so the vector records the
 * order in which they ran. The loop runs on the test's own thread and advances when a test waits
 * or processes events, so whatever is queued before the first wait is pending together. That is
 * why no locking is needed around the captured state.
 */
#include "app/qt/qtscheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/logger.h"
#include "tests/app/qt/qtapplication.h"

namespace qm::app {
namespace {

class QtSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { test::qtApplication(); }

  // Lets the event loop run until the condition holds (or the generous limit passes).
  static bool waitFor(const std::function<bool()>& condition, int limitMs = 5000) {
    // Returns as soon as the condition is true and gives false at the limit, so callers assert the
    // result before they look at what ran.
    return QTest::qWaitFor(condition, limitMs);
  }
  // Always uses up the whole time, which suits checks that something did not happen.
  static void runEventsFor(int ms) { QTest::qWait(ms); }

  QtScheduler scheduler;
  std::vector<std::string> ran;
};

TEST_F(QtSchedulerTest, PostedTasksRunLaterInTheOrderPosted) {
  scheduler.post([&] { ran.push_back("a"); });
  scheduler.post([&] {
    ran.push_back("b");
    // Posted during a turn: runs after everything posted before it.
    scheduler.post([&] { ran.push_back("d"); });
  });
  scheduler.post([&] { ran.push_back("c"); });
  EXPECT_TRUE(ran.empty()) << "nothing runs inside post";

  ASSERT_TRUE(waitFor([&] { return ran.size() == 4; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(QtSchedulerTest, ATaskThatPostsItselfAgainDoesNotHoldUpTheEventLoop) {
  int rounds = 0;
  // The lambda names itself through the captured reference, so it needs a declared std::function.
  std::function<void()> again = [&] {
    ++rounds;
    scheduler.post(again);
  };
  scheduler.post(again);
  // A turn takes only what was posted before it began, so processing events once cannot spin
  // forever here.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_GE(rounds, 1);
  EXPECT_LT(rounds, 100);
}

TEST_F(QtSchedulerTest, DelayedTasksWaitAtLeastTheirDelayAndRunInTimeOrder) {
  QElapsedTimer clock;
  clock.start();
  qint64 lateAt = -1;
  qint64 earlyAt = -1;
  // The later task is scheduled first, so running in order of insertion would give the wrong
  // result.
  scheduler.postDelayed(60, [&] {
    lateAt = clock.elapsed();
    ran.push_back("late");
  });
  scheduler.postDelayed(20, [&] {
    earlyAt = clock.elapsed();
    ran.push_back("early");
  });
  scheduler.post([&] { ran.push_back("now"); });

  ASSERT_TRUE(waitFor([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "late"}));
  EXPECT_GE(earlyAt, 20);
  EXPECT_GE(lateAt, 60);
}

TEST_F(QtSchedulerTest, ANonPositiveDelayIsAnOrdinaryPost) {
  scheduler.post([&] { ran.push_back("first"); });
  scheduler.postDelayed(0, [&] { ran.push_back("second"); });
  scheduler.postDelayed(-5, [&] { ran.push_back("third"); });
  ASSERT_TRUE(waitFor([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(QtSchedulerTest, CancelledTasksNeverRun) {
  const auto posted = scheduler.post([&] { ran.push_back("posted"); });
  const auto delayed = scheduler.postDelayed(10, [&] { ran.push_back("delayed"); });
  // Captured by reference because the id is known only after the next post. The cancelling task
  // then runs just ahead of its target, when both are already queued.
  model::Scheduler::TaskId cancelledByAnother = 0;
  scheduler.post([&] { scheduler.cancel(cancelledByAnother); });
  cancelledByAnother = scheduler.post([&] { ran.push_back("cancelled by another"); });
  // Adding this delay to any positive clock value would overflow 64 bits, so it covers the extreme
  // of the range.
  const auto far = scheduler.postDelayed(std::numeric_limits<std::int64_t>::max(),
                                         [&] { ran.push_back("far"); });
  scheduler.postDelayed(40, [&] { ran.push_back("kept"); });

  scheduler.cancel(posted);
  scheduler.cancel(delayed);
  scheduler.cancel(far);
  scheduler.cancel(987654);  // unknown ids are ignored

  ASSERT_TRUE(waitFor([&] { return !ran.empty(); }));
  runEventsFor(30);
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});
  // A finished task's id is ignored too.
  scheduler.cancel(delayed);
}

TEST_F(QtSchedulerTest, AFailingTaskIsLoggedAndTheOthersStillRun) {
  std::vector<std::string> errors;
  model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::error) {
      errors.emplace_back(message);
    }
  });
  scheduler.post([] { throw std::runtime_error("boom"); });
  scheduler.post([&] { ran.push_back("after"); });
  // An int is not a std::exception, so a handler for that type alone would miss it.
  scheduler.postDelayed(5, [] { throw 42; });
  scheduler.postDelayed(15, [&] { ran.push_back("after delayed"); });

  ASSERT_TRUE(waitFor([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"after", "after delayed"}));
  ASSERT_EQ(errors.size(), 2U);
  EXPECT_NE(errors.front().find("boom"), std::string::npos);
}

TEST_F(QtSchedulerTest, NothingRunsOnceTheSchedulerIsGone) {
  bool didRun = false;
  {
    // Both tasks are still pending when the scope ends, and the 30 ms wait outlasts the 5 ms
    // delay.
    QtScheduler shortLived;
    shortLived.post([&] { didRun = true; });
    shortLived.postDelayed(5, [&] { didRun = true; });
  }
  runEventsFor(30);
  EXPECT_FALSE(didRun);
}

}  // namespace
}  // namespace qm::app
