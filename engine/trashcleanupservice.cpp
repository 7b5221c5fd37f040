#include "engine/trashcleanupservice.h"

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "engine/maintenancemarkers.h"
#include "model/clock.h"

namespace qm::engine {

std::int64_t TrashCleanupService::run() {
  if (m_trashCleanupDays <= 0) {
    return 0;
  }
  const std::int64_t now = model::nowMillis();
  if (!isCleanupDue(m_preferences, lastTrashCleanupKey, now)) {
    return 0;
  }
  const std::int64_t cutoff = cleanupCutoff(now, m_trashCleanupDays);
  const std::int64_t tasks = data::IndependentTasksDao(m_database).purgeDeletedBefore(cutoff);
  const std::int64_t pTasks = data::PotentialTasksDao(m_database).purgeDeletedBefore(cutoff);
  // Also when nothing was purged: order rows left behind by an interrupted write or an import
  // would otherwise stay until the next purge. The count writes nothing when there are none.
  data::GlobalOrdersDao(m_database).deleteOrphanOrders();
  m_preferences.setInt(lastTrashCleanupKey, now);
  return tasks + pTasks;
}

}  // namespace qm::engine
