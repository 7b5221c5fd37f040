/*
 * Each call builds a short-lived PotentialTasksDao over the held database and passes its arguments
 * straight on, so the object keeps no state beyond the database reference, which must outlive it.
 */
#include "engine/previewoperations.h"

#include "data/potentialtasksdao.h"

namespace qm::engine {

std::optional<model::PTask> PreviewOperations::preview(const model::UuidBytes& uuid) const {
  return data::PotentialTasksDao(m_database).getPotentialTaskWithOrder(uuid);
}

void PreviewOperations::clearDay(const model::DateTime& date,
                                 const std::optional<std::string>& zone) const {
  data::PotentialTasksDao(m_database).deletePotentialTasksOfDate(date, zone);
}

void PreviewOperations::clearAll() const {
  data::PotentialTasksDao(m_database).deleteAllPotentialTasks();
}

}  // namespace qm::engine
