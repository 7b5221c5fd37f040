#include "engine/databaseopening.h"

#include "data/appdatabase.h"
#include "data/databasefile.h"
#include "engine/providers.h"
#include "state/providercontainer.h"

namespace qm::engine {
namespace {

DatabaseRefusalKind kindOf(data::DatabaseFileProblem problem) {
  switch (problem) {
    case data::DatabaseFileProblem::notADatabase:
      return DatabaseRefusalKind::notADatabase;
    case data::DatabaseFileProblem::truncated:
      return DatabaseRefusalKind::truncated;
    case data::DatabaseFileProblem::damaged:
      return DatabaseRefusalKind::damaged;
    case data::DatabaseFileProblem::newerVersion:
      return DatabaseRefusalKind::newerVersion;
    case data::DatabaseFileProblem::notWritable:
      return DatabaseRefusalKind::notWritable;
    case data::DatabaseFileProblem::unreadable:
      return DatabaseRefusalKind::unreadable;
  }
  return DatabaseRefusalKind::damaged;
}

}  // namespace

std::optional<DatabaseRefusal> openDatabase(state::ProviderContainer& container) {
  data::AppDatabase* database = container.read(databaseProvider);
  if (database == nullptr) {
    return std::nullopt;
  }
  try {
    database->open();
    return std::nullopt;
  } catch (const data::DatabaseFileException& refusal) {
    return DatabaseRefusal{.kind = kindOf(refusal.problem()),
                           .file = refusal.file().string(),
                           .detail = refusal.detail(),
                           .storedVersion = refusal.storedVersion(),
                           .knownVersion = refusal.knownVersion(),
                           .message = refusal.what()};
  }
}

}  // namespace qm::engine
