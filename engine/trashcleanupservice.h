#pragma once

#include <cstdint>

#include "services/preferencesstore.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// Removes for good the tasks and potential tasks that have been in the trash longer than the
// configured number of days, with their order rows, at most once a day (the marker
// "last_trash_cleanup"). Holds its dependencies only; built per start by cleanupTrashProvider.
class TrashCleanupService {
 public:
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

  std::int64_t trashCleanupDays() const { return m_trashCleanupDays; }

 private:
  data::AppDatabase& m_database;
  services::PreferencesStore& m_preferences;
  std::int64_t m_trashCleanupDays;
};

}  // namespace qm::engine
