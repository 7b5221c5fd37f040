#pragma once

#include <vector>

#include "model/datetime.h"
#include "model/plan.h"
#include "model/planstate.h"

namespace qm::data {

class AppDatabase;

// The plan states of one day, each with the plan it belongs to: states[i] is of plans[i].
struct PlanStatesOfDate {
  std::vector<model::PlanState> states;
  std::vector<model::Plan> plans;
};

// The state of each plan on a generated day. A day is addressed by the dateKey of the date
// given, and only rows with the empty timezone are written or read. Holds only the database.
class PlanStateInDaysDao {
 public:
  explicit PlanStateInDaysDao(AppDatabase& database) : m_db(database) {}

  // The plans that are not deleted and have a state for the date, by plan seq. A state reads
  // back with code 0 and content "". Throws StateError for a stored status that is no
  // PlanStatus, and the JSON reader's error for a diff that is not a JSON object. A plan or state
  // row that cannot be read at all (a bad uuid) is left out with a warning.
  PlanStatesOfDate getStatesOfDate(const model::DateTime& date) const;
  void deleteStatesOfDate(const model::DateTime& date) const;
  // Replaces the date's states with one row per plan, in one transaction: a failure keeps the
  // old states. A plan given twice keeps its later state. Throws std::invalid_argument "plans 和
  // stateList 长度必须一致" before writing when the lists differ in length.
  void writePlanStatesOfDay(const model::DateTime& date, const std::vector<model::Plan>& plans,
                            const std::vector<model::PlanState>& states) const;
  // The state as getStatesOfDate reads it back once written, with the same error for a diff that
  // is not a JSON object.
  static model::PlanState storedForm(const model::PlanState& state);
  // Each plan of the list once, as the day's rows keep them: the place it is first given at
  // and the place of its later state. The lists of a day hold each plan once, so this is
  // nearly always every place with its own.
  struct StatePlace {
    std::size_t plan;
    std::size_t state;
  };
  static std::vector<StatePlace> statePlaces(const std::vector<model::Plan>& plans);

 private:
  AppDatabase& m_db;
};

}  // namespace qm::data
