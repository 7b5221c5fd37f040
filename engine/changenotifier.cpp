#include "engine/changenotifier.h"

#include <utility>
#include <vector>

namespace qm::engine {

model::Subscription ChangeNotifier::addListener(Listener listener) {
  const std::uint64_t id = ++m_listeners->lastId;
  m_listeners->entries.emplace(id, std::make_shared<Entry>(Entry{std::move(listener), true}));
  std::weak_ptr<Listeners> weak = m_listeners;
  return model::Subscription([weak, id] {
    const auto listeners = weak.lock();
    if (!listeners) {
      return;
    }
    const auto it = listeners->entries.find(id);
    if (it == listeners->entries.end()) {
      return;
    }
    it->second->active = false;
    listeners->entries.erase(it);
  });
}

void ChangeNotifier::notifyListeners() {
  // A listener may remove others, add new ones or even destroy this notifier: work on a copy.
  const auto listeners = m_listeners;
  std::vector<std::shared_ptr<Entry>> round;
  round.reserve(listeners->entries.size());
  for (const auto& [id, entry] : listeners->entries) {
    round.push_back(entry);
  }
  for (const auto& entry : round) {
    if (entry->active && entry->listener) {
      entry->listener();
    }
  }
}

}  // namespace qm::engine
