/*
 * Builds the hash and the text from the four fields that the defaulted equality compares; a field
 * added later must be added to both by hand.
 */
#include "engine/searchstate.h"

#include "model/valuerecord.h"

namespace qm::engine {

std::size_t SearchState::hash() const {
  return model::hashFields(items, hasMore, isLoadingMore, notInSearch);
}

std::string SearchState::toString() const {
  return model::RecordText("SearchState")
      .field("items", items)
      .field("hasMore", hasMore)
      .field("isLoadingMore", isLoadingMore)
      .field("notInSearch", notInSearch)
      .finish();
}

}  // namespace qm::engine
