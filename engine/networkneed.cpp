#include "engine/networkneed.h"

#include <optional>
#include <string>
#include <string_view>

#include "data/appdatabase.h"
#include "data/devicesdao.h"
#include "engine/inferclient.h"
#include "engine/providers.h"
#include "model/settingsmodel.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::engine {
namespace {

// The address the row of that role was seeded with.
std::optional<std::string> seededUri(std::string_view identity) {
  for (const data::DevicesCompanion& row : data::AppDatabase::serverSeedRows()) {
    if (row.identity.present() && row.identity.value() == identity && row.uri.present()) {
      return row.uri.value();
    }
  }
  return std::nullopt;
}

bool movedFromSeed(const std::optional<data::Device>& row, std::string_view identity) {
  return row && !row->uri.empty() && row->uri != seededUri(identity);
}

}  // namespace

bool profileUsesNetwork(data::AppDatabase& database, const model::SettingsModel& settings) {
  if (settings.serverUrl != kBuiltinServerUrl) {
    return true;
  }
  const data::DevicesDao devices(database);
  return devices.getSelf().has_value() || movedFromSeed(devices.getSyncServer(), "syncServer") ||
         movedFromSeed(devices.getAccountServer(), "accountServer");
}

bool profileUsesNetwork(state::ProviderContainer& container) {
  data::AppDatabase* database = container.read(databaseProvider);
  if (database == nullptr) {
    return false;
  }
  return profileUsesNetwork(*database, container.read(services::settingsProvider));
}

}  // namespace qm::engine
