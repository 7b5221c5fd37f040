#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace qm::app {

// Work that only reads files and that nothing needs until later in the start-up runs on a
// thread of its own while the toolkit starts, and is joined before anything uses its result:
// the window's first frame does not wait for file reading that can overlap. The work touches
// nothing the UI thread uses until the join.
class StartupPrefetch {
 public:
  explicit StartupPrefetch(std::function<void()> work);
  // Joins, so that no path out of the start-up leaves the thread running.
  ~StartupPrefetch();
  StartupPrefetch(const StartupPrefetch&) = delete;
  StartupPrefetch& operator=(const StartupPrefetch&) = delete;

  // Waits for the work; a second call returns at once. A failure of the work is not thrown:
  // whoever uses the result later does the work itself and meets the failure there.
  void join();

 private:
  std::thread m_thread;
};

// The two prefetches run while the toolkit starts, each on a thread of its own so that both end
// within it: the font configuration (without web font files), and the zone database.
void prefetchFontConfiguration();
void prefetchZoneDatabase();
// The prefetch run once the QApplication exists: the toolkit's list of the system's fonts (the
// families and faces it chooses from), built from the font configuration. Safe on any thread,
// under the toolkit's own lock, which the UI thread's first text waits on if the list is not done
// by then.
void prefetchFontDatabase();

// The first write to a page of memory traps into the kernel (on a virtual machine into the
// hypervisor too, at several microseconds a page), and the first frame writes thousands: the
// window's back buffer, the text face's tables, the style's rules. Takes the given bytes from the
// heap of the calling thread (the UI thread) as one block and gives the work for a prefetch
// thread: writing the block's pages and handing each written part back to the heap, so that the
// UI thread's later allocations land on pages that are already in place. Blocks of several
// megabytes come from that heap too from now on (the back buffer among them), and the heap keeps
// freed memory longer.
std::function<void()> prefaultHeap(std::size_t bytes);

// Once the first frame is drawn: the heap returns to the allocator's usual rules (large blocks
// mapped on their own, freed memory handed back), and the pages of the prefaulted block that
// nothing has taken are handed back to the system, so that the running program does not keep
// them resident.
void releaseStartupHeap();

}  // namespace qm::app
