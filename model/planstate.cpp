/*
 * Provides the default, hash, display text and changed copy of PlanState, each written out field
 * by field, so a new field has to be added to them by hand.
 */
#include "model/planstate.h"

namespace qm::model {

PlanState PlanState::beenHandledDefault() {
  return PlanState{.status = PlanStatus::beenHandled, .code = 0, .content = std::string()};
}

std::size_t PlanState::hash() const {
  return hashFields(status, needDel, diff, code, content);
}

std::string PlanState::toString() const {
  return RecordText("PlanState")
      .field("status", status)
      .field("needDel", needDel)
      .field("diff", diff)
      .field("code", code)
      .field("content", content)
      .finish();
}

PlanState PlanState::copyWith(const PlanStateChanges& changes) const {
  // Status and code can be kept or replaced but not cleared; applyTo can also empty the three
  // optional fields.
  return PlanState{
      .status = changes.status.value_or(status),
      .needDel = changes.needDel.applyTo(needDel),
      .diff = changes.diff.applyTo(diff),
      .code = changes.code.value_or(code),
      .content = changes.content.applyTo(content),
  };
}

}  // namespace qm::model
