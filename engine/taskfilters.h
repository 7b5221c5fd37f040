#pragma once

#include <vector>

#include "model/searchmodel.h"
#include "model/taskwrapper.h"

namespace qm::engine {

// Whether the model sets any criterion: a keyword or a tag list that is not empty, a plan or an
// account, or either flag. The default model is not active; one with only includeDeleted is.
bool isActive(const model::SearchModel& model);

// The items of a task list that pass every criterion the filter sets, in list order:
//   - planPk: the item was made from that plan;
//   - pgrId: the item is linked to that account (a potential task through its plan);
//   - keyword, when not empty: every word of it occurs in the item's display text, so a parent
//     is found by a word of one of its sub-items;
//   - tags, when not empty: the item carries at least one of them (a potential task its plan's);
//   - includeChildren false: only items without a parent; a sub-item stays inside its parent.
// includeDeleted is not looked at: it goes to the queries that load the items.
std::vector<model::TaskWrapper> filterTaskWrappers(std::vector<model::TaskWrapper> items,
                                                   const model::SearchModel& filter);

}  // namespace qm::engine
