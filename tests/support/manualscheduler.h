#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "model/scheduler.h"

namespace qm::test {

// A scheduler whose posted work runs only when the test says so, on its own virtual time.
class ManualScheduler final : public model::Scheduler {
 public:
  TaskId post(Task task) override { return postDelayed(0, std::move(task)); }

  TaskId postDelayed(std::int64_t delayMs, Task task) override {
    const TaskId id = ++m_lastId;
    m_tasks.emplace(Key{m_nowMs + (delayMs > 0 ? delayMs : 0), id}, std::move(task));
    return id;
  }

  void cancel(TaskId id) override {
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
      if (it->first.second == id) {
        m_tasks.erase(it);
        return;
      }
    }
  }

  // Runs every task that is due now, including the ones they post for now; returns how many ran.
  int runPending() {
    int ran = 0;
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= m_nowMs) {
      auto node = m_tasks.extract(m_tasks.begin());
      node.mapped()();
      ++ran;
    }
    return ran;
  }

  // Runs only the first task that is due now, not what it posts; false when none is due.
  bool runNext() {
    if (m_tasks.empty() || m_tasks.begin()->first.first > m_nowMs) {
      return false;
    }
    auto node = m_tasks.extract(m_tasks.begin());
    node.mapped()();
    return true;
  }

  // Moves virtual time forward, running what falls due on the way, in time order.
  int advance(std::int64_t ms) {
    const std::int64_t target = m_nowMs + ms;
    int ran = 0;
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
      m_nowMs = std::max(m_nowMs, m_tasks.begin()->first.first);
      auto node = m_tasks.extract(m_tasks.begin());
      node.mapped()();
      ++ran;
    }
    m_nowMs = target;
    return ran;
  }

  std::size_t pendingCount() const { return m_tasks.size(); }
  std::int64_t nowMs() const { return m_nowMs; }

 private:
  using Key = std::pair<std::int64_t, TaskId>;
  std::map<Key, Task> m_tasks;
  TaskId m_lastId = 0;
  std::int64_t m_nowMs = 0;
};

}  // namespace qm::test
