#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/databasefileproblem.h"

namespace qm::state {
class ProviderContainer;
}

namespace qm::engine {

// Why the database file was refused; the file is left exactly as it was whatever the reason.
using DatabaseRefusalKind = model::DatabaseFileProblem;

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
  // For noFolder: the missing folder that the file, a symbolic link, points into; empty when
  // the file is no such link.
  std::string linkedFolder{};
  // An English sentence for the log.
  std::string message{};

  friend bool operator==(const DatabaseRefusal&, const DatabaseRefusal&) = default;
};

// Opens the database the container's databaseProvider gives; the refusal when its file must
// not be used, none when it opened. Any other failure is thrown.
std::optional<DatabaseRefusal> openDatabase(state::ProviderContainer& container);

// Tells `onRefusal`, on a later scheduler turn, when the open database turns out damaged in a
// later statement: from then on nothing more is read from or written to it. An empty function
// stops the telling.
void onDatabaseDamage(state::ProviderContainer& container,
                      std::function<void(const DatabaseRefusal&)> onRefusal);

}  // namespace qm::engine
