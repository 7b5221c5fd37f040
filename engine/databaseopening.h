#pragma once

#include <optional>
#include <string>

namespace qm::state {
class ProviderContainer;
}

namespace qm::engine {

// Why the database file was refused; the file is left exactly as it was whatever the reason.
enum class DatabaseRefusalKind {
  // Not an SQLite file at all (another kind of file, or a folder).
  notADatabase,
  // Shorter than its own header says.
  truncated,
  // An SQLite file that SQLite itself finds malformed.
  damaged,
  // Written by a newer program.
  newerVersion,
  // The file or its folder may not be written.
  notWritable,
  // The file could not be read.
  unreadable,
};

// A database file the program will not open, as the window tells it: what is wrong, which
// file, and the details its words need.
struct DatabaseRefusal {
  DatabaseRefusalKind kind = DatabaseRefusalKind::damaged;
  std::string file{};
  // SQLite's own words or the system's, when there are any.
  std::string detail{};
  // For newerVersion: the file's schema version and this program's.
  std::optional<int> storedVersion{};
  std::optional<int> knownVersion{};
  // An English sentence for the log.
  std::string message{};

  friend bool operator==(const DatabaseRefusal&, const DatabaseRefusal&) = default;
};

// Opens the database the container's databaseProvider gives; the refusal when its file must
// not be used, none when it opened. Any other failure is thrown.
std::optional<DatabaseRefusal> openDatabase(state::ProviderContainer& container);

}  // namespace qm::engine
