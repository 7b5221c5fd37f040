/*
 * Decides which items of a list stay by testing each one against the criteria the filter sets; the
 * first failed test drops the item.
 */
#include "engine/taskfilters.h"

#include <algorithm>

#include "engine/daylist.h"
#include "model/textmatch.h"

namespace qm::engine {

bool isActive(const model::SearchModel& model) {
  return (model.keyword && !model.keyword->empty()) || (model.tags && !model.tags->empty()) ||
         model.planPk || model.pgrId || model.includeChildren || model.includeDeleted;
}

std::vector<model::TaskWrapper> filterTaskWrappers(std::vector<model::TaskWrapper> items,
                                                   const model::SearchModel& filter) {
  // An empty keyword or tag list counts as unset; testing tags against an empty list would drop
  // every item, since none could carry one of them.
  const bool byKeyword = filter.keyword && !filter.keyword->empty();
  const bool byTags = filter.tags && !filter.tags->empty();
  const auto passes = [&](const model::TaskWrapper& item) {
    if (filter.planPk && item.planPk() != filter.planPk) {
      return false;
    }
    if (filter.pgrId && item.progressId() != filter.pgrId) {
      return false;
    }
    if (byKeyword && !model::containsAllWords(displayText(item), *filter.keyword)) {
      return false;
    }
    if (byTags) {
      const auto& tags = item.tags();
      // One shared tag is enough: a filter of {a, b} keeps an item tagged {b, c} and drops one
      // tagged {c}.
      const bool carriesOne = std::any_of(
          filter.tags->begin(), filter.tags->end(),
          [&](const auto& tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); });
      if (!carriesOne) {
        return false;
      }
    }
    return filter.includeChildren || !item.parentId();
  };
  // In place: the list of a long day is moved through, not copied.
  std::erase_if(items, [&](const model::TaskWrapper& item) { return !passes(item); });
  return items;
}

}  // namespace qm::engine
