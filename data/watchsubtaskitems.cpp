/*
 * Picks the DAO that fits the kind of parent and returns its stream. The DAO is a temporary that
 * ends with the call, while the stream lives on.
 */
#include "data/watchsubtaskitems.h"

#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"

namespace qm::data {

model::Stream<std::vector<model::TaskWrapper>> watchSubTaskItems(AppDatabase& database,
                                                                 bool potential,
                                                                 const model::UuidBytes& parent) {
  if (potential) {
    return PotentialTasksDao(database).watchSubItems(parent);
  }
  return IndependentTasksDao(database).watchSubTasks(parent);
}

}  // namespace qm::data
