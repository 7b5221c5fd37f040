#pragma once

#include "data/globalorders.h"
#include "data/independenttasks.h"
#include "data/potentialtasks.h"

namespace qm::data {

// The descriptions of the tables that several DAOs read: a description only names columns, so
// one instance per process serves them all.
inline const IndependentTasks& tasksTable() {
  static const IndependentTasks instance;
  return instance;
}
inline const PotentialTasks& pTasksTable() {
  static const PotentialTasks instance;
  return instance;
}
inline const GlobalOrders& ordersTable() {
  static const GlobalOrders instance;
  return instance;
}

}  // namespace qm::data
