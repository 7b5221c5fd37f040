#pragma once

#include <utility>

#include "model/searchmodel.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// Holds a SearchModel that a page replaces as a whole: the filter of the day and plan lists
// (filterProvider) and the query of the search page (searchProvider). Starts at the default
// model: includeDeleted and includeChildren false, nothing else set.
class FilterNotifier : public state::Notifier<model::SearchModel> {
 public:
  model::SearchModel build(state::Ref&) override { return model::SearchModel{}; }

  void set(model::SearchModel next) { setState(std::move(next)); }
  // Back to the default model.
  void reset() { setState(model::SearchModel{}); }
};

}  // namespace qm::engine
