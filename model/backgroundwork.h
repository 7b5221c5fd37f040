#pragma once

#include <exception>
#include <functional>

namespace qm::model {

// Work that would hold the window's thread for over a second (an import of many megabytes)
// runs on a thread of its own, and its answer comes back to the window's thread. The work has
// its own data: it touches nothing of the window thread's objects (it opens its own database
// connection, for one), and hands its result over through what both closures share. The
// application implements it over its event loop; tests run the work by hand.
class BackgroundWork {
 public:
  using Work = std::function<void()>;
  // Told what the work threw, none when it ended normally.
  using Done = std::function<void(std::exception_ptr failure)>;

  virtual ~BackgroundWork() = default;

  // Runs `work` on a thread of its own, then `done` on the window's thread on a later turn of
  // its event loop, never inside this call. `work` and what it holds are destroyed on its own
  // thread. When the program ends first, `done` never runs.
  virtual void run(Work work, Done done) = 0;
};

}  // namespace qm::model
