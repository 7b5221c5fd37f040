#include "engine/databaseopening.h"

#include "data/appdatabase.h"
#include "data/databasefile.h"
#include "engine/providers.h"
#include "state/providercontainer.h"

namespace qm::engine {

std::optional<DatabaseRefusal> openDatabase(state::ProviderContainer& container) {
  data::AppDatabase* database = container.read(databaseProvider);
  if (database == nullptr) {
    return std::nullopt;
  }
  try {
    database->open();
    return std::nullopt;
  } catch (const data::DatabaseFileException& refusal) {
    return DatabaseRefusal{.kind = refusal.problem(),
                           .file = refusal.file().string(),
                           .detail = refusal.detail(),
                           .storedVersion = refusal.storedVersion(),
                           .knownVersion = refusal.knownVersion(),
                           .message = refusal.what()};
  }
}

}  // namespace qm::engine
