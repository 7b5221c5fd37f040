/*
 * Checks device sync from the token and address rules up to the client that a provider container
 * builds. Fakes stand at the edges: a transport answers from a script, and credentials and
 * preferences live in memory, while the database is a real one in a temporary directory. Futures
 * settle when a test calls scheduler.runPending(), so a test sets up its stores and script first,
 * starts the work, runs the scheduler and then looks at the outcome, the recorded requests and the
 * stores. The shared fixture also captures log lines and searches them after the test body for the
 * secrets that the test listed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/devicesdao.h"
#include "engine/apifailure.h"
#include "engine/providers.h"
#include "engine/serveraddress.h"
#include "engine/syncapiclient.h"
#include "engine/syncproviders.h"
#include "engine/synctokens.h"
#include "model/base64.h"
#include "model/clock.h"
#include "model/logger.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::engine::synctest {
namespace {

using model::Json;

// A JSON Web Token with this payload (header and signature are not read).
std::string jwt(const std::string& payload) {
  // The payload is copied byte by byte, so a test can also pass text that is not valid UTF-8, such
  // as a lone \xff, and have it reach the decoder unchanged.
  const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  return "eyJhbGciOiJIUzI1NiJ9." +
         model::base64Encode(bytes, model::Base64Alphabet::urlSafe, false) + ".c2lnbmF0dXJl";
}

// The exp claim of a token counts whole seconds, so the division drops the fraction of the current
// second.
std::int64_t nowSeconds() {
  return model::nowMicros() / 1'000'000;
}

// A negative number of seconds gives a token that has already expired. The subject keeps two
// tokens with the same lifetime apart: without it a "stale" and a "renewed" token made for 3600
// seconds would be the same text. It goes into the JSON unescaped, so it must not hold quotes or
// backslashes.
std::string tokenExpiringIn(std::int64_t seconds, const std::string& subject = "device") {
  return jwt(R"({"sub":")" + subject + R"(","exp":)" + std::to_string(nowSeconds() + seconds) +
             "}");
}

// An exception_ptr can only be read by throwing it again. It must not be null, and an exception
// that does not derive from std::exception passes through to the caller.
std::string errorOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Compares names exactly, including case, and returns the first match. An absent header gives
// nullopt, which the tests can tell from a header with an empty value.
std::optional<std::string> headerOf(const HttpRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) {
      return value;
    }
  }
  return std::nullopt;
}

// A transport that records every request and answers through the script: a response, or a
// failure to connect when the script gives none.
class ScriptedTransport final : public HttpTransport {
 public:
  using Script = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  explicit ScriptedTransport(model::Scheduler& scheduler) : m_scheduler(scheduler) {}

  model::Future<HttpResponse> send(const HttpRequest& request) override {
    // Recorded before the script is asked, so a request that fails to connect still counts in
    // sent.
    sent.push_back(request);
    // Calling an empty std::function would throw, so a test that sets no script gets the
    // connection failure for each request.
    const std::optional<HttpResponse> response = script ? script(request) : std::nullopt;
    if (!response) {
      return model::Future<HttpResponse>::failed(
          m_scheduler, std::make_exception_ptr(HttpTransportError(
                           HttpTransportError::Kind::connection, "Connection refused")));
    }
    return model::Future<HttpResponse>::ready(m_scheduler, *response);
  }

  std::vector<HttpRequest> sentTo(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (const HttpRequest& request : sent) {
      if (request.url.ends_with(path)) {
        out.push_back(request);
      }
    }
    return out;
  }

  // May be replaced in the middle of a test; the next request then gets its answer from the new
  // script.
  Script script;
  // Grows through the whole test unless the test clears it, so later checks compare with an
  // earlier size or clear it first.
  std::vector<HttpRequest> sent;

 private:
  // Held by reference, so the scheduler has to outlive the transport.
  model::Scheduler& m_scheduler;
};

// A credential store in memory; unavailable fails every call as a desktop without a Secret
// Service does.
class MemoryCredentials final : public CredentialStore {
 public:
  explicit MemoryCredentials(model::Scheduler& scheduler) : m_scheduler(scheduler) {}

  // A name that is not stored is a successful read of nullopt; a failed future is kept for a store
  // that cannot be reached. Callers have to treat the two differently.
  model::Future<std::optional<std::string>> read(const std::string& name) override {
    if (unavailable) {
      return failed<std::optional<std::string>>();
    }
    const auto it = secrets.find(name);
    // The stored text is wrapped in an optional by hand because nullopt and a plain string have no
    // common type for the conditional.
    return model::Future<std::optional<std::string>>::ready(
        m_scheduler, it == secrets.end() ? std::nullopt : std::optional<std::string>(it->second));
  }
  model::Future<std::monostate> write(const std::string& name, const std::string& secret) override {
    if (unavailable) {
      return failed<std::monostate>();
    }
    // Logs the name once per write that succeeds, in order. This shows which token was stored
    // first, and also that a token was not written again, which the map alone could not tell.
    written.push_back(name);
    secrets[name] = secret;
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }
  model::Future<std::monostate> remove(const std::string& name) override {
    secrets.erase(name);
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }

  bool unavailable = false;
  std::map<std::string, std::string> secrets;
  std::vector<std::string> written;

 private:
  // A template because read and write promise different result types but fail with the same error.
  template <class T>
  model::Future<T> failed() {
    return model::Future<T>::failed(
        m_scheduler, std::make_exception_ptr(CredentialStoreError(
                         CredentialStoreError::Kind::unavailable, "no Secret Service")));
  }
  model::Scheduler& m_scheduler;
};

// The same two names are used in the preferences and in the credential store, so a test can put a
// token in one place and look for it in the other.
const std::string kAccess = "accessToken4Sync";
const std::string kRefresh = "refreshToken4Sync";

// A database with the seeded server rows (both on this machine), tokens in a memory credential
// store, a scripted network and every log line captured. Every secret a test uses is listed, and
// no log line may hold one.
class SyncTest : public testing::Test {
 protected:
  // Runs after the test body while the captured lines are still alive, and looks at lines of every
  // level. A secret listed here must not be empty: an empty text is found at position 0 of any
  // line and would fail the test.
  void TearDown() override {
    for (const std::string& secret : secrets) {
      for (const std::string& line : logged) {
        EXPECT_EQ(line.find(secret), std::string::npos) << "a log line holds a secret: " << line;
      }
    }
  }

  // Each call gives a new container over the same database, network, credentials and preferences,
  // so calling it twice in one test acts like starting the app twice. The database is passed as a
  // plain pointer and stays owned by the fixture. The overridden logger discards its messages, so
  // they do not reach the captured lines.
  std::unique_ptr<state::ProviderContainer> makeContainer() {
    return std::make_unique<state::ProviderContainer>(
        scheduler,
        std::vector<state::Override>{
            databaseProvider.overrideWithValue(&db),
            httpTransportProvider.overrideWithValue(network),
            credentialStoreProvider.overrideWithValue(credentials),
            services::sharedPreferencesProvider.overrideWithValue(preferences),
            services::loggerProvider.overrideWithValue([](model::LogLevel, std::string_view) {}),
        });
  }

  // The sync client the chain builds, once everything has settled.
  std::shared_ptr<SyncApiClient> buildClient(state::ProviderContainer& container) {
    // Listening to the pipeline at the end of the chain sets the providers below it to work. The
    // subscription goes into a member so that it lasts beyond this function.
    held = container.listen(syncPipelineProvider, [](const std::shared_ptr<SyncPipeline>&) {});
    scheduler.runPending();
    const auto client = container.read(syncClientProvider);
    // Set on each call, so an error from an earlier container in the same test does not linger.
    lastError = client.hasError() ? client.errorText() : "";
    // A null result can mean an error, a chain that is still loading, or a chain that settled on
    // having no client. Tests look at lastError to tell the first from the others.
    return client.hasData() ? *client.value() : nullptr;
  }

  // Goes around the container, the registration and the token repository, so the renewal tests see
  // nothing but the client's own requests. The first address is the sync server and the second the
  // account server; their different ports show in the recorded URLs which one was asked.
  std::shared_ptr<SyncApiClient> makeClient(TokenPair tokens,
                                            std::optional<std::string> clientId = "client-7") {
    return std::make_shared<SyncApiClient>("http://127.0.0.1:25842", "http://127.0.0.1:1629",
                                           std::move(clientId), std::move(tokens), network,
                                           scheduler);
  }

  // Changes an existing row only. For an identity whose row was deleted the UPDATE matches nothing
  // and does not fail.
  void setUri(const std::string& identity, const std::string& uri) {
    db.execute("UPDATE devices SET uri = ? WHERE identity = ?", uri, identity);
  }

  // The outcome of a future once the scheduler has run.
  template <class T>
  struct Outcome {
    // While both fields are empty the future has not completed, so a test that checks one of them
    // also notices a future that never finishes.
    std::optional<T> value;
    std::optional<std::string> error;
  };
  template <class T>
  std::shared_ptr<Outcome<T>> watch(const model::Future<T>& future) {
    // Shared between the caller and both callbacks, because the callbacks may run long after this
    // function has returned.
    auto outcome = std::make_shared<Outcome<T>>();
    // The error is kept as its text, since the tests check what a message says and what it must
    // not reveal.
    future.onComplete([outcome](const T& value) { outcome->value = value; },
                      [outcome](std::exception_ptr e) { outcome->error = errorOf(e); });
    return outcome;
  }

  // Relies on logged and levels having the same length, with the level of line i at index i.
  // Errors are counted as well as warnings, so an empty result means that neither was logged.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < logged.size(); ++i) {
      if (levels[i] == model::LogLevel::warning || levels[i] == model::LogLevel::error) {
        out.push_back(logged[i]);
      }
    }
    return out;
  }

  // The order of these members matters. They are built from top to bottom and destroyed in
  // reverse, so the directory outlives the database file in it, and the scheduler outlives the
  // database, transport and credential store that were given it.
  test::TempDir dir;
  // A fixed start time keeps token lifetimes independent of the real date on the machine.
  test::ScopedManualClock clock{model::DateTime::zoned("UTC", 2026, 12, 14, 9)};
  test::ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
  std::shared_ptr<ScriptedTransport> network = std::make_shared<ScriptedTransport>(scheduler);
  std::shared_ptr<MemoryCredentials> credentials = std::make_shared<MemoryCredentials>(scheduler);
  std::shared_ptr<test::MemoryPreferences> preferences =
      std::make_shared<test::MemoryPreferences>();
  std::vector<std::string> logged;
  std::vector<model::LogLevel> levels;
  // Declared after logged and levels because it writes to both: it starts when they exist and is
  // gone before they are destroyed. Each message is copied, since the string_view need not stay
  // valid after the call.
  model::ScopedLogSink sink{[this](model::LogLevel level, std::string_view message) {
    levels.push_back(level);
    logged.emplace_back(message);
  }};
  std::vector<std::string> secrets;
  // Declared after the scheduler and the database, so it is released before either of them goes
  // away.
  model::Subscription held;
  std::string lastError;
};

// ---- Expiry ----------------------------------------------------------------------------------

TEST_F(SyncTest, AnAccessTokenCountsAsExpiredFromAMinuteBeforeItsExpiryOrWhenItCannotBeRead) {
  // Read once, so that all the cases are measured from the same second.
  const std::int64_t now = nowSeconds();
  // Puts the value into the JSON as it stands, so a case can pass a number, a quoted text or null.
  const auto withExp = [](const std::string& exp) { return jwt(R"({"exp":)" + exp + "}"); };
  struct Case {
    std::string name;
    std::optional<std::string> token;
    bool expired;
  };
  // The limit lies between 61 and 60 seconds: a token with 61 seconds left is still good, one with
  // exactly 60 is not. Whatever cannot be read counts as expired, which leads to a renewal instead
  // of a request with a doubtful token. "bcdef" has five characters, and no base64 text leaves a
  // remainder of one when divided by four. The last value is the largest unsigned 64-bit number;
  // wrapped into a signed one it would be -1 and look long expired, but it has to count as far
  // ahead.
  const std::vector<Case> cases = {
      {"exp 100 s ahead", withExp(std::to_string(now + 100)), false},
      {"exp 61 s ahead", withExp(std::to_string(now + 61)), false},
      {"exp 60 s ahead", withExp(std::to_string(now + 60)), true},
      {"exp 59 s ahead", withExp(std::to_string(now + 59)), true},
      {"exp passed", withExp(std::to_string(now - 10)), true},
      {"decimal exp", withExp(std::to_string(now + 100) + ".5"), true},
      {"exp as text", withExp("\"" + std::to_string(now + 100) + "\""), true},
      {"exp null", withExp("null"), true},
      {"no exp", jwt(R"({"sub":"x"})"), true},
      {"payload length 1 mod 4", "aaa.bcdef.sig", true},
      {"payload not base64", "aaa.b*c=.sig", true},
      {"payload not an object", jwt("[1,2]"), true},
      {"payload not UTF-8", jwt("{\"exp\":" + std::to_string(now + 100) + ",\"s\":\"\xff\"}"),
       true},
      {"two parts", "aaa.bbbb", true},
      {"four parts", withExp(std::to_string(now + 100)) + ".x", true},
      {"none", std::nullopt, true},
      {"exp beyond 64 bits", withExp("18446744073709551615"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAccessTokenExpired(c.token), c.expired) << c.name;
  }
}

// ---- Addresses and header values ---------------------------------------------------------------

TEST_F(SyncTest, SecretsGoOnlyOverHttpsOrToThisMachine) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://sync.example.com", true},
      {"HTTPS://sync.example.com:8443/base", true},
      {"http://localhost:1629", true},
      {"http://127.0.0.1:25842", true},
      {"http://127.12.0.3", true},
      {"http://[::1]:8080/", true},
      {"http://sync.example.com", false},
      {"http://192.168.1.20:1629", false},
      {"http://localhost.example.com", false},
      {"http://127.0.0.1@evil.example.com/", false},
      {"http://evil.example.com\\@127.0.0.1/", false},
      {"http://127.0.0.1.example.com", false},
      {"http://127.1", false},
      {"ftp://localhost", false},
      {"localhost:1629", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(isSecureOrLoopbackAddress(url), allowed) << url;
  }
}

TEST_F(SyncTest, OnlyAPlainHttpAddressOnThisMachineHasALoopbackEndpoint) {
  // The endpoint comes out normalised: the host in lower case, without user information, brackets
  // or a final dot, and port 80 when the address names none. Ports have to lie between 1 and
  // 65535, so 0 and 65536 give no endpoint, and neither does a colon with nothing after it. An
  // https address gives none even on localhost.
  const std::vector<std::pair<std::string, std::optional<LoopbackEndpoint>>> cases = {
      {"http://localhost:25842", LoopbackEndpoint{"localhost", 25842}},
      {"http://LocalHost:1629/api/", LoopbackEndpoint{"localhost", 1629}},
      {"http://127.0.0.1", LoopbackEndpoint{"127.0.0.1", 80}},
      {"http://user:pw@127.3.2.1:8080/x", LoopbackEndpoint{"127.3.2.1", 8080}},
      {"http://[::1]:9000", LoopbackEndpoint{"::1", 9000}},
      {"http://localhost.:8080", LoopbackEndpoint{"localhost", 8080}},
      {"https://localhost:25842", std::nullopt},
      {"http://example.com:25842", std::nullopt},
      {"http://localhost:0", std::nullopt},
      {"http://localhost:65536", std::nullopt},
      {"http://localhost:", std::nullopt},
      {"http://localhost:80:90", std::nullopt},
      {"http://localhost:8a", std::nullopt},
      {"localhost:1629", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, endpoint] : cases) {
    EXPECT_EQ(loopbackHttpEndpoint(url), endpoint) << url;
  }
}

TEST_F(SyncTest, AClientIdOrTokenThatCannotBeAHeaderIsRefusedBeforeAnyRequest) {
  // The script would answer 200 to anything, so an error can only come from the client itself and
  // not from a failed connection.
  network->script = [](const HttpRequest&) { return HttpResponse{200, "{}"}; };
  // The first three cases spoil the client id and the last two the access token, by a control
  // character or by being one byte over the limit.
  const std::vector<std::pair<std::string, TokenPair>> cases = {
      {"client\n7", {"ok-token", "refresh"}},
      {"client-\x01", {"ok-token", "refresh"}},
      {std::string(kMaxCredentialBytes + 1, 'c'), {"ok-token", "refresh"}},
      {"client-7", {"tok\r\nX-Injected: 1", "refresh"}},
      {"client-7", {std::string(kMaxCredentialBytes + 1, 'a'), "refresh"}},
  };
  for (const auto& [clientId, tokens] : cases) {
    // No variable keeps the client, so the future has to complete even though the caller has
    // already let go of it.
    const auto outcome = watch(
        makeClient(tokens, clientId)
            ->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/v1/anything"}));
    scheduler.runPending();
    ASSERT_TRUE(outcome->error.has_value()) << clientId;
    // The message may not repeat the rejected value, nor bring a line break into a log. "Injected"
    // would give away the token with the extra header line, and "aaaa" the overlong one.
    EXPECT_EQ(outcome->error->find('\n'), std::string::npos) << *outcome->error;
    EXPECT_EQ(outcome->error->find(clientId), std::string::npos) << *outcome->error;
    EXPECT_EQ(outcome->error->find("Injected"), std::string::npos) << *outcome->error;
    EXPECT_EQ(outcome->error->find("aaaa"), std::string::npos) << *outcome->error;
  }
  // Checked once after the loop, where it covers the five cases together.
  EXPECT_TRUE(network->sent.empty());
}

// ---- Token storage -----------------------------------------------------------------------------

TEST_F(SyncTest, TokensLeftInThePreferencesMoveIntoTheCredentialStore) {
  // Starts with both tokens in the preferences and an empty credential store, the state in which
  // load() has to move them.
  const std::string access = tokenExpiringIn(3600);
  secrets = {access, "legacy-refresh"};
  preferences->setString(kAccess, access);
  preferences->setString(kRefresh, "legacy-refresh");
  auto repository = std::make_shared<TokenRepository>(credentials, preferences, scheduler);
  repository->load();
  scheduler.runPending();

  // Read after the scheduler has run, because the credential store answers through futures.
  EXPECT_EQ(repository->accessToken(), access);
  EXPECT_EQ(repository->refreshToken(), "legacy-refresh");
  // Indexing the map adds an empty entry for a missing name, so a token that was not moved shows
  // as a failed comparison.
  EXPECT_EQ(credentials->secrets[kAccess], access);
  EXPECT_EQ(credentials->secrets[kRefresh], "legacy-refresh");
  EXPECT_FALSE(preferences->contains(kAccess));
  EXPECT_FALSE(preferences->contains(kRefresh));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(SyncTest, WhatTheCredentialStoreHoldsWinsOverAnOldCopyInThePreferences) {
  secrets = {"kept-access", "kept-refresh", "old-access"};
  // The access token is in both places with different values, while the refresh token is in the
  // store alone.
  credentials->secrets = {{kAccess, "kept-access"}, {kRefresh, "kept-refresh"}};
  preferences->setString(kAccess, "old-access");
  auto repository = std::make_shared<TokenRepository>(credentials, preferences, scheduler);
  repository->load();
  scheduler.runPending();

  EXPECT_EQ(repository->accessToken(), "kept-access");
  EXPECT_EQ(repository->refreshToken(), "kept-refresh");
  // The outdated copy is removed although its value was not used, so no token stays behind in the
  // preferences.
  EXPECT_FALSE(preferences->contains(kAccess));
  // The store already held the right values, so loading must not write them back.
  EXPECT_TRUE(credentials->written.empty());
}

TEST_F(SyncTest, WithoutACredentialStoreTheTokensLiveInMemoryWithAWarningAndNeverInThePreferences) {
  credentials->unavailable = true;
  // Expired by 100 seconds, so that refreshIfExpired below really asks for a renewal.
  const std::string expired = tokenExpiringIn(-100);
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {expired, renewed, "legacy-refresh", "new-refresh"};
  preferences->setString(kAccess, expired);
  preferences->setString(kRefresh, "legacy-refresh");
  network->script = [&](const HttpRequest&) {
    return HttpResponse{200, Json{{"access", renewed}, {"refresh", "new-refresh"}}.dump()};
  };
  auto repository = std::make_shared<TokenRepository>(credentials, preferences, scheduler);
  repository->load();
  scheduler.runPending();
  // The old values are still read, and left where they are: the store cannot take them.
  EXPECT_EQ(repository->refreshToken(), "legacy-refresh");
  EXPECT_FALSE(repository->keepsTokens());
  // One warning in total, although two tokens were read and neither could be moved.
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("memory"), std::string::npos) << warnings()[0];

  // Taken after loading, so the comparison below covers just what the renewal writes.
  const int writesBefore = preferences->writeCount();
  repository->refreshIfExpired("http://127.0.0.1:1629", *network);
  scheduler.runPending();
  EXPECT_EQ(repository->accessToken(), renewed);
  EXPECT_EQ(repository->refreshToken(), "new-refresh");
  EXPECT_EQ(preferences->writeCount(), writesBefore);
  // The preferences still hold the old refresh token while memory holds the new one: a renewed
  // token is not written there even when there is no other place to keep it.
  EXPECT_EQ(preferences->getString(kRefresh), "legacy-refresh");
  // The renewal could not store its tokens either, but the user is not warned a second time.
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(SyncTest, AStoredTokenThatCannotBeSentIsDropped) {
  // The tokens are judged one by one. A line break cannot go into a header, so the access token is
  // treated as absent, and the refresh token stays usable.
  credentials->secrets = {{kAccess, "line\nbreak"}, {kRefresh, "fine-refresh"}};
  secrets = {"line\nbreak", "fine-refresh"};
  auto repository = std::make_shared<TokenRepository>(credentials, preferences, scheduler);
  repository->load();
  scheduler.runPending();
  EXPECT_EQ(repository->accessToken(), std::nullopt);
  EXPECT_EQ(repository->refreshToken(), "fine-refresh");
}

// ---- Renewal -----------------------------------------------------------------------------------

TEST_F(SyncTest, AnExpiredAccessTokenIsRenewedWithTheAccountServerAndStoredAccessFirst) {
  // With 30 seconds left the token has not run out yet, but it is inside the last minute and
  // therefore already counts as expired.
  const std::string expired = tokenExpiringIn(30);
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {expired, renewed, "refresh-1", "refresh-2"};
  credentials->secrets = {{kAccess, expired}, {kRefresh, "refresh-1"}};
  network->script = [&](const HttpRequest&) {
    return HttpResponse{200, Json{{"access", renewed}, {"refresh", "refresh-2"}}.dump()};
  };
  auto repository = std::make_shared<TokenRepository>(credentials, preferences, scheduler);
  repository->load();
  scheduler.runPending();
  const auto outcome = watch(repository->refreshIfExpired("https://accounts.example/", *network));
  scheduler.runPending();

  ASSERT_TRUE(outcome->value.has_value()) << outcome->error.value_or("");
  ASSERT_EQ(network->sent.size(), 1u);
  const HttpRequest& sent = network->sent[0];
  EXPECT_EQ(sent.method, "POST");
  // The configured address ends in a slash and the path begins with one; joining them must not
  // leave a double slash.
  EXPECT_EQ(sent.url, "https://accounts.example/api/token/refresh/");
  EXPECT_EQ(headerOf(sent, "Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(sent.body), (Json{{"refresh", "refresh-1"}}));
  // The refresh token in the body is what identifies the device here, so the expired access token
  // is not sent along.
  EXPECT_EQ(headerOf(sent, "Authorization"), std::nullopt);
  EXPECT_EQ(repository->accessToken(), renewed);
  EXPECT_EQ(repository->refreshToken(), "refresh-2");
  // The list compares order as well as content: access first, then refresh, each written once.
  EXPECT_EQ(credentials->written, (std::vector<std::string>{kAccess, kRefresh}));
  EXPECT_EQ(credentials->secrets[kRefresh], "refresh-2");

  // A valid token is not renewed again.
  repository->refreshIfExpired("https://accounts.example/", *network);
  // The new token has 3600 seconds left, so the count of sent requests stays at one.
  scheduler.runPending();
  EXPECT_EQ(network->sent.size(), 1u);
}

TEST_F(SyncTest, ARenewalAnswerThatCannotBeUsedFailsWithoutRepeatingIt) {
  // The first secret is the one the test sends, which a server may repeat in its answer; the
  // second appears in answers only. Neither may turn up in an error message.
  secrets = {"refresh-1", "echoed-secret"};
  const std::string good = tokenExpiringIn(3600);
  // Each answer is unusable in its own way, and several carry a valid access token, which must not
  // be accepted without a usable refresh token. In the last one the refresh token alone is as long
  // as the limit for the whole answer, so the JSON around it pushes the body over.
  const std::vector<std::pair<std::string, HttpResponse>> cases = {
      {"refused", {400, R"({"detail":"bad token refresh-1"})"}},
      {"not json", {200, "refresh-1 echoed-secret"}},
      {"not an object", {200, R"(["echoed-secret"])"}},
      {"access not a text", {200, R"({"access":12,"refresh":"echoed-secret"})"}},
      {"refresh missing", {200, Json{{"access", good}}.dump()}},
      {"line break", {200, Json{{"access", good}, {"refresh", "echoed\r\nsecret"}}.dump()}},
      {"too large",
       {200, Json{{"access", good}, {"refresh", std::string(kMaxSyncAnswerBytes, 'x')}}.dump()}},
  };
  for (const auto& [name, answer] : cases) {
    // The answer is copied into the script, which stays installed after this turn of the loop has
    // ended.
    network->script = [answer = answer](const HttpRequest&) { return answer; };
    const auto outcome =
        watch(refreshTokens(*network, scheduler, "http://127.0.0.1:1629", "refresh-1"));
    scheduler.runPending();
    ASSERT_TRUE(outcome->error.has_value()) << name;
    for (const std::string& secret : secrets) {
      EXPECT_EQ(outcome->error->find(secret), std::string::npos) << name << ": " << *outcome->error;
    }
  }
  // Plain http to another machine is refused before anything is sent.
  const std::size_t sent = network->sent.size();
  const auto refused =
      watch(refreshTokens(*network, scheduler, "http://accounts.example", "refresh-1"));
  scheduler.runPending();
  EXPECT_TRUE(refused->error.has_value());
  EXPECT_EQ(network->sent.size(), sent);
}

// ---- Registration and the client
// -----------------------------------------------------------------

TEST_F(SyncTest, ADeviceWithoutAClientIdRegistersOnceAndKeepsTheAnsweredId) {
  const std::string access = tokenExpiringIn(3600);
  secrets = {access, "refresh-1", "client-42"};
  credentials->secrets = {{kAccess, access}, {kRefresh, "refresh-1"}};
  // Answers the registration alone. Any other request would fail to connect, and it would show in
  // the count below.
  network->script = [](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/v1/clients")) {
      // The status 201 counts as success like 200, and a cursor written as the decimal 3.0 is
      // accepted.
      return HttpResponse{201, R"({"client_id":"client-42","server_time":1765700000000,)"
                               R"("cursor":3.0})"};
    }
    return std::nullopt;
  };
  auto container = makeContainer();
  const std::shared_ptr<SyncApiClient> client = buildClient(*container);
  ASSERT_NE(client, nullptr) << lastError;

  const std::vector<HttpRequest> posts = network->sentTo("/v1/clients");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].url, "http://localhost:25842/v1/clients");
  EXPECT_EQ(Json::parse(posts[0].body), (Json{{"name", ""},
                                              {"platform", ""},
                                              {"app_version", "0.6.9"},
                                              {"device_model", ""},
                                              {"os_version", ""}}));
  EXPECT_EQ(headerOf(posts[0], "Authorization"), "Bearer " + access);
  // The device has no id before this answer arrives, so the registration goes out without that
  // header.
  EXPECT_EQ(headerOf(posts[0], "Client-Id"), std::nullopt);
  EXPECT_EQ(network->sent.size(), 1u) << "a valid token is not renewed";

  // The id is written to the device's own row, where the next start finds it instead of
  // registering again.
  EXPECT_EQ(data::DevicesDao(db).getSelf()->appId, "client-42");
  EXPECT_EQ(client->clientId(), "client-42");
  EXPECT_EQ(client->syncServerUrl(), "http://localhost:25842");
  EXPECT_EQ(client->accountServerUrl(), "http://localhost:1629");
  EXPECT_EQ(client->tokens(), (TokenPair{access, "refresh-1"}));
  EXPECT_NE(container->read(syncPipelineProvider), nullptr);

  // Every request of the client carries the id and the token.
  network->script = [](const HttpRequest&) { return HttpResponse{200, "{}"}; };
  // The request brings its own Authorization header to show that the client replaces it and does
  // not add a second one.
  client->send(HttpRequest{.method = "GET",
                           .url = "http://localhost:25842/v1/changes",
                           .headers = {{"Authorization", "Bearer forged"}}});
  scheduler.runPending();
  const HttpRequest& later = network->sent.back();
  EXPECT_EQ(headerOf(later, "Client-Id"), "client-42");
  EXPECT_EQ(headerOf(later, "Authorization"), "Bearer " + access);
  // Two headers in total, so the forged value is not hiding behind the right one, which headerOf
  // would return first.
  EXPECT_EQ(later.headers.size(), 2u);
}

TEST_F(SyncTest, WithAnOwnRowTheDeviceDoesNotRegisterAgain) {
  // The row has to be there before the container is built, because the chain decides about
  // registering while it settles.
  data::DevicesDao(db).saveSelfClientId("client-1");
  secrets = {"client-1"};
  network->script = [](const HttpRequest&) { return HttpResponse{200, "{}"}; };
  auto container = makeContainer();
  const std::shared_ptr<SyncApiClient> client = buildClient(*container);
  ASSERT_NE(client, nullptr) << lastError;
  EXPECT_TRUE(network->sentTo("/v1/clients").empty());
  EXPECT_EQ(client->clientId(), "client-1");
  // Without tokens the client holds the empty texts and sends no Authorization.
  EXPECT_EQ(client->tokens(), (TokenPair{"", ""}));
  client->send(HttpRequest{.method = "GET", .url = "http://localhost:25842/v1/x"});
  scheduler.runPending();
  ASSERT_EQ(network->sent.size(), 1u);
  EXPECT_EQ(headerOf(network->sent[0], "Authorization"), std::nullopt);
  EXPECT_EQ(headerOf(network->sent[0], "Client-Id"), "client-1");
  // A 401 then has only the empty refresh token: nothing is sent to the account server, and the
  // tokens are dropped.
  network->script = [](const HttpRequest&) { return HttpResponse{401, ""}; };
  const auto refused =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://localhost:25842/v1/y"}));
  scheduler.runPending();
  EXPECT_TRUE(refused->error.has_value());
  EXPECT_TRUE(network->sentTo("/api/token/refresh/").empty());
  EXPECT_EQ(client->tokens(), TokenPair{});
}

TEST_F(SyncTest, ARegistrationRefused401RenewsWithTheConfiguredAccountServer) {
  // Moves just the account server, so a renewal sent to the wrong address would show in its URL.
  setUri("accountServer", "https://accounts.example");
  // By its expiry this token is good for another hour, so it is not renewed beforehand; the
  // server's 401 is what sets off the renewal.
  const std::string stale = tokenExpiringIn(3600, "stale");
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {stale, renewed, "refresh-1", "refresh-2", "client-9"};
  credentials->secrets = {{kAccess, stale}, {kRefresh, "refresh-1"}};
  // Acts as a server that accepts nothing but the renewed token, so the registration can succeed
  // only after a renewal.
  network->script = [&](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/api/token/refresh/")) {
      return HttpResponse{200, Json{{"access", renewed}, {"refresh", "refresh-2"}}.dump()};
    }
    if (headerOf(request, "Authorization") == "Bearer " + renewed) {
      return HttpResponse{200, R"({"client_id":"client-9","server_time":1,"cursor":2})"};
    }
    return HttpResponse{401, R"({"detail":"token expired"})"};
  };
  auto container = makeContainer();
  ASSERT_NE(buildClient(*container), nullptr) << lastError;
  const std::vector<HttpRequest> renewals = network->sentTo("/api/token/refresh/");
  ASSERT_EQ(renewals.size(), 1u);
  EXPECT_EQ(renewals[0].url, "https://accounts.example/api/token/refresh/");
  // The first attempt is answered 401 and the second, sent with the renewed token, gets the id.
  EXPECT_EQ(network->sentTo("/v1/clients").size(), 2u);
  EXPECT_EQ(data::DevicesDao(db).getSelf()->appId, "client-9");
}

TEST_F(SyncTest, TwoConcurrent401sShareOneRenewalAndAreBothSentAgain) {
  const std::string stale = tokenExpiringIn(3600, "stale");
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {stale, renewed, "refresh-1", "refresh-2"};
  network->script = [&](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/api/token/refresh/")) {
      return HttpResponse{200, Json{{"access", renewed}, {"refresh", "refresh-2"}}.dump()};
    }
    if (headerOf(request, "Authorization") == "Bearer " + renewed) {
      // The URL in the body shows later that each caller received the answer to its own request.
      return HttpResponse{200, "ok " + request.url};
    }
    return HttpResponse{401, ""};
  };
  const auto client = makeClient({stale, "refresh-1"});
  // Both requests are started before the scheduler runs, so both go out with the stale token and
  // both are refused.
  const auto first =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/a"}));
  const auto second =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/b"}));
  scheduler.runPending();

  ASSERT_TRUE(first->value.has_value()) << first->error.value_or("");
  ASSERT_TRUE(second->value.has_value()) << second->error.value_or("");
  EXPECT_EQ(first->value->body, "ok http://127.0.0.1:25842/a");
  EXPECT_EQ(second->value->body, "ok http://127.0.0.1:25842/b");
  const std::vector<HttpRequest> renewals = network->sentTo("/api/token/refresh/");
  ASSERT_EQ(renewals.size(), 1u);
  EXPECT_EQ(renewals[0].url, "http://127.0.0.1:1629/api/token/refresh/");
  EXPECT_EQ(Json::parse(renewals[0].body), (Json{{"refresh", "refresh-1"}}));
  // Two refused requests, one renewal and two replays make five. A renewal for each 401 would make
  // six.
  EXPECT_EQ(network->sent.size(), 5u);
  for (const std::string path : {"/a", "/b"}) {
    const std::vector<HttpRequest> tries = network->sentTo(path);
    ASSERT_EQ(tries.size(), 2u) << path;
    // The second try has to take the token from the renewal, not repeat the headers of the first.
    EXPECT_EQ(headerOf(tries[1], "Authorization"), "Bearer " + renewed) << path;
  }
  EXPECT_EQ(client->tokens(), (TokenPair{renewed, "refresh-2"}));
  // The finished renewal must not stay registered, or a later 401 would wait for one that is
  // already over.
  EXPECT_FALSE(client->renewalPending());
}

TEST_F(SyncTest, AFailedRenewalDropsBothTokensAndClearsThePendingRenewal) {
  secrets = {"stale-access", "refresh-1"};
  network->script = [](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/api/token/refresh/")) {
      // The server repeats the refresh token in its answer; the check after the test makes sure
      // that it does not reach the log.
      return HttpResponse{401, R"({"detail":"refresh-1 is revoked"})"};
    }
    return HttpResponse{401, ""};
  };
  const auto client = makeClient({"stale-access", "refresh-1"});
  const auto first =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/a"}));
  const auto second =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/b"}));
  scheduler.runPending();

  for (const auto& outcome : {first, second}) {
    ASSERT_TRUE(outcome->error.has_value());
    // Both callers get an error that names the status, including the one that merely waited for
    // the other's renewal.
    EXPECT_NE(outcome->error->find("(status: 401)"), std::string::npos) << *outcome->error;
  }
  EXPECT_EQ(network->sentTo("/api/token/refresh/").size(), 1u);
  EXPECT_EQ(client->tokens(), TokenPair{});
  EXPECT_FALSE(client->renewalPending());

  // Later requests go out without Authorization, and their 401 passes straight through.
  const std::size_t before = network->sent.size();
  const auto later =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/c"}));
  scheduler.runPending();
  EXPECT_TRUE(later->error.has_value());
  // Exactly one more request: with no tokens left there is neither a renewal nor a replay.
  ASSERT_EQ(network->sent.size(), before + 1);
  EXPECT_EQ(headerOf(network->sent.back(), "Authorization"), std::nullopt);
}

TEST_F(SyncTest, AServerThatKeepsAnswering401GetsOneReplayPerRequest) {
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {"stale-access", renewed, "refresh-1", "refresh-2"};
  // Hands out a new token willingly but refuses it afterwards, which could go on without end if
  // the client renewed after each 401.
  network->script = [&](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/api/token/refresh/")) {
      return HttpResponse{200, Json{{"access", renewed}, {"refresh", "refresh-2"}}.dump()};
    }
    return HttpResponse{401, ""};
  };
  const auto client = makeClient({"stale-access", "refresh-1"});
  const auto outcome =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/a"}));
  scheduler.runPending();
  ASSERT_TRUE(outcome->error.has_value());
  // The first attempt and a single replay, with one renewal between them.
  EXPECT_EQ(network->sentTo("/a").size(), 2u);
  EXPECT_EQ(network->sentTo("/api/token/refresh/").size(), 1u);
  // The renewed token was refused as well: it is dropped.
  EXPECT_EQ(client->tokens(), TokenPair{});
}

TEST_F(SyncTest, AReplayThatFailsForAnotherReasonKeepsTheRenewedTokens) {
  const std::string renewed = tokenExpiringIn(3600, "renewed");
  secrets = {"stale-access", renewed, "refresh-1", "refresh-2"};
  network->script = [&](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.url.ends_with("/api/token/refresh/")) {
      return HttpResponse{200, Json{{"access", renewed}, {"refresh", "refresh-2"}}.dump()};
    }
    // The renewed token is answered with 503, which says that the server is busy and nothing about
    // the token.
    if (headerOf(request, "Authorization") == "Bearer " + renewed) {
      return HttpResponse{503, ""};
    }
    return HttpResponse{401, ""};
  };
  const auto client = makeClient({"stale-access", "refresh-1"});
  const auto outcome =
      watch(client->send(HttpRequest{.method = "GET", .url = "http://127.0.0.1:25842/a"}));
  scheduler.runPending();
  ASSERT_TRUE(outcome->error.has_value());
  // The caller learns the status of the replay, not that of the 401 which led to it.
  EXPECT_NE(outcome->error->find("(status: 503)"), std::string::npos) << *outcome->error;
  // Dropping the tokens here would force a new sign-in over a passing server problem.
  EXPECT_EQ(client->tokens(), (TokenPair{renewed, "refresh-2"}));
}

// ---- When there is no client --------------------------------------------------------------------

TEST_F(SyncTest, WithoutBothServerAddressesThereIsNoClientAndNothingIsSentOrSaid) {
  // Both rows are set again on each turn, so the change made for the first identity does not carry
  // over to the second.
  for (const std::string identity : {"syncServer", "accountServer"}) {
    setUri("syncServer", "http://localhost:25842");
    setUri("accountServer", "http://localhost:1629");
    setUri(identity, "");
    network->sent.clear();
    auto container = makeContainer();
    EXPECT_EQ(buildClient(*container), nullptr) << identity;
    EXPECT_EQ(lastError, "") << identity;
    EXPECT_EQ(container->read(syncPipelineProvider), nullptr) << identity;
    EXPECT_TRUE(network->sent.empty()) << identity;
  }
  // The row itself may be missing too, and this has to end the same way without an error.
  db.execute("DELETE FROM devices WHERE identity = ?", "syncServer");
  auto container = makeContainer();
  EXPECT_EQ(buildClient(*container), nullptr);
  EXPECT_TRUE(network->sent.empty());
  // The captured lines cover the three containers together, so none of these starts logged a
  // warning.
  EXPECT_TRUE(warnings().empty());
}

TEST_F(SyncTest, APlainHttpServerOnAnotherMachineMeansNoClientAndAWarning) {
  setUri("syncServer", "http://sync.example.com");
  auto container = makeContainer();
  EXPECT_EQ(buildClient(*container), nullptr);
  EXPECT_TRUE(network->sent.empty());
  // The user is told once, and the warning does not name the address it refused.
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0].find("sync.example.com"), std::string::npos) << warnings()[0];
}

TEST_F(SyncTest, ARefusedRegistrationFailsQuietlyAndTheNextStartTriesAgain) {
  // Expired five seconds ago, so each start tries a renewal before it registers. No script is set,
  // so every connection fails.
  const std::string access = tokenExpiringIn(-5);
  secrets = {access, "refresh-1"};
  credentials->secrets = {{kAccess, access}, {kRefresh, "refresh-1"}};
  // Each turn is a new start over the same database and credentials. That the second turn sends a
  // renewal again shows that a failed one leaves the stored refresh token in place.
  for (int start = 0; start < 2; ++start) {
    network->sent.clear();
    auto container = makeContainer();
    EXPECT_EQ(buildClient(*container), nullptr);
    EXPECT_NE(lastError, "");
    EXPECT_EQ(container->read(syncPipelineProvider), nullptr);
    // The renewal was tried (and its failure ignored), then the registration.
    ASSERT_EQ(network->sent.size(), 2u);
    EXPECT_TRUE(network->sent[0].url.ends_with("/api/token/refresh/"));
    EXPECT_TRUE(network->sent[1].url.ends_with("/v1/clients"));
    // With no row of its own the device counts as unregistered, and this is what makes the next
    // start try again.
    EXPECT_EQ(data::DevicesDao(db).getSelf(), std::nullopt);
  }
  // The failure is visible through the provider's error alone and is not logged as a warning.
  EXPECT_TRUE(warnings().empty());
}

TEST_F(SyncTest, ARegistrationAnswerWithoutAUsableClientIdStoresNothing) {
  // The \n in the first answer is a JSON escape that becomes a real line break once parsed, and
  // such an id could not be sent as a header. The others have a field of the wrong type, lack the
  // cursor or are not an object. A good client_id is not enough when another field is wrong.
  const std::vector<std::string> answers = {
      R"({"client_id":"line\nbreak","server_time":1,"cursor":2})",
      R"({"client_id":7,"server_time":1,"cursor":2})",
      R"({"client_id":"fine","server_time":"1","cursor":2})",
      R"({"client_id":"fine","server_time":1})",
      R"(["client_id"])",
  };
  for (const std::string& answer : answers) {
    network->script = [answer](const HttpRequest&) { return HttpResponse{200, answer}; };
    auto container = makeContainer();
    EXPECT_EQ(buildClient(*container), nullptr) << answer;
    EXPECT_NE(lastError, "") << answer;
    // The whole answer has to be checked before the id is saved; a row written too early would
    // stop the next start from registering.
    EXPECT_EQ(data::DevicesDao(db).getSelf(), std::nullopt) << answer;
  }
}

// ---- Configuration and known clients
// ----------------------------------------------------------------

TEST_F(SyncTest, TheServerConfigurationAndTheKnownClientsComeFromTheDevicesRows) {
  const model::ServerConfig config = ServerConfigRepository(db).load();
  EXPECT_EQ(config.syncServerUrl, "http://localhost:25842");
  EXPECT_EQ(config.syncServerName, "Sync Server");
  EXPECT_FALSE(config.syncServerAppId.empty());
  EXPECT_EQ(config.accountServerUrl, "http://localhost:1629");

  // A missing row must not make load() fail. The new repository reads the table after the
  // deletion.
  db.execute("DELETE FROM devices WHERE identity = ?", "accountServer");
  EXPECT_EQ(ServerConfigRepository(db).load().accountServerUrl, "");

  data::DevicesDao(db).saveSelfClientId("client-3");
  auto container = makeContainer();
  held = container->listen(allClientsProvider, [](const auto&) {});
  scheduler.runPending();
  const auto names = container->read(allClientsProvider);
  ASSERT_TRUE(names.hasData()) << names.errorText();
  // Counted after the account server's row was deleted and the device's own row was added.
  EXPECT_EQ(names.value()->size(), 3u);
  // The at() call throws for a missing id, so an absent entry fails the test instead of passing as
  // an empty name.
  EXPECT_EQ(names.value()->at("rpraepfnj4"), "Infer Server");
  EXPECT_EQ(names.value()->at("client-3"), "");
  EXPECT_EQ(names.value()->count("pvrydnurb7"), 0u);
}

TEST_F(SyncTest, TheConnectivityStreamPassesOnThePlatformsChanges) {
  // Stands in for the platform: the test keeps the controller and decides when a change is
  // reported.
  struct Source final : ConnectivitySource {
    model::Stream<std::vector<ConnectivityResult>> changes() override {
      return controller.stream();
    }
    model::StreamController<std::vector<ConnectivityResult>> controller;
  };
  auto source = std::make_shared<Source>();
  // This container needs no database or network, just the source. The cast gives the override a
  // pointer to the interface type instead of the local struct.
  state::ProviderContainer container(scheduler,
                                     {connectivitySourceProvider.overrideWithValue(
                                         std::static_pointer_cast<ConnectivitySource>(source))});
  held = container.listen(connectivityProvider, [](const auto&) {});
  scheduler.runPending();
  // Until the platform reports a first change the state is unknown, and the provider stays in
  // loading instead of guessing.
  EXPECT_TRUE(container.read(connectivityProvider).isLoading());
  source->controller.add({ConnectivityResult::wifi, ConnectivityResult::vpn});
  scheduler.runPending();
  const auto value = container.read(connectivityProvider);
  ASSERT_TRUE(value.hasData());
  // The list arrives whole and in the order it was reported, wifi before vpn.
  EXPECT_EQ(*value.value(),
            (std::vector<ConnectivityResult>{ConnectivityResult::wifi, ConnectivityResult::vpn}));
}

}  // namespace
}  // namespace qm::engine::synctest
