/*
 * Runs start-up work on a second thread through StartupPrefetch and checks what it leaves once
 * that thread has been joined. Plain lambdas prove the thread rules: one run, and an exception
 * that stays inside. The program's own jobs are then judged by their effect on the heap, the font
 * list and the time zones. Results are read only after join() or the destructor, because until
 * then the work may still be running.
 */
#include "app/main/startupprefetch.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QString>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/timezones.h"
#include "pages/common/uimetrics.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/residentmemory.h"

namespace qm::app {
namespace {

TEST(StartupPrefetch, TheWorkIsDoneWhenJoinReturnsAndASecondJoinReturnsAtOnce) {
  std::atomic<int> runs = 0;
  // A plain variable is enough: the worker writes it, and join() orders that write before the read
  // below.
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

TEST(StartupPrefetch, TheHeapPrefaultWritesItsBlockAndHandsItBackInParts) {
  // Not a multiple of the parts, nothing at all, and less than one part.
  for (const std::size_t bytes :
       {(std::size_t{5} << 20) + 12345, std::size_t{0}, std::size_t{4096}}) {
    StartupPrefetch prefetch(prefaultHeap(bytes));
    prefetch.join();
  }
  // The heap serves a back-buffer-sized block afterwards.
  std::vector<char> buffer(std::size_t{3} << 20, 'x');
  EXPECT_EQ(buffer.back(), 'x');
}

TEST(StartupPrefetch, TheRunningProgramDoesNotKeepThePrefaultedHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory on its own terms";
#endif
  // In KiB: 12 << 10 is 12288, or 12 MiB, and the further shift by 10 below turns it into bytes.
  constexpr long kBlockKb = 12 << 10;
  StartupPrefetch prefetch(prefaultHeap(std::size_t{kBlockKb} << 10));
  prefetch.join();
  const long prefaulted = test::residentAnonymousKb();
  ASSERT_GT(prefaulted, kBlockKb);
  releaseStartupHeap();
  // At least 9216 of the 12288 KiB must leave resident memory; the last quarter allows for pages
  // the allocator keeps.
  EXPECT_LT(test::residentAnonymousKb(), prefaulted - kBlockKb * 3 / 4);
  // The heap serves large blocks as before.
  std::vector<char> buffer(std::size_t{3} << 20, 'x');
  EXPECT_EQ(buffer.back(), 'x');
}

TEST(StartupPrefetch, TheFontListIsBuiltOnAThreadOnceTheApplicationExists) {
  // Qt's font database needs an application object, so this comes before the thread starts.
  test::widgetApplication();
  StartupPrefetch prefetch(&prefetchFontDatabase);
  prefetch.join();
  EXPECT_TRUE(QFontDatabase::families().contains(QString::fromUtf8(pages::ui::kFontFamily)));
}

TEST(StartupPrefetch, TheProgramsPrefetchLeavesTheZoneDatabaseReady) {
  StartupPrefetch prefetch(&prefetchZoneDatabase);
  prefetch.join();
  EXPECT_NE(model::tryFindZone("Asia/Shanghai"), nullptr);
}

}  // namespace
}  // namespace qm::app
