/*
 * Hashes, prints and copies search criteria. The hash takes the same six fields as the equality,
 * which matters because the criteria serve as a key.
 */
#include "model/searchmodel.h"

namespace qm::model {

std::size_t SearchModel::hash() const {
  return hashFields(keyword, tags, planPk, includeDeleted, pgrId, includeChildren);
}

std::string SearchModel::toString() const {
  return RecordText("SearchModel")
      .field("keyword", keyword)
      .field("tags", tags)
      .field("planPk", planPk)
      .field("includeDeleted", includeDeleted)
      .field("pgrId", pgrId)
      .field("includeChildren", includeChildren)
      .finish();
}

SearchModel SearchModel::copyWith(const SearchModelChanges& changes) const {
  // The result is built from scratch, so a field added to the struct but omitted here would
  // silently fall back to its default.
  return SearchModel{
      .keyword = changes.keyword.applyTo(keyword),
      .tags = changes.tags.applyTo(tags),
      .planPk = changes.planPk.applyTo(planPk),
      .includeDeleted = changes.includeDeleted.value_or(includeDeleted),
      .pgrId = changes.pgrId.applyTo(pgrId),
      .includeChildren = changes.includeChildren.value_or(includeChildren),
  };
}

}  // namespace qm::model
