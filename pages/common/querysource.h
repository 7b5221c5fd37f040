#pragma once

#include "engine/filternotifier.h"
#include "state/provider.h"

namespace qm::pages {

// The provider of a query that the filter controls show, start from and reset: filterProvider
// (the day and plan lists) or searchProvider (the search page).
using QuerySource = state::NotifierProvider<engine::FilterNotifier>;

}  // namespace qm::pages
