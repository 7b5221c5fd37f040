/*
 * Turns a status code, given as an integer or as a JSON number, into its PlanStatus, with the JSON
 * overload ending in the integer one.
 */
#include "model/planstatus.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "model/errors.h"
#include "model/jsonvalue.h"

namespace qm::model {

PlanStatus planStatusFromValue(std::int64_t code) {
  // Relies on the codes running from 0 without gaps, since positions in the name list are cast to
  // members.
  for (std::size_t i = 0; i < EnumNames<PlanStatus>::names.size(); ++i) {
    const auto status = static_cast<PlanStatus>(i);
    if (planStatusCode(status) == code) {
      return status;
    }
  }
  throw StateError("No element");
}

PlanStatus planStatusFromValue(const nlohmann::ordered_json& value) {
  // Tested first because is_number_integer is also true for unsigned numbers; a value above the
  // signed maximum must be refused before the cast could make it negative.
  if (value.is_number_unsigned()) {
    const auto code = value.get<std::uint64_t>();
    if (code > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw StateError("No element");
    }
    return planStatusFromValue(static_cast<std::int64_t>(code));
  }
  if (value.is_number_integer()) {
    return planStatusFromValue(value.get<std::int64_t>());
  }
  throw std::invalid_argument("Invalid PlanStatus value: " + jsonText(value));
}

}  // namespace qm::model
