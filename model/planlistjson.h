#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/plan.h"

namespace qm::model {

// Plans from import text: one JSON object gives one plan, an array one plan per element with
// seq = its position; every plan has the zero uuid, no links, the given category, the initial
// sync state and one creation time (now, local). Throws FormatException "Invalid JSON format"
// for any other value or a non-object element, FormatException for text that is not JSON or
// nests deeper than kMaxJsonDepth, and
// the reading errors of PlanModel::fromJson.
std::vector<Plan> parsePlansJson(std::string_view text, const std::optional<UuidBytes>& category);
// parsePlansJson over a text already parsed (no deeper than kMaxJsonDepth): a large import reads
// its text once.
std::vector<Plan> plansOfJson(const Json& json, const std::optional<UuidBytes>& category);

}  // namespace qm::model
