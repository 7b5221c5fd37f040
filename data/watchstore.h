#pragma once

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/scheduler.h"
#include "model/subscription.h"

namespace qm::data {

// The watched queries of one database. A watcher names the tables it reads; when a write
// touches one of them the watcher is scheduled, at most once per scheduler turn however many
// writes come in between, and re-runs on that turn. Its first run is scheduled when it is added,
// so the first value never arrives inside the call that asked for it.
class WatchStore {
 public:
  // The run of a watcher; it may record the tables it actually read into `readTables`.
  using Run = std::function<void(std::set<std::string>& readTables)>;

  explicit WatchStore(model::Scheduler& scheduler);
  ~WatchStore();
  WatchStore(const WatchStore&) = delete;
  WatchStore& operator=(const WatchStore&) = delete;

  // Adds a watcher of `tables` and schedules its first run; cancelling the subscription
  // removes it (a run already scheduled then does nothing).
  model::Subscription add(std::vector<std::string> tables, Run run);
  // Schedules every watcher that reads one of the tables.
  void notify(const std::set<std::string>& tables);

  std::size_t watcherCount() const;

 private:
  struct Watcher {
    std::set<std::string> tables;
    std::set<std::string> readTables;
    Run run;
    bool scheduled = false;
    bool cancelled = false;
    model::Scheduler::TaskId task = 0;
  };
  struct State {
    model::Scheduler* scheduler;
    std::list<std::shared_ptr<Watcher>> watchers;
  };

  static void schedule(State& state, const std::shared_ptr<Watcher>& watcher);

  std::shared_ptr<State> m_state;
};

}  // namespace qm::data
