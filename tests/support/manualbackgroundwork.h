#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

#include "model/backgroundwork.h"
#include "model/scheduler.h"

namespace qm::test {

// Work off the window's thread that waits until the test runs it: each work runs on a real
// thread of its own (so that it is as apart from the test's thread as in the program), and its
// done is posted to the test's scheduler, which runs it when the test says so.
class ManualBackgroundWork final : public model::BackgroundWork {
 public:
  explicit ManualBackgroundWork(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  ~ManualBackgroundWork() override { join(); }

  void run(Work work, Done done) override {
    m_waiting.push_back({std::move(work), std::move(done)});
  }

  std::size_t waitingCount() const { return m_waiting.size(); }

  // Starts the first waiting work on a thread of its own and returns at once; false when none
  // waits. Its done is posted once join() has waited for it.
  bool start() {
    join();
    if (m_waiting.empty()) {
      return false;
    }
    m_running = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_thread = std::thread([this] {
      try {
        m_running.work();
      } catch (...) {
        m_failure = std::current_exception();
      }
      m_running.work = nullptr;
    });
    return true;
  }

  // Waits for the started work and posts its done.
  void join() {
    if (!m_thread.joinable()) {
      return;
    }
    m_thread.join();
    m_scheduler.post([done = std::move(m_running.done), failure = std::exchange(m_failure, {})] {
      done(failure);
    });
    m_running = {};
  }

  // Runs every waiting work, one after another, each on its own thread; the dones are posted in
  // order. Gives how many ran.
  std::size_t runAll() {
    std::size_t ran = 0;
    while (start()) {
      join();
      ++ran;
    }
    return ran;
  }

 private:
  struct Job {
    Work work;
    Done done;
  };

  model::Scheduler& m_scheduler;
  std::deque<Job> m_waiting;
  Job m_running;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

}  // namespace qm::test
