/*
 * Deletes old progress-log entries when the clean-up is enabled and due, reading the clock once so
 * that the due check, the cutoff and the stored marker share one moment.
 */
#include "engine/progresslogcleanupservice.h"

#include "data/taskprogressdao.h"
#include "engine/maintenancemarkers.h"
#include "model/clock.h"

namespace qm::engine {

std::int64_t ProgressLogCleanupService::run() {
  if (m_logCleanupDays <= 0) {
    return 0;
  }
  const std::int64_t now = model::nowMillis();
  if (!isCleanupDue(m_preferences, lastProgressLogCleanupKey, now)) {
    return 0;
  }
  const std::int64_t removed =
      data::TaskProgressDao(m_database).deleteLogsBefore(cleanupCutoff(now, m_logCleanupDays));
  m_preferences.setInt(lastProgressLogCleanupKey, now);
  return removed;
}

}  // namespace qm::engine
