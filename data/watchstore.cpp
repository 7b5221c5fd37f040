/*
 * Re-runs watched queries after writes by posting tasks to the scheduler, never by calling them on
 * the spot. Adding a watcher posts its first run, and a notification posts one for each watcher
 * whose declared or recorded tables include a written one. Subscriptions and posted tasks hold the
 * shared state and the watchers weakly, so they may outlive the store.
 */
#include "data/watchstore.h"

#include <algorithm>
#include <exception>

#include "model/logger.h"

namespace qm::data {
namespace {

// Walks both sorted sets once, stepping past the smaller name each time. For {a, c} and {b, c} it
// skips a, then b, and meets at c; an empty set gives false.
bool intersects(const std::set<std::string>& a, const std::set<std::string>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) {
      return true;
    }
    if (*i < *j) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

}  // namespace

WatchStore::WatchStore(model::Scheduler& scheduler) : m_state(std::make_shared<State>()) {
  m_state->scheduler = &scheduler;
}

WatchStore::~WatchStore() {
  // Runs still scheduled find their watcher gone and do nothing.
  for (const auto& watcher : m_state->watchers) {
    watcher->cancelled = true;
  }
}

model::Subscription WatchStore::add(std::vector<std::string> tables, Run run) {
  auto watcher = std::make_shared<Watcher>();
  watcher->tables = std::set<std::string>(tables.begin(), tables.end());
  watcher->run = std::move(run);
  m_state->watchers.push_back(watcher);
  schedule(*m_state, watcher);

  std::weak_ptr<State> weakState = m_state;
  std::weak_ptr<Watcher> weakWatcher = watcher;
  return model::Subscription([weakState, weakWatcher] {
    auto state = weakState.lock();
    auto current = weakWatcher.lock();
    if (!state || !current) {
      return;
    }
    current->cancelled = true;
    // A pending task is withdrawn before the watcher leaves the list, so the scheduler does not
    // keep an idle task.
    if (current->scheduled) {
      state->scheduler->cancel(current->task);
      current->scheduled = false;
    }
    state->watchers.remove(current);
  });
}

void WatchStore::notify(const std::set<std::string>& tables) {
  if (tables.empty()) {
    return;
  }
  // Copied first: scheduling never runs a watcher, but keep the walk independent of the list.
  const std::vector<std::shared_ptr<Watcher>> watchers(m_state->watchers.begin(),
                                                       m_state->watchers.end());
  for (const auto& watcher : watchers) {
    if (!watcher->cancelled &&
        (intersects(watcher->tables, tables) || intersects(watcher->readTables, tables))) {
      schedule(*m_state, watcher);
    }
  }
}

std::size_t WatchStore::watcherCount() const {
  return m_state->watchers.size();
}

void WatchStore::schedule(State& state, const std::shared_ptr<Watcher>& watcher) {
  if (watcher->scheduled) {
    return;
  }
  watcher->scheduled = true;
  std::weak_ptr<Watcher> weak = watcher;
  watcher->task = state.scheduler->post([weak] {
    const auto current = weak.lock();
    if (!current || current->cancelled) {
      return;
    }
    // Cleared before the run, so a write made during the run can schedule another. Cleared
    // afterwards, that write would go unnoticed.
    current->scheduled = false;
    // A watcher never throws into the scheduler: its own error callback has had its say.
    try {
      current->run(current->readTables);
    } catch (const std::exception& error) {
      model::logError(std::string("A watched query's listener failed: ") + error.what());
    } catch (...) {
      model::logError("A watched query's listener failed");
    }
  });
}

}  // namespace qm::data
