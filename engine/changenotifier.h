#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "model/subscription.h"

namespace qm::engine {

// An object that tells its listeners when it changed; the listeners read what they need from it.
// A listener added or removed while the others are being told takes effect at once: a removed
// one is not called, an added one hears of the next change. The handle returned by addListener
// outlives the notifier safely.
class ChangeNotifier {
 public:
  using Listener = std::function<void()>;

  ChangeNotifier() : m_listeners(std::make_shared<Listeners>()) {}
  virtual ~ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  model::Subscription addListener(Listener listener);
  std::size_t listenerCount() const { return m_listeners->entries.size(); }

 protected:
  // Calls every listener once, in the order they were added. A listener that throws stops the
  // round; the failure goes to whoever caused the change.
  void notifyListeners();

 private:
  struct Entry {
    Listener listener;
    bool active = true;
  };
  struct Listeners {
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
    std::uint64_t lastId = 0;
  };

  std::shared_ptr<Listeners> m_listeners;
};

}  // namespace qm::engine
