#include "engine/taskfilters.h"

#include <algorithm>

#include "engine/daylist.h"
#include "model/textmatch.h"

namespace qm::engine {

bool isActive(const model::SearchModel& model) {
  return (model.keyword && !model.keyword->empty()) || (model.tags && !model.tags->empty()) ||
         model.planPk || model.pgrId || model.includeChildren || model.includeDeleted;
}

std::vector<model::TaskWrapper> filterTaskWrappers(const std::vector<model::TaskWrapper>& items,
                                                   const model::SearchModel& filter) {
  const bool byKeyword = filter.keyword && !filter.keyword->empty();
  const bool byTags = filter.tags && !filter.tags->empty();
  std::vector<model::TaskWrapper> out;
  out.reserve(items.size());
  for (const model::TaskWrapper& item : items) {
    if (filter.planPk && item.planPk() != filter.planPk) {
      continue;
    }
    if (filter.pgrId && item.progressId() != filter.pgrId) {
      continue;
    }
    if (byKeyword && !model::containsAllWords(displayText(item), *filter.keyword)) {
      continue;
    }
    if (byTags) {
      const auto& tags = item.tags();
      const bool carriesOne = std::any_of(
          filter.tags->begin(), filter.tags->end(),
          [&](const auto& tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); });
      if (!carriesOne) {
        continue;
      }
    }
    if (!filter.includeChildren && item.parentId()) {
      continue;
    }
    out.push_back(item);
  }
  return out;
}

}  // namespace qm::engine
