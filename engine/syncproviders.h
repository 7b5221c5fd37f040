#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/devices.h"
#include "engine/connectivity.h"
#include "engine/credentialstore.h"
#include "engine/syncapiclient.h"
#include "engine/synctokens.h"
#include "model/future.h"
#include "model/serverconfig.h"
#include "model/stream.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::data {
class AppDatabase;
class DevicesDao;
}  // namespace qm::data

// The sync client of the application frame: the tokens, the device's registration with the sync
// server and the chain that keeps the client for the run. No rows are exchanged yet.
namespace qm::engine {

// The sync and account server configuration from the devices rows ("syncServer" and
// "accountServer"); a missing row or value gives the empty text.
class ServerConfigRepository {
 public:
  explicit ServerConfigRepository(data::AppDatabase& database) : m_db(database) {}
  model::ServerConfig load() const;

 private:
  data::AppDatabase& m_db;
};

// The devices rows with a role, by app id.
std::map<std::string, data::Device> devicesByAppId(const data::DevicesDao& devices);

// The operating system's credential store. Start-up gives the platform's; none (the default)
// keeps the tokens in memory for the run.
inline const state::Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider{
    "credentialStoreProvider", [](state::Ref&) { return std::shared_ptr<CredentialStore>(); }};

// The sync tokens of the device, their loading started at once.
std::shared_ptr<TokenRepository> buildTokenRepository(state::Ref& ref);
inline const state::Provider<std::shared_ptr<TokenRepository>> tokenRepositoryProvider{
    "tokenRepositoryProvider", &buildTokenRepository};

// The device's client id: the app id of the "me" row, or else the one the sync server gives at
// registration (with the configured account server for renewals), which is then stored as the
// "me" row. Fails with "Sync server URL not configured" without a sync server address, and as
// the request fails.
model::Future<std::string> ensureClientRegistered(data::AppDatabase& database,
                                                  const TokenRepository& tokens,
                                                  std::shared_ptr<HttpTransport> transport,
                                                  model::Scheduler& scheduler,
                                                  const std::string& accountServerUrl);

// The sync client, or none when a server row or address is missing, when an address is plain
// http to another machine (with a warning), or when the stored client id cannot be sent. The
// tokens are renewed first when the access token has expired (a failure is ignored), and the
// device registered when it has no client id; a failed registration fails the provider quietly.
model::Future<std::shared_ptr<SyncApiClient>> buildSyncClient(state::Ref& ref);
inline const state::FutureProvider<std::shared_ptr<SyncApiClient>> syncClientProvider{
    "syncClientProvider", &buildSyncClient};

// A pipeline while the sync client is there, else none.
std::shared_ptr<SyncPipeline> buildSyncPipeline(state::Ref& ref);
inline const state::Provider<std::shared_ptr<SyncPipeline>> syncPipelineProvider{
    "syncPipelineProvider", &buildSyncPipeline};

// The names of the known clients by app id: the devices rows with a role.
model::Future<std::map<std::string, std::string>> loadClientNames(state::Ref& ref);
inline const state::FutureProvider<std::map<std::string, std::string>> allClientsProvider{
    "allClientsProvider", &loadClientNames};

// ---- Network connectivity ----------------------------------------------------------------------

// Start-up gives the platform's source; without one the stream never emits.
inline const state::Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider{
    "connectivitySourceProvider",
    [](state::Ref&) { return std::shared_ptr<ConnectivitySource>(); }};

// Kept open by the application; its values are not used yet.
model::Stream<std::vector<ConnectivityResult>> connectivityChanges(state::Ref& ref);
inline const state::StreamProvider<std::vector<ConnectivityResult>> connectivityProvider{
    "connectivityProvider", &connectivityChanges};

}  // namespace qm::engine
