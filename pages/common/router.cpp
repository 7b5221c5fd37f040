/*
 * Keeps the stack of entries and tells the listener after each change, once the new top is in
 * place. The stack is never empty, which location() relies on.
 */
#include "pages/common/router.h"

#include <stdexcept>
#include <utility>

namespace qm::pages {

Router::Router(std::string initialLocation) {
  m_entries.push_back(Entry{std::move(initialLocation), {}});
}

void Router::go(std::string location) {
  m_entries.clear();
  m_entries.push_back(Entry{std::move(location), {}});
  changed(Change::go);
}

void Router::push(std::string location) {
  m_entries.push_back(Entry{std::move(location), {}});
  changed(Change::push);
}

void Router::pushPage(RouteFactory page) {
  if (!page) {
    throw std::invalid_argument("A pushed page needs a factory");
  }
  // The new entry repeats the location below it, so location() and path() stay the same while the
  // stack grows by one.
  std::string below = location();
  m_entries.push_back(Entry{std::move(below), std::move(page)});
  changed(Change::push);
}

void Router::pop() {
  // The bottom entry stays, and the listener hears nothing.
  if (!canPop()) {
    return;
  }
  m_entries.pop_back();
  changed(Change::pop);
}

std::string Router::path() const {
  return parseLocation(location()).path;
}

void Router::changed(Change change) {
  if (m_listener) {
    m_listener(change);
  }
}

}  // namespace qm::pages
