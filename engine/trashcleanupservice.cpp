#include "engine/trashcleanupservice.h"

#include <utility>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "engine/maintenancemarkers.h"
#include "model/clock.h"
#include "model/scheduler.h"

namespace qm::engine {

namespace {

// What one clean-up in steps carries from turn to turn.
struct Steps {
  std::shared_ptr<TrashCleanupService> service;
  model::Scheduler& scheduler;
  std::function<void(std::int64_t)> done;
  std::function<void(std::exception_ptr)> failed;
  std::int64_t rowsPerStep;
  std::int64_t nowMs;
  std::int64_t purged;
};

}  // namespace

std::optional<std::int64_t> TrashCleanupService::purge(std::int64_t nowMs) {
  if (m_trashCleanupDays <= 0) {
    return std::nullopt;
  }
  if (!isCleanupDue(m_preferences, lastTrashCleanupKey, nowMs)) {
    return std::nullopt;
  }
  const std::int64_t cutoff = cleanupCutoff(nowMs, m_trashCleanupDays);
  const std::int64_t tasks = data::IndependentTasksDao(m_database).purgeDeletedBefore(cutoff);
  const std::int64_t pTasks = data::PotentialTasksDao(m_database).purgeDeletedBefore(cutoff);
  return tasks + pTasks;
}

void TrashCleanupService::markDone(std::int64_t nowMs) {
  m_preferences.setInt(lastTrashCleanupKey, nowMs);
}

std::int64_t TrashCleanupService::run() {
  const std::int64_t now = model::nowMillis();
  const std::optional<std::int64_t> purged = purge(now);
  if (!purged) {
    return 0;
  }
  // Also when nothing was purged: order rows left behind by an interrupted write or an import
  // would otherwise stay until the next purge. The count writes nothing when there are none.
  data::GlobalOrdersDao(m_database).deleteOrphanOrders();
  markDone(now);
  return *purged;
}

void TrashCleanupService::runInSteps(std::shared_ptr<TrashCleanupService> service,
                                     model::Scheduler& scheduler,
                                     std::function<void(std::int64_t)> done,
                                     std::function<void(std::exception_ptr)> failed,
                                     std::int64_t rowsPerStep) {
  auto steps = std::make_shared<Steps>(
      Steps{std::move(service), scheduler, std::move(done), std::move(failed), rowsPerStep, 0, 0});
  try {
    steps->nowMs = model::nowMillis();
    const std::optional<std::int64_t> purged = steps->service->purge(steps->nowMs);
    if (!purged) {
      steps->scheduler.post([steps] { steps->done(0); });
      return;
    }
    steps->purged = *purged;
  } catch (...) {
    steps->scheduler.post([steps, error = std::current_exception()] { steps->failed(error); });
    return;
  }
  // The orphan sweep, as run() makes it, a step per turn; the order rows found by rowid, so a
  // step reads only its own.
  struct Sweep {
    std::shared_ptr<Steps> steps;
    std::int64_t after;
    void operator()() const {
      try {
        const data::GlobalOrdersDao::OrphanStep step =
            data::GlobalOrdersDao(steps->service->m_database)
                .deleteOrphanOrdersAfter(after, steps->rowsPerStep);
        if (step.next) {
          steps->scheduler.post(Sweep{steps, *step.next});
          return;
        }
        steps->service->markDone(steps->nowMs);
      } catch (...) {
        steps->failed(std::current_exception());
        return;
      }
      steps->done(steps->purged);
    }
  };
  scheduler.post(Sweep{steps, 0});
}

}  // namespace qm::engine
