#include "app/main/startupprefetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "model/timezones.h"

namespace qm::app {
namespace {

TEST(StartupPrefetch, TheWorkIsDoneWhenJoinReturnsAndASecondJoinReturnsAtOnce) {
  std::atomic<int> runs = 0;
  std::thread::id worker;
  StartupPrefetch prefetch([&] {
    worker = std::this_thread::get_id();
    ++runs;
  });
  prefetch.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_NE(worker, std::this_thread::get_id());
  prefetch.join();
  EXPECT_EQ(runs.load(), 1);
}

TEST(StartupPrefetch, AFailingWorkStaysInsideAndTheDestructorJoins) {
  std::atomic<bool> reached = false;
  {
    StartupPrefetch prefetch([&] {
      reached = true;
      throw std::runtime_error("no zone data");
    });
  }
  EXPECT_TRUE(reached.load());
}

TEST(StartupPrefetch, TheProgramsPrefetchLeavesTheZoneDatabaseReady) {
  StartupPrefetch prefetch(&prefetchZoneDatabase);
  prefetch.join();
  EXPECT_NE(model::tryFindZone("Asia/Shanghai"), nullptr);
}

}  // namespace
}  // namespace qm::app
