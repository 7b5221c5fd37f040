/*
 * Tasks reach the event loop by two paths that share one id counter, so cancel can look an id up
 * in both maps. post stores a task and asks for a turn, which comes back through event to runTurn;
 * postDelayed stores it with a due time and a timer whose signal leads to fire. On both paths the
 * task leaves its map before it runs, so it may post or cancel freely, itself included.
 */
#include "app/qt/qtscheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "model/logger.h"

namespace qm::app {

namespace {

const QEvent::Type turnEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

void runGuarded(const model::Scheduler::Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    model::logError(std::string("A scheduled task failed: ") + e.what());
  } catch (...) {
    model::logError("A scheduled task failed");
  }
}

}  // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
  for (auto& [id, delayed] : m_delayed) {
    delete delayed.timer;
  }
}

model::Scheduler::TaskId QtScheduler::post(Task task) {
  const TaskId id = ++m_lastId;
  m_posted.emplace(id, std::move(task));
  requestTurn();
  return id;
}

model::Scheduler::TaskId QtScheduler::postDelayed(std::int64_t delayMs, Task task) {
  if (delayMs <= 0) {
    return post(std::move(task));
  }
  const TaskId id = ++m_lastId;
  const Clock::time_point now = Clock::now();
  // A delay beyond what the clock can count waits as long as it can.
  const auto longest =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
  const auto delay = std::chrono::milliseconds(std::min<std::int64_t>(delayMs, longest.count()));
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
  const auto it = m_delayed.emplace(id, Delayed{timer, now + delay, std::move(task)}).first;
  armTimer(it->second);
  return id;
}

void QtScheduler::cancel(TaskId id) {
  if (m_posted.erase(id) > 0) {
    return;
  }
  if (const auto it = m_delayed.find(id); it != m_delayed.end()) {
    // A running delayed task has already been taken out by fire, so cancelling itself finds no
    // entry and cannot delete the timer inside its own signal.
    delete it->second.timer;
    m_delayed.erase(it);
  }
}

bool QtScheduler::event(QEvent* event) {
  if (event->type() == turnEvent) {
    runTurn();
    return true;
  }
  return QObject::event(event);
}

void QtScheduler::requestTurn() {
  if (!m_turnRequested) {
    m_turnRequested = true;
    QCoreApplication::postEvent(this, new QEvent(turnEvent));
  }
}

void QtScheduler::runTurn() {
  // Cleared before the tasks run, so that a post made by one of them asks for a new event. With 4
  // and 5 waiting, last is 5; if 4 posts 6, this turn runs 4 and 5 and leaves 6.
  m_turnRequested = false;
  // What is posted while this turn runs waits for the next one, so a task that posts itself
  // again cannot keep the event loop from everything else.
  const TaskId last = m_lastId;
  while (!m_posted.empty() && m_posted.begin()->first <= last) {
    auto node = m_posted.extract(m_posted.begin());
    runGuarded(node.mapped());
  }
  if (!m_posted.empty()) {
    requestTurn();
  }
}

void QtScheduler::armTimer(Delayed& delayed) {
  // Rounded up, 2.3 ms to 3, because rounding down would wake the timer before the due time and
  // make fire arm it again. A due time already past gives 0.
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(delayed.due - Clock::now());
  const auto interval =
      std::clamp<std::int64_t>(remaining.count(), 0, std::numeric_limits<int>::max());
  delayed.timer->start(static_cast<int>(interval));
}

void QtScheduler::fire(TaskId id) {
  const auto it = m_delayed.find(id);
  if (it == m_delayed.end()) {
    return;
  }
  // A timer may wake early, and one wait covers only about 24 days.
  if (Clock::now() < it->second.due) {
    armTimer(it->second);
    return;
  }
  QTimer* timer = it->second.timer;
  Task task = std::move(it->second.task);
  m_delayed.erase(it);
  // Still inside this timer's signal.
  timer->deleteLater();
  runGuarded(task);
}

}  // namespace qm::app
