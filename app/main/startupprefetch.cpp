#include "app/main/startupprefetch.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>

#include "model/timezones.h"
#include "pages/common/typography.h"

namespace qm::app {

StartupPrefetch::StartupPrefetch(std::function<void()> work)
    : m_thread([work = std::move(work)] {
        try {
          work();
        } catch (const std::exception&) {
          // Left to the later use, which repeats the work on the UI thread.
        }
      }) {}

StartupPrefetch::~StartupPrefetch() {
  join();
}

void StartupPrefetch::join() {
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void prefetchFontConfiguration() {
  // Neither the toolkit's start nor anything before the first font use reads the font
  // configuration.
  pages::leaveOutWebFontFiles();
}

void prefetchZoneDatabase() {
  // The zone database's loader is safe to run from any thread.
  model::utcZone();
}

void prefetchFontDatabase() {
  QFontDatabase::families();
}

namespace {

// glibc's defaults.
constexpr int kDefaultMmapThreshold = 128 << 10;
constexpr int kDefaultTrimThreshold = 128 << 10;

}  // namespace

std::function<void()> prefaultHeap(std::size_t bytes) {
  // Up to a full-screen back buffer from the heap instead of a mapping of its own, and freed
  // memory kept for reuse instead of handed back to the system at once.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  auto* block = bytes == 0 ? nullptr : static_cast<char*>(std::malloc(bytes));
  if (block == nullptr) {
    return [] {};
  }
  // Huge pages where the kernel offers them: one trap for many pages. One block, so that no
  // allocator bookkeeping lies inside it and keeps its ranges from being huge pages.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  if (last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  return [block, bytes, page]() mutable {
    // From the end, a huge page's worth at a time, each part handed back as soon as it is
    // written (the block shrinks in place), so that the UI thread reuses the first parts while
    // the rest is still being written; the freed parts join into one range.
    constexpr std::size_t kPart = std::size_t{2} << 20;
    std::size_t kept = bytes;
    while (kept > 0) {
      const std::size_t part = kept < kPart ? kept : kPart;
      // Volatile: writes to memory that is freed right after must not be left out.
      volatile char* pages = block + kept - part;
      for (std::size_t at = 0; at < part; at += page) {
        pages[at] = 0;
      }
      kept -= part;
      if (kept == 0) {
        std::free(block);
      } else if (auto* shrunk = static_cast<char*>(std::realloc(block, kept))) {
        // The allocator may move it (not this one); the rest is written wherever it now is.
        block = shrunk;
      }
    }
  };
}

void releaseStartupHeap() {
  mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
  malloc_trim(0);
}

}  // namespace qm::app
