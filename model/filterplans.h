#pragma once

#include <string>
#include <vector>

#include "model/plan.h"
#include "model/planmodel.h"
#include "model/searchmodel.h"

namespace qm::model {

// The plans that pass every criterion the filter sets, in list order:
//   - pgrId: the plan's link.progressId equals it;
//   - keyword, when not empty: containsAllWords holds for the description text or for the
//     comment;
//   - tags, when not empty: the plan's tags share at least one of them;
//   - includeChildren false: only plans without a parent.
// planPk and includeDeleted are not looked at (the query that loads the plans reads the latter).
// Sub-plans attached to a plan that passes stay attached, whether or not they pass themselves.
std::vector<Plan> filterPlans(const std::vector<Plan>& plans, const SearchModel& filter);

// The description as the keyword filter reads it: a text as it is, a list as its items joined
// with "\n" (an item that is not a text in its JSON text form), anything else in its JSON text
// form.
std::string planDescriptionText(const PlanModel& model);

}  // namespace qm::model
