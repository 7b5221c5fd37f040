/*
 * Hashes, prints and copies the answer field by field. A new field must be added to all three
 * functions, while the defaulted comparison picks it up by itself.
 */
#include "model/newscheduleandstate.h"

namespace qm::model {

std::size_t NewScheduleAndState::hash() const {
  return hashFields(date, planStates, tables);
}

std::string NewScheduleAndState::toString() const {
  return RecordText("NewScheduleAndState")
      .field("date", date)
      .field("planStates", planStates)
      .field("tables", tables)
      .finish();
}

// An empty planStates vector in the changes replaces the old one; only an absent one keeps it.
NewScheduleAndState NewScheduleAndState::copyWith(const NewScheduleAndStateChanges& changes) const {
  return NewScheduleAndState{
      .date = changes.date.value_or(date),
      .planStates = changes.planStates.value_or(planStates),
      .tables = changes.tables.applyTo(tables),
  };
}

}  // namespace qm::model
