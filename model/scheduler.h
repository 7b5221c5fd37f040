#pragma once

#include <cstdint>
#include <functional>

namespace qm::model {

// Everything runs on one thread; work that must happen "later" (watched queries re-running after
// a write, results of network calls, retries after a delay) is posted here. The application
// implements it over its event loop; tests run posted work by hand.
class Scheduler {
 public:
  using Task = std::function<void()>;
  using TaskId = std::uint64_t;

  virtual ~Scheduler() = default;

  // Runs the task on a later turn, after the current one has finished; tasks posted in one turn
  // run in the order posted.
  virtual TaskId post(Task task) = 0;
  // Runs the task once at least delayMs milliseconds have passed.
  virtual TaskId postDelayed(std::int64_t delayMs, Task task) = 0;
  // Drops a task that has not run yet; unknown or finished ids are ignored.
  virtual void cancel(TaskId id) = 0;
};

}  // namespace qm::model
