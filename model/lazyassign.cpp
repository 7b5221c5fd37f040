/*
 * Puts off parsing a task's stored assignment until value() is called, and lets copies share the
 * text and the one result. No Stored block means that m_value holds the answer.
 */
#include "model/lazyassign.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "model/jsontext.h"
#include "model/logger.h"
#include "model/task.h"

namespace qm::model {

struct LazyAssign::Stored {
  std::string text;
  UuidBytes task;
  std::once_flag once;
  std::atomic<bool> read{false};
  Assign value;
};

const std::string& defaultAssignText() {
  static const std::string text = compactText(Assign{}.toJson());
  return text;
}

LazyAssign LazyAssign::fromTaskColumn(std::string text, const UuidBytes& task) {
  LazyAssign out;
  // Compared byte for byte: the default written with other spacing is still stored and parsed
  // later.
  if (text != defaultAssignText()) {
    out.m_stored = std::make_shared<Stored>();
    out.m_stored->text = std::move(text);
    out.m_stored->task = task;
  }
  return out;
}

const Assign& LazyAssign::value() const {
  if (!m_stored) {
    return m_value;
  }
  Stored& stored = *m_stored;
  std::call_once(stored.once, [&stored] {
    // Caught inside the call, because an exception leaving call_once would keep the flag unset and
    // the next call would parse again.
    try {
      stored.value = assignFromColumn(stored.text);
    } catch (const std::exception& e) {
      logWarning("Task " + stored.task.toString() + " has an unreadable assign (" + e.what() +
                 "); using the default");
      stored.value = Assign{};
    }
    // Set after the value is complete; the release pairs with the acquire in isRead().
    stored.read.store(true, std::memory_order_release);
  });
  return stored.value;
}

Json LazyAssign::toJson() const {
  return value().toJson();
}

bool LazyAssign::isRead() const {
  return !m_stored || m_stored->read.load(std::memory_order_acquire);
}

bool operator==(const LazyAssign& a, const LazyAssign& b) {
  if (a.m_stored && b.m_stored &&
      (a.m_stored == b.m_stored || a.m_stored->text == b.m_stored->text)) {
    return true;
  }
  // Different texts can still mean the same assignment, so both are read here.
  return a.value() == b.value();
}

}  // namespace qm::model
