#include "model/linkmodel.h"

namespace qm::model {

std::string LinkModel::toString() const {
  return RecordText("LinkModel")
      .field("parentId", parentId)
      .field("progressId", progressId)
      .finish();
}

LinkModel LinkModel::copyWith(const LinkModelChanges& changes) const {
  return LinkModel{.parentId = changes.parentId.applyTo(parentId),
                   .progressId = changes.progressId.applyTo(progressId)};
}

}  // namespace qm::model
