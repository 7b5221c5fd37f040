#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/datefunctions.h"
#include "model/datetime.h"
#include "model/duration.h"
#include "model/tempitemstate.h"
#include "model/uuidbytes.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// The draft of the new-item form, for tasks (tempTaskProvider) or plans (tempPlanProvider).
// Every setter replaces one field; the copy never carries a time zone and always has sync on, as
// a fresh draft does. reset goes back to the initial draft of its own provider.
class TempItemNotifier : public state::Notifier<model::TempItemState> {
 public:
  explicit TempItemNotifier(model::TempItemState initial) : m_initial(std::move(initial)) {}

  // Empty content, reminder off, sync on, nothing else.
  static model::TempItemState newPlanDraft() {
    return model::TempItemState{.content = "", .reminder = false, .enableSync = true};
  }
  // The same with the "no date chosen" date, which the form tells apart from a cleared date.
  static model::TempItemState newTaskDraft() {
    model::TempItemState draft = newPlanDraft();
    draft.selectedDate = model::emptyDate();
    return draft;
  }

  model::TempItemState build(state::Ref&) override { return m_initial; }

  void setContent(std::string content) { replace({.content = std::move(content)}); }
  void setTimeTaken(std::optional<model::Duration> timeTaken) {
    replace({.timeTaken = std::move(timeTaken)});
  }
  void setSelectedTime(std::optional<model::DateTime> time) {
    replace({.selectedTime = std::move(time)});
  }
  void setSelectedDate(std::optional<model::DateTime> date) {
    replace({.selectedDate = std::move(date)});
  }
  void setReminder(std::optional<bool> reminder) { replace({.reminder = reminder}); }
  void setCategoryUuid(std::optional<model::UuidBytes> uuid) {
    replace({.categoryUuid = std::move(uuid)});
  }
  void setProgressId(std::optional<model::UuidBytes> uuid) {
    replace({.progressId = std::move(uuid)});
  }
  void reset() { setState(m_initial); }

 private:
  void replace(model::TempItemStateChanges changes) {
    changes.timezone = std::nullopt;
    changes.enableSync = true;
    setState(state().copyWith(changes));
  }

  model::TempItemState m_initial;
};

}  // namespace qm::engine
