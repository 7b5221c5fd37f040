#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/remindersink.h"
#include "engine/tempitemnotifier.h"
#include "model/datetime.h"
#include "model/tempitemstate.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

// The add-task bar's side of a new task: what the form submits, and storing it for the bar's day.
namespace qm::engine {

// What the add-task bar shows: the draft's content in italics with an edit icon once something
// is typed, else "Add a Task" with an add icon.
struct AddTaskBarLine {
  std::string text;
  bool typed = false;
  friend bool operator==(const AddTaskBarLine&, const AddTaskBarLine&) = default;
};
AddTaskBarLine addTaskBarLine(const model::TempItemState& draft,
                              const services::AppLocalizations& l10n);

// The fixed texts of the new-task form.
struct NewTaskFormTexts {
  std::string title;
  std::string cancel;
  std::string add;
  std::string hint;
  friend bool operator==(const NewTaskFormTexts&, const NewTaskFormTexts&) = default;
};
NewTaskFormTexts newTaskFormTexts(const services::AppLocalizations& l10n);

// The form takes up to five lines when it adds to the tasks without a date, else one.
inline bool newTaskFormIsMultiLine(const std::optional<model::DateTime>& barDate) {
  return !barDate.has_value();
}

// The entry the form submits: the typed text without white space at its ends (blank text gives
// an empty content), the entry's time taken, time, date, reminder, category and account, no
// time zone and sync on.
model::TempItemState submittedEntry(std::string_view typedText, const model::TempItemState& entry);

// The new task's date: the entry's chosen date, or the bar's while none was chosen (emptyDate).
std::optional<model::DateTime> newTaskDate(const model::TempItemState& entry,
                                           const std::optional<model::DateTime>& barDate);

// The picked clock time placed on the date's year, month and day (UTC when the time is UTC,
// else local); the time as it is without a date, none without a time.
std::optional<model::DateTime> newTaskStart(const std::optional<model::DateTime>& time,
                                            const std::optional<model::DateTime>& date);

struct NewTaskOutcome {
  // The stored task's uuid; none when nothing was stored.
  std::optional<model::UuidBytes> uuid{};
  // Why the task was not stored.
  std::exception_ptr error{};
  // The task is stored but its reminder could not be scheduled.
  std::exception_ptr reminderError{};

  bool stored() const { return uuid.has_value(); }
};

// Stores a floating task from the submitted entry on its day (see newTaskDate) under the next
// key of that day: the order key, the row and its account's taskLink entry in one transaction,
// then its reminder when it needs one. Failures come back in the outcome, not as exceptions: a
// list (read in `zone`) that holds model::kMaxTasksPerDay tasks already gives ListFullError.
NewTaskOutcome createTaskFromNewItem(data::AppDatabase& database, ReminderScheduler& reminders,
                                     const model::TempItemState& entry,
                                     const std::optional<model::DateTime>& barDate,
                                     const std::optional<std::string>& zone);

// The form's Add: submits the typed text with the draft's options and stores the task. The draft
// is reset only once the task is stored, so a failed insert keeps what the user typed.
NewTaskOutcome addTaskFromDraft(TempItemNotifier& draft, std::string_view typedText,
                                data::AppDatabase& database, ReminderScheduler& reminders,
                                const std::optional<model::DateTime>& barDate,
                                const std::optional<std::string>& zone);

}  // namespace qm::engine
