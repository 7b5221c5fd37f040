#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/planmodel.h"

namespace qm::model {

// The stored text of `after` (what after.toJsonString() gives) for a definition that differs
// from `before` in its description and index alone, when `beforeText` is before.toJsonString():
// the fields after the index are taken over from beforeText instead of being written again.
// None when beforeText does not begin the way before's text does (then write after in full).
std::optional<std::string> movedOnDefinitionText(const PlanModel& before,
                                                 std::string_view beforeText,
                                                 const PlanModel& after);

}  // namespace qm::model
