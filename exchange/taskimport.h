#pragma once

#include <optional>
#include <string>

#include "exchange/importwork.h"
#include "model/datetime.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::engine {
class ReminderScheduler;
}
namespace qm::services {
class AppLocalizations;
}

namespace qm::exchange {

// Tasks pasted into a day: plain text, one task per line, or task JSON (one object or a list).
// Every task is stored under a new uuid with the order key a new task of its date gets, the
// following ones of the same date right after it; a parent link to another task of the same
// paste follows it to its new uuid, any other parent link is dropped. Reminder ids of the source
// are dropped and the reminders are scheduled anew once the tasks are stored.
//
// Returns none on success or the message the import page shows: "Empty input",
// "Invalid task format: ...", "Task <n>: ..." per bad element joined by "; " (the first five,
// then how many more failed), "Invalid format: expected string, map, or list", or why the text
// was refused (too large, not UTF-8, nested too deep, an integer beyond 64 bits, a text value
// longer than 100,000 characters, named by its field or line; a list of more than
// model::kMaxTasksPerImport tasks, found before it is parsed; a day that would hold more than
// model::kMaxTasksPerDay tasks with the ones stored, named with the counts). Nothing is stored when
// a message is returned. A database failure of the line or list forms is thrown. `reminders` may be
// null: then none are scheduled. The texts choose the language of the messages this program
// adds.
std::optional<std::string> importTasksFromText(data::AppDatabase& database,
                                               const services::AppLocalizations& texts,
                                               engine::ReminderScheduler* reminders,
                                               const std::string& text,
                                               const std::optional<model::DateTime>& date,
                                               const std::optional<std::string>& zone);

// The import page's callback for the day's task import, over the date and zone read when the
// page opened. The empty text answers the empty text on a later turn; any other text is imported
// off the window's thread (runImportOffThread), its checks and its store in one transaction, and
// answers "success" or the message; a thrown failure is handed on as the failure. The texts must
// outlive the callback.
ImportCallback taskImportCallback(const ImportWork& work, const services::AppLocalizations& texts,
                                  std::optional<model::DateTime> date,
                                  std::optional<std::string> zone);

}  // namespace qm::exchange
