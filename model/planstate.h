#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/jsonvalue.h"
#include "model/planstatus.h"
#include "model/valuerecord.h"

namespace qm::model {

struct PlanStateChanges;

// One plan's state on one day, as the inference server answers it.
struct PlanState {
  PlanStatus status = PlanStatus::beenHandled;
  std::optional<bool> needDel{};
  // A text-keyed map (a JSON object): the merge patch of the plan definition.
  std::optional<JsonValue> diff{};
  std::int64_t code = 0;
  std::optional<std::string> content{};

  // beenHandled, no needDel, no diff, code 0, content "".
  static PlanState beenHandledDefault();

  friend bool operator==(const PlanState&, const PlanState&) = default;
  std::size_t hash() const;
  std::string toString() const;
  PlanState copyWith(const PlanStateChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const PlanState& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field.
struct PlanStateChanges {
  std::optional<PlanStatus> status{};
  Update<bool> needDel{};
  Update<JsonValue> diff{};
  std::optional<std::int64_t> code{};
  Update<std::string> content{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::PlanState> {
  std::size_t operator()(const qm::model::PlanState& value) const noexcept { return value.hash(); }
};
