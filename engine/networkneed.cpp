#include "engine/networkneed.h"

#include <optional>
#include <string>

#include "data/appdatabase.h"
#include "data/devicesdao.h"
#include "engine/inferclient.h"
#include "engine/providers.h"
#include "model/settingsmodel.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::engine {
namespace {

bool hasAddress(const std::optional<data::Device>& row) {
  return row && !row->uri.empty();
}

}  // namespace

bool profileUsesNetwork(data::AppDatabase& database, const model::SettingsModel& settings,
                        const LoopbackListening& listening) {
  if (settings.serverUrl != kBuiltinServerUrl) {
    return true;
  }
  const data::DevicesDao devices(database);
  // The chain needs both servers. The ones seeded at creation count: a registration attempt at
  // every start is what lets a server started later on this machine find the device.
  const std::optional<data::Device> sync = devices.getSyncServer();
  if (!hasAddress(sync) || !hasAddress(devices.getAccountServer())) {
    return false;
  }
  if (!listening || devices.getSelf()) {
    return true;
  }
  const std::optional<LoopbackEndpoint> local = loopbackHttpEndpoint(sync->uri);
  return !local || listening(*local);
}

bool profileUsesNetwork(state::ProviderContainer& container) {
  data::AppDatabase* database = container.read(databaseProvider);
  if (database == nullptr) {
    return false;
  }
  return profileUsesNetwork(*database, container.read(services::settingsProvider),
                            container.read(loopbackListeningProvider));
}

}  // namespace qm::engine
