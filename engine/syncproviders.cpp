/*
 * Builds the sync client from the devices rows and the stored tokens. buildSyncClient checks both
 * server addresses, waits for the tokens to load, renews them if expired, gets the client id
 * through ensureClientRegistered and only then makes the client. A setup that cannot be used
 * yields a null client rather than an error, and buildSyncPipeline turns both a null and a failed
 * client into no pipeline. The remaining functions read the devices rows for the server
 * configuration and client names, and pass on the connectivity stream.
 */
#include "engine/syncproviders.h"

#include <exception>
#include <utility>

#include "data/appdatabase.h"
#include "data/devicesdao.h"
#include "engine/providers.h"
#include "engine/serveraddress.h"
#include "model/logger.h"
#include "model/version.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"

namespace qm::engine {
namespace {

using ClientFuture = model::Future<std::shared_ptr<SyncApiClient>>;

// An exception_ptr can only be looked into by rethrowing it; it must not be null, as rethrowing a
// null one is undefined.
std::string chainFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Completes once the future has, whatever its outcome.
model::Future<std::monostate> settled(const model::Future<std::monostate>& future,
                                      model::Scheduler& scheduler, const char* failureNote) {
  // A failure is logged and then reported as success, so that a chain built on this future goes
  // on. failureNote is kept as a bare pointer until then, so it must outlive the future, as a
  // string literal does.
  model::Promise<std::monostate> promise(scheduler);
  future.onComplete([promise](const std::monostate&) { promise.setValue({}); },
                    [promise, failureNote](std::exception_ptr error) {
                      model::logDebug(std::string(failureNote) + ": " + chainFailureText(error));
                      promise.setValue({});
                    });
  return promise.future();
}

// A row with an empty address counts as no row, so callers have one case to test instead of two.
std::optional<std::string> uriOf(const std::optional<data::Device>& row) {
  if (!row || row->uri.empty()) {
    return std::nullopt;
  }
  return row->uri;
}

}  // namespace

model::ServerConfig ServerConfigRepository::load() const {
  const data::DevicesDao devices(m_db);
  const std::optional<data::Device> sync = devices.getSyncServer();
  const std::optional<data::Device> account = devices.getAccountServer();
  model::ServerConfig config;
  if (sync) {
    config.syncServerUrl = sync->uri;
    config.syncServerAppId = sync->appId;
    config.syncServerName = sync->name;
  }
  if (account) {
    config.accountServerUrl = account->uri;
  }
  return config;
}

std::map<std::string, data::Device> devicesByAppId(const data::DevicesDao& devices) {
  std::map<std::string, data::Device> byAppId;
  for (data::Device& device : devices.getNamedDevices()) {
    // Copied out first, because moving the device takes its appId along. If two rows share an app
    // id, the later one in getNamedDevices' order wins.
    std::string appId = device.appId;
    byAppId.insert_or_assign(std::move(appId), std::move(device));
  }
  return byAppId;
}

std::shared_ptr<TokenRepository> buildTokenRepository(state::Ref& ref) {
  auto repository = std::make_shared<TokenRepository>(
      ref.watch(credentialStoreProvider), ref.watch(services::sharedPreferencesProvider),
      ref.scheduler());
  // The future is not waited for, so the repository may be handed out before its tokens are read.
  // Code that needs them waits on loaded(), as buildSyncClient does.
  repository->load();
  return repository;
}

// The tokens and the account address are copied into the client before this returns, but the
// database is kept by pointer and must live until the answer is handled.
model::Future<std::string> ensureClientRegistered(data::AppDatabase& database,
                                                  const TokenRepository& tokens,
                                                  std::shared_ptr<HttpTransport> transport,
                                                  model::Scheduler& scheduler,
                                                  const std::string& accountServerUrl) {
  const data::DevicesDao devices(database);
  // A stored id ends it here without a request, so the device registers once and not at every
  // start.
  if (const std::optional<data::Device> self = devices.getSelf()) {
    return model::Future<std::string>::ready(scheduler, self->appId);
  }
  const std::optional<std::string> syncUri = uriOf(devices.getSyncServer());
  if (!syncUri) {
    return model::Future<std::string>::failed(
        scheduler, std::make_exception_ptr(model::StateError("Sync server URL not configured")));
  }
  // Renewals during the registration go to the configured account server.
  auto client = std::make_shared<SyncApiClient>(
      *syncUri, accountServerUrl, std::nullopt,
      TokenPair{tokens.accessToken().value_or(""), tokens.refreshToken().value_or("")},
      std::move(transport), scheduler);
  // Only the app version is filled in; the other four fields are sent as empty texts.
  const RegisterRequest request{.appVersion = std::string(model::projectVersion())};
  data::AppDatabase* db = &database;
  return client->registerClient(request).then([client, db](const RegisterResponse& response) {
    // Stored before the id is passed on, so whoever receives it can rely on the "me" row being
    // written.
    data::DevicesDao(*db).saveSelfClientId(response.clientId);
    return response.clientId;
  });
}

// ref is used only before the chain starts; the callbacks work on copies and shared pointers. A
// missing database throws at once, unlike missing addresses, which give a null client.
model::Future<std::shared_ptr<SyncApiClient>> buildSyncClient(state::Ref& ref) {
  model::Scheduler& scheduler = ref.scheduler();
  data::AppDatabase* database = ref.watch(databaseProvider);
  if (database == nullptr) {
    throw model::StateError("The database is not available");
  }
  const data::DevicesDao devices(*database);
  const std::optional<std::string> syncUri = uriOf(devices.getSyncServer());
  const std::optional<std::string> accountUri = uriOf(devices.getAccountServer());
  if (!syncUri || !accountUri) {
    return ClientFuture::ready(scheduler, nullptr);
  }
  if (!isSecureOrLoopbackAddress(*syncUri) || !isSecureOrLoopbackAddress(*accountUri)) {
    model::logWarning(
        "The sync or account server's address is neither https nor on this machine; the sync "
        "client is not started, so that no token travels in plain text");
    return ClientFuture::ready(scheduler, nullptr);
  }
  std::shared_ptr<TokenRepository> tokens = ref.watch(tokenRepositoryProvider);
  std::shared_ptr<HttpTransport> transport = ref.watch(httpTransportProvider);
  const std::string sync = *syncUri;
  const std::string account = *accountUri;
  model::Scheduler* run = &scheduler;
  // settled covers only the loading and renewal of the tokens. Registration comes after it, so a
  // failed registration still fails the whole chain. The renewal goes first so that the
  // registration already carries the new access token.
  return settled(tokens->loaded().then([tokens, transport, account](const std::monostate&) {
           return tokens->refreshIfExpired(account, *transport);
         }),
                 scheduler, "The sync tokens were not renewed")
      .then([database, tokens, transport, run, account](const std::monostate&) {
        return ensureClientRegistered(*database, *tokens, transport, *run, account);
      })
      .then([tokens, transport, run, sync,
             account](const std::string& clientId) -> std::shared_ptr<SyncApiClient> {
        // An id fresh from registration was checked when the answer was parsed, but one from the
        // "me" row has not been checked until here.
        if (!isSendableCredential(clientId)) {
          model::logWarning("The stored client id cannot be sent; the sync client is not started");
          return nullptr;
        }
        // The tokens are read here and not when the chain was set up, so a renewal made on the way
        // is included.
        return std::make_shared<SyncApiClient>(
            sync, account, clientId,
            TokenPair{tokens->accessToken().value_or(""), tokens->refreshToken().value_or("")},
            transport, *run);
      });
}

std::shared_ptr<SyncPipeline> buildSyncPipeline(state::Ref& ref) {
  ref.watch(services::sharedPreferencesProvider);
  ref.watch(services::loggerProvider);
  const state::AsyncValue<std::shared_ptr<SyncApiClient>> client = ref.watch(syncClientProvider);
  // Having data is not enough: a null client is also data, meaning the client was deliberately not
  // started. While the client is still being made there is neither data nor error, so nothing is
  // logged.
  if (!client.hasData() || !*client.value()) {
    if (client.hasError()) {
      model::logDebug("The sync client could not be made: " + client.errorText());
    }
    return nullptr;
  }
  return std::make_shared<SyncPipeline>();
}

model::Future<std::map<std::string, std::string>> loadClientNames(state::Ref& ref) {
  data::AppDatabase& database = watchedDatabase(ref);
  std::map<std::string, std::string> names;
  // Read at once, so the future is already complete when returned. The app ids are unique here
  // because devicesByAppId has merged duplicates.
  for (auto& [appId, device] : devicesByAppId(data::DevicesDao(database))) {
    names.emplace(appId, device.name);
  }
  return model::Future<std::map<std::string, std::string>>::ready(ref.scheduler(),
                                                                  std::move(names));
}

model::Stream<std::vector<ConnectivityResult>> connectivityChanges(state::Ref& ref) {
  const std::shared_ptr<ConnectivitySource> source = ref.watch(connectivitySourceProvider);
  // The provider's default is a null source, so it must be tested before use.
  return source ? source->changes() : model::Stream<std::vector<ConnectivityResult>>();
}

}  // namespace qm::engine
