#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace qm::data {
class AppDatabase;
}
namespace qm::engine {
class ReminderScheduler;
}
namespace qm::model {
class BackgroundWork;
}
namespace qm::services {
class AppLocalizations;
}

namespace qm::exchange {

// How an import answers the import page: the message ("success" closes the page), or a failure
// (non-null), which the page shows as its error.
using ImportCompletion =
    std::function<void(const std::string& message, std::exception_ptr failure)>;
// The import page's callback of a text, and of a file the user picked.
using ImportCallback = std::function<void(std::string text, ImportCompletion done)>;
using FileImportCallback = std::function<void(std::filesystem::path file, ImportCompletion done)>;

// Where an import of the import page runs: the window's database (its file is opened again off
// the window's thread), the work off that thread, and the reminders of the run (none: none are
// set). All three outlive the callbacks made over them.
struct ImportWork {
  data::AppDatabase& database;
  model::BackgroundWork& background;
  engine::ReminderScheduler* reminders = nullptr;
};

// The part of an import that runs off the window's thread over a connection of its own to the
// window's database file; it gives the page's answer. It reads and writes only that connection,
// and hands the reminders it would set or cancel to the scheduler it is given, which keeps them
// for the window's thread.
using StoreOffThread =
    std::function<std::string(data::AppDatabase& connection, engine::ReminderScheduler& reminders)>;

// What the page shows when an import runs out of memory, in the active language.
std::string outOfMemoryText(const services::AppLocalizations& texts);

// Runs `store` on a thread of its own over its own connection, whose transactions are announced
// to the window's: a write of the window's meanwhile fails at once with "An import is being
// stored: try again once it has finished" (in the language shown) instead of waiting for the
// lock, and reads go on. Then, on the window's thread on a later turn: the window's database
// tells its watchers of every table the store committed (so every list reads again), the
// reminders a successful store asked for are cancelled and set (their ids stored in one
// transaction), and `done` gets the store's answer, its failure, or outOfMemoryText when memory
// ran out. Throws std::logic_error for a database without a file of its own. The texts outlive
// the call.
void runImportOffThread(const ImportWork& work, const services::AppLocalizations& texts,
                        StoreOffThread store, ImportCompletion done);

}  // namespace qm::exchange
