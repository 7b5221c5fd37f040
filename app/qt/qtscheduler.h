#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "model/scheduler.h"

class QEvent;
class QTimer;

namespace qm::app {

// The scheduler over the Qt event loop of the thread that made it. Posted tasks run in the order
// posted, from one posted event per turn; delayed tasks run from single-shot timers. A task that
// throws is logged and the others still run: exceptions never leave the event loop's handlers.
class QtScheduler final : public QObject, public model::Scheduler {
 public:
  explicit QtScheduler(QObject* parent = nullptr);
  ~QtScheduler() override;

  TaskId post(Task task) override;
  TaskId postDelayed(std::int64_t delayMs, Task task) override;
  void cancel(TaskId id) override;

 protected:
  bool event(QEvent* event) override;

 private:
  using Clock = std::chrono::steady_clock;

  struct Delayed {
    QTimer* timer;
    Clock::time_point due;
    Task task;
  };

  void requestTurn();
  void runTurn();
  void armTimer(Delayed& delayed);
  void fire(TaskId id);

  TaskId m_lastId = 0;
  // Ids grow, so the map keeps the posting order.
  std::map<TaskId, Task> m_posted;
  bool m_turnRequested = false;
  std::unordered_map<TaskId, Delayed> m_delayed;
};

}  // namespace qm::app
