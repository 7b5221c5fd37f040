#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/jsonvalue.h"
#include "model/planstate.h"
#include "model/valuerecord.h"

namespace qm::model {

struct NewScheduleAndStateChanges;

// The inference server's answer for one day: one state per plan, in the order of the plans, and
// the day's named tables (clock times and template values).
struct NewScheduleAndState {
  std::string date{};
  std::vector<PlanState> planStates{};
  // A text-keyed map (a JSON object), or none.
  std::optional<JsonValue> tables{};

  friend bool operator==(const NewScheduleAndState&, const NewScheduleAndState&) = default;
  std::size_t hash() const;
  std::string toString() const;
  NewScheduleAndState copyWith(const NewScheduleAndStateChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const NewScheduleAndState& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears the tables.
struct NewScheduleAndStateChanges {
  std::optional<std::string> date{};
  std::optional<std::vector<PlanState>> planStates{};
  Update<JsonValue> tables{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::NewScheduleAndState> {
  std::size_t operator()(const qm::model::NewScheduleAndState& value) const noexcept {
    return value.hash();
  }
};
