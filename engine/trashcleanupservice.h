#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "services/preferencesstore.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data
namespace qm::model {
class Scheduler;
}  // namespace qm::model

namespace qm::engine {

// Removes for good the tasks and potential tasks that have been in the trash longer than the
// configured number of days, with their order rows, at most once a day (the marker
// "last_trash_cleanup"). Holds its dependencies only; built per start by cleanupTrashProvider.
class TrashCleanupService {
 public:
  // How many order rows one turn of runInSteps looks at: a few milliseconds of the event loop
  // even on a file with years of history.
  static constexpr std::int64_t orderRowsPerStep = 2000;

  TrashCleanupService(data::AppDatabase& database, services::PreferencesStore& preferences,
                      std::int64_t trashCleanupDays)
      : m_database(database), m_preferences(preferences), m_trashCleanupDays(trashCleanupDays) {}

  // The number of task and potential-task rows removed: the deleted ones whose updated_at (the
  // moment they went to the trash) is more than trashCleanupDays days before now. Each kind goes
  // in its own transaction together with its order rows; then the order rows whose item no
  // longer exists are removed. 0 without touching anything when the clean-up is off (0 days or
  // less) or not due. The marker is stored only after all of that succeeded; a failure throws
  // and leaves it, so the next start tries again.
  std::int64_t run();

  // The same clean-up with the same result, spread over the scheduler's turns so that no turn
  // reads the whole history: the purges (found through the trash's own index) on the turn it is
  // called, then the order rows in steps of `rowsPerStep` rows, one step per later turn, then the
  // marker. `done` gets what run() gives, `failed` the error that ended the clean-up (the marker
  // then stays as it was); exactly one of them is called, on the scheduler. The service is kept
  // until then.
  static void runInSteps(std::shared_ptr<TrashCleanupService> service, model::Scheduler& scheduler,
                         std::function<void(std::int64_t)> done,
                         std::function<void(std::exception_ptr)> failed,
                         std::int64_t rowsPerStep = orderRowsPerStep);

  std::int64_t trashCleanupDays() const { return m_trashCleanupDays; }

 private:
  // The rows purged when the clean-up is due at `nowMs`; none when it is off or not due.
  std::optional<std::int64_t> purge(std::int64_t nowMs);
  void markDone(std::int64_t nowMs);

  data::AppDatabase& m_database;
  services::PreferencesStore& m_preferences;
  std::int64_t m_trashCleanupDays;
};

}  // namespace qm::engine
