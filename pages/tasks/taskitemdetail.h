#pragma once

#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

// Opens the page of a list item over the current page: the potential-task page with the item's
// plan, or the task page, each with the item as stored now (order key included). Nothing for an
// item no longer stored.
void showTaskItemDetail(RouteContext& context, const model::TaskWrapper& item);
// Opens the task page of the stored task with the uuid over the current page; false, opening
// nothing, when no such task is stored.
bool showTaskDetail(RouteContext& context, const model::UuidBytes& uuid);

}  // namespace qm::pages
