#include "model/freedmemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/residentmemory.h"

namespace qm::model {
namespace {

TEST(FreedMemory, PagesFreedInTheMiddleOfTheHeapGoBackToTheSystem) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only glibc's own allocator is asked";
#else
  // 16 MB in small blocks, every 64th of which stays: the freed ones lie between blocks in use,
  // where the allocator's own trimming, which only takes the top of the heap, never reaches.
  constexpr std::size_t kBlock = 4096;
  constexpr std::size_t kBlocks = 4096;
  std::vector<void*> blocks;
  blocks.reserve(kBlocks);
  for (std::size_t i = 0; i < kBlocks; ++i) {
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    blocks.push_back(block);
  }
  std::vector<void*> kept;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    if (i % 64 == 63) {
      kept.push_back(blocks[i]);
    } else {
      std::free(blocks[i]);
    }
  }
  const long freed = test::residentAnonymousKb();
  ASSERT_GT(freed, 0);

  EXPECT_TRUE(handBackFreedMemory());
  EXPECT_LT(test::residentAnonymousKb(), freed - 12 * 1024);
  for (void* block : kept) {
    std::free(block);
  }
#endif
}

}  // namespace
}  // namespace qm::model
