#include "engine/databaseopening.h"

#include "data/appdatabase.h"
#include "data/databasefile.h"
#include "engine/providers.h"
#include "state/providercontainer.h"

namespace qm::engine {
namespace {

DatabaseRefusal refusalOf(const data::DatabaseFileException& refusal) {
  return DatabaseRefusal{.kind = refusal.problem(),
                         .file = refusal.file().string(),
                         .detail = refusal.detail(),
                         .storedVersion = refusal.storedVersion(),
                         .knownVersion = refusal.knownVersion(),
                         .linkedFolder = refusal.linkedFolder().string(),
                         .message = refusal.what()};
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
    return refusalOf(refusal);
  }
}

void onDatabaseDamage(state::ProviderContainer& container,
                      std::function<void(const DatabaseRefusal&)> onRefusal) {
  data::AppDatabase* database = container.read(databaseProvider);
  if (database == nullptr) {
    return;
  }
  if (!onRefusal) {
    database->setDamageListener({});
    return;
  }
  database->setDamageListener(
      [onRefusal = std::move(onRefusal)](const data::DatabaseFileException& refusal) {
        onRefusal(refusalOf(refusal));
      });
}

}  // namespace qm::engine
