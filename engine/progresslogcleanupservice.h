#pragma once

#include <cstdint>

#include "services/preferencesstore.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// Removes the progress-log entries older than the configured number of days, at most once a
// day (the marker "last_progress_log_cleanup"). Holds its dependencies only; built per start by
// cleanupProgressLogsProvider.
class ProgressLogCleanupService {
 public:
  ProgressLogCleanupService(data::AppDatabase& database, services::PreferencesStore& preferences,
                            std::int64_t logCleanupDays)
      : m_database(database), m_preferences(preferences), m_logCleanupDays(logCleanupDays) {}

  // The number of entries removed: those created more than logCleanupDays days before now.
  // 0 without touching anything when the clean-up is off (0 days or less) or not due. The
  // marker is stored only after the entries are gone; a failure throws and leaves it, so the
  // next start tries again.
  std::int64_t run();

  std::int64_t logCleanupDays() const { return m_logCleanupDays; }

 private:
  data::AppDatabase& m_database;
  services::PreferencesStore& m_preferences;
  std::int64_t m_logCleanupDays;
};

}  // namespace qm::engine
