#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pages/common/routetable.h"

namespace qm::pages {

// The one navigation state of the window: a stack of locations, the top one shown. go replaces
// the whole stack (the main destinations), push stacks a page that one returns from, pop goes
// back. The window listens and makes the pages; the router itself makes none.
class Router {
 public:
  enum class Change { go, push, pop };

  struct Entry {
    std::string location;
    // A page pushed without a location of its own (the licence of one package): it is shown
    // over the location below it, which stays the current location.
    RouteFactory page;
  };

  using Listener = std::function<void(Change)>;

  explicit Router(std::string initialLocation = "/");
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  void go(std::string location);
  void push(std::string location);
  void pushPage(RouteFactory page);
  bool canPop() const { return m_entries.size() > 1; }
  // Does nothing at the bottom of the stack.
  void pop();

  // The location of the top entry, as given ("/progress/x/logs?mode=count").
  const std::string& location() const { return m_entries.back().location; }
  // Its path, without the query.
  std::string path() const;
  const std::vector<Entry>& entries() const { return m_entries; }

  // The window's listener, told after each change.
  void setListener(Listener listener) { m_listener = std::move(listener); }

 private:
  void changed(Change change);

  std::vector<Entry> m_entries;
  Listener m_listener;
};

}  // namespace qm::pages
