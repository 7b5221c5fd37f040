/*
 * Supplies the hash, the text form and the changed copy of a form draft. copyWith leaves the draft
 * it is called on as it was and merges each field separately.
 */
#include "model/tempitemstate.h"

namespace qm::model {

std::size_t TempItemState::hash() const {
  return hashFields(content, timeTaken, selectedTime, selectedDate, reminder, categoryUuid,
                    progressId, timezone, enableSync);
}

std::string TempItemState::toString() const {
  return RecordText("TempItemState")
      .field("content", content)
      .field("timeTaken", timeTaken)
      .field("selectedTime", selectedTime)
      .field("selectedDate", selectedDate)
      .field("reminder", reminder)
      .field("categoryUuid", categoryUuid)
      .field("progressId", progressId)
      .field("timezone", timezone)
      .field("enableSync", enableSync)
      .finish();
}

TempItemState TempItemState::copyWith(const TempItemStateChanges& changes) const {
  // The designated initialisers must stay in the declaration order of the struct. With content
  // left out and reminder given as std::nullopt, the copy keeps its text and loses its reminder;
  // an empty string for content is a value and does replace the text.
  return TempItemState{
      .content = changes.content.value_or(content),
      .timeTaken = changes.timeTaken.applyTo(timeTaken),
      .selectedTime = changes.selectedTime.applyTo(selectedTime),
      .selectedDate = changes.selectedDate.applyTo(selectedDate),
      .reminder = changes.reminder.applyTo(reminder),
      .categoryUuid = changes.categoryUuid.applyTo(categoryUuid),
      .progressId = changes.progressId.applyTo(progressId),
      .timezone = changes.timezone.applyTo(timezone),
      .enableSync = changes.enableSync.applyTo(enableSync),
  };
}

}  // namespace qm::model
