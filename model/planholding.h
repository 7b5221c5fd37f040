#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/planbounds.h"

namespace qm::model {

struct PlanModel;

// One way a plan holds more than model/planbounds.h allows, said in both languages with the
// counts. Plan validation reports the English text; a page that refuses an input for it (the
// description list import) shows the text of the language shown.
struct PlanBoundMessage {
  std::string english;
  std::string chinese;
  friend bool operator==(const PlanBoundMessage&, const PlanBoundMessage&) = default;
};

// The descriptions of the plan as the bound counts them: the items of a list, one for anything
// else.
std::size_t descriptionCount(const PlanModel& plan);

PlanBoundMessage tooManyDescriptionsMessage(std::size_t count);
PlanBoundMessage definitionTooLargeMessage(std::size_t bytes);

// What the plan holds beyond the bounds, in check order (the descriptions, then the whole
// definition as it is stored); empty within them. Never throws: a definition that cannot be
// written as JSON at all is left to the write that tries.
std::vector<PlanBoundMessage> planBoundProblems(const PlanModel& plan);

// Throws BilingualError with the problems joined by "; " when the plan holds more than the
// bounds allow: what every door that stores a plan it made itself (a copy, a plan made from a
// task) calls before it writes.
void requireWithinPlanBounds(const PlanModel& plan);

}  // namespace qm::model
