#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "model/enums.h"

namespace qm::model {

// The inference server's verdict for one plan on one day. The value of each member is its code,
// the same on the wire and in the status column of the day's plan states.
enum class PlanStatus : std::int32_t {
  beenHandled = 0,
  shouldOutput = 1,
  shouldDelay = 2,
  delayOutput = 3,
  catchException = 4,
};
template <>
struct EnumNames<PlanStatus> {
  static constexpr std::string_view type = "PlanStatus";
  static constexpr std::array<std::string_view, 5> names{
      "beenHandled", "shouldOutput", "shouldDelay", "delayOutput", "catchException"};
};

constexpr std::int32_t planStatusCode(PlanStatus status) {
  return static_cast<std::int32_t>(status);
}

// Whether the plan fires that day: on time, or on the day a delay ends.
constexpr bool isOutputStatus(PlanStatus status) {
  return status == PlanStatus::shouldOutput || status == PlanStatus::delayOutput;
}

// The member whose code equals the integer. Throws StateError "No element" for an integer that
// is no member's code.
PlanStatus planStatusFromValue(std::int64_t code);
// A JSON integer as above; any other value throws std::invalid_argument
// "Invalid PlanStatus value: <value>".
PlanStatus planStatusFromValue(const nlohmann::ordered_json& value);

}  // namespace qm::model
