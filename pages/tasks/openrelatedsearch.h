#pragma once

#include <functional>

#include "model/searchmodel.h"
#include "pages/common/leaveeditor.h"

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

// How a record changes the search query: one criterion set, the others kept.
using SearchChange = std::function<model::SearchModel(model::SearchModel query)>;

// The "View Related …" step of the details panels: leaves the editor (which asks about unsaved
// changes first), then makes the search query the current one with the change applied and
// pushes the search page. Staying in the editor changes nothing.
void openRelatedSearch(RouteContext& context, const LeaveEditor& leave, SearchChange change);

}  // namespace qm::pages
