// The sync client through the real Qt transport against a stub account and sync server, and the
// credential store adapter on a desktop without a Secret Service.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/qt/keychaincredentialstore.h"
#include "app/qt/qthttptransport.h"
#include "app/qt/qtscheduler.h"
#include "engine/credentialstore.h"
#include "engine/syncapiclient.h"
#include "engine/synctokens.h"
#include "model/logger.h"
#include "tests/app/qt/qtapplication.h"
#include "tests/support/memorypreferences.h"

namespace qm::app::syncqt {
namespace {

using engine::HttpRequest;
using engine::HttpResponse;
using engine::SyncApiClient;
using engine::TokenPair;
using nlohmann::json;

// What one request carried, copied so that it outlives the handler. A header that was not sent is
// recorded as an empty string.
struct Seen {
  std::string path;
  std::string authorization;
  std::string clientId;
  std::string contentType;
  std::string body;
};

// The account server and the sync server in one cpp-httplib server on 127.0.0.1 (port 0), on a
// thread of its own. The sync server accepts only the renewed token.
class StubServers {
 public:
  // Handlers are registered before the server listens, and the constructor returns only once it is
  // running, so url() can be used at once.
  StubServers() {
    m_server.Post("/api/token/refresh/", [this](const httplib::Request& request,
                                                httplib::Response& response) {
      record(request);
      response.set_content(R"({"access":"renewed-access","refresh":"renewed-refresh"})",
                           "application/json");
    });
    m_server.Post("/v1/clients", [this](const httplib::Request& request,
                                        httplib::Response& response) {
      record(request);
      // This client id selects an answer of 1048576 spaces plus "{}", 1048578 bytes in all. It is
      // still valid JSON, so size is the only thing wrong with it. The check comes before the one
      // on authorization, so no valid token is needed to get here.
      if (request.get_header_value("Client-Id") == "huge") {
        response.set_content(std::string(1024 * 1024, ' ') + "{}", "application/json");
        return;
      }
      // The refusal repeats the stale token in its body, so a client that logged the body of a
      // failed answer would be caught by the fixture's TearDown.
      if (request.get_header_value("Authorization") != "Bearer renewed-access") {
        response.status = 401;
        response.set_content(R"({"detail":"stale-access is not valid"})", "application/json");
        return;
      }
      response.status = 201;
      response.set_content(R"({"client_id":"client-77","server_time":1765700000000,"cursor":0})",
                           "application/json");
    });
    // Binding happens on the constructing thread, so the port is stored before the server thread
    // starts and url() never reads it during a write.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
      std::this_thread::yield();
    }
  }
  ~StubServers() {
    // Stopping makes listen_after_bind return, which lets the join finish. Destroying a thread
    // that is still joinable would end the program.
    m_server.stop();
    m_thread.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // Returns a copy made under the lock, so a test can go through it while the server is still
  // taking requests.
  std::vector<Seen> seen() {
    const std::lock_guard lock(m_mutex);
    return m_seen;
  }

 private:
  void record(const httplib::Request& request) {
    const std::lock_guard lock(m_mutex);
    m_seen.push_back(Seen{request.path, request.get_header_value("Authorization"),
                          request.get_header_value("Client-Id"),
                          request.get_header_value("Content-Type"), request.body});
  }

  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  // Guards m_seen, which is filled on the server's threads and read on the test's thread.
  std::mutex m_mutex;
  std::vector<Seen> m_seen;
};

template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<std::string> error;
  bool done = false;
};

// Turns a future into a result that a test can poll while the event loop runs. Both callbacks
// share ownership of the outcome, so it stays valid even if a failed assertion ends the test
// before the future completes. The done flag is set last, after the value or the error is in
// place.
template <class T>
std::shared_ptr<Outcome<T>> watch(const model::Future<T>& future) {
  auto outcome = std::make_shared<Outcome<T>>();
  future.onComplete(
      [outcome](const T& value) {
        outcome->value = value;
        outcome->done = true;
      },
      [outcome](std::exception_ptr error) {
        // An exception_ptr gives access to its exception only by rethrowing it.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          outcome->error = e.what();
        }
        outcome->done = true;
      });
  return outcome;
}

// Sets an environment variable (none removes it) for the lifetime of the object.
class ScopedEnvironment {
 public:
  // Whether the variable existed is stored apart from its value, because qgetenv gives an empty
  // array both for an unset variable and for an empty one.
  ScopedEnvironment(const char* name, const char* value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (value != nullptr) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (m_had) {
      qputenv(m_name, m_old);
    } else {
      qunsetenv(m_name);
    }
  }
  // A copy would restore the old value a second time, possibly over a later change.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object, as string literals do.
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

// Gives the tests one scheduler and one transport on the real event loop, and captures everything
// logged meanwhile. After each test the captured lines are searched for tokens and client ids, so
// a new test that uses other secret values has to add them to the list in TearDown.
class SyncClientQtTest : public testing::Test {
 protected:
  SyncClientQtTest() { test::qtApplication(); }

  void TearDown() override {
    for (const std::string& line : logged) {
      for (const char* secret : {"stale-access", "renewed-access", "stale-refresh",
                                 "renewed-refresh", "client-77", "client-5"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      }
    }
  }

  // Declared before the transport, whose initializer takes it, and therefore destroyed after this
  // member's hold on the transport is released.
  QtScheduler scheduler;
  std::shared_ptr<QtHttpTransport> transport =
      std::make_shared<QtHttpTransport>(scheduler, QtHttpTransportOptions{.useProxy = false});
  std::vector<std::string> logged;
  // Runs parallel to logged: levels[i] is the level of logged[i].
  std::vector<model::LogLevel> levels;
  // Declared after the two vectors it writes to, so it is removed before they are destroyed.
  model::ScopedLogSink sink{[this](model::LogLevel level, std::string_view message) {
    levels.push_back(level);
    logged.emplace_back(message);
  }};
};

TEST_F(SyncClientQtTest, ConcurrentRegistrationsRefusedWith401RenewOnceAndAreSentAgain) {
  StubServers servers;
  const auto client = std::make_shared<SyncApiClient>(servers.url(), servers.url(), "client-5",
                                                      TokenPair{"stale-access", "stale-refresh"},
                                                      transport, scheduler);
  const engine::RegisterRequest request{.appVersion = "0.6.9"};
  // Both calls are made before the event loop runs again, so they start out with the same stale
  // token and are both refused.
  const auto first = watch(client->registerClient(request));
  const auto second = watch(client->registerClient(request));
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done && second->done; }, 10000));

  for (const auto& outcome : {first, second}) {
    ASSERT_TRUE(outcome->value.has_value()) << outcome->error.value_or("");
    EXPECT_EQ(outcome->value->clientId, "client-77");
    EXPECT_EQ(outcome->value->serverTime, 1765700000000);
  }
  const std::vector<Seen> seen = servers.seen();
  std::vector<Seen> renewals;
  std::vector<Seen> registrations;
  for (const Seen& one : seen) {
    (one.path == "/api/token/refresh/" ? renewals : registrations).push_back(one);
  }
  // Two refusals must share a single renewal. A second one would show up here as another request
  // to the refresh path.
  ASSERT_EQ(renewals.size(), 1u);
  EXPECT_EQ(json::parse(renewals[0].body), (json{{"refresh", "stale-refresh"}}));
  EXPECT_EQ(renewals[0].contentType, "application/json");
  EXPECT_EQ(renewals[0].authorization, "");
  // Two calls with two attempts each: 2 x 2 = 4 requests, of which two carry the stale token and
  // two the renewed one.
  ASSERT_EQ(registrations.size(), 4u);
  int replays = 0;
  for (const Seen& one : registrations) {
    EXPECT_EQ(one.clientId, "client-5");
    EXPECT_EQ(one.contentType, "application/json");
    // Fields the caller left unset are still sent, as empty strings.
    EXPECT_EQ(json::parse(one.body), (json{{"name", ""},
                                           {"platform", ""},
                                           {"app_version", "0.6.9"},
                                           {"device_model", ""},
                                           {"os_version", ""}}));
    replays += one.authorization == "Bearer renewed-access" ? 1 : 0;
  }
  EXPECT_EQ(replays, 2);
  EXPECT_EQ(client->tokens(), (TokenPair{"renewed-access", "renewed-refresh"}));
}

TEST_F(SyncClientQtTest, ARefusedConnectionFailsTheRegistrationQuietly) {
  // Listening on port 0 lets the system choose a free port. Closing the probe leaves a port number
  // on which nothing listens, so the connection is refused at once and no timeout is involved.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const std::string url = "http://127.0.0.1:" + std::to_string(probe.serverPort());
  probe.close();
  const auto client = std::make_shared<SyncApiClient>(
      url, url, std::nullopt, TokenPair{"stale-access", "stale-refresh"}, transport, scheduler);
  const auto outcome = watch(client->registerClient(engine::RegisterRequest{}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 10000));
  ASSERT_TRUE(outcome->error.has_value());
  EXPECT_EQ(*outcome->error, "Connection refused");
  // Quiet means that the failure reaches the caller through the future, while the log gets nothing
  // above debug level.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_TRUE(levels[i] == model::LogLevel::debug) << logged[i];
  }
}

TEST_F(SyncClientQtTest, ARegistrationAnswerBeyondItsLimitIsCutOff) {
  StubServers servers;
  // The tokens can be empty because the stub answers this client id without looking at the
  // authorization.
  const auto client = std::make_shared<SyncApiClient>(servers.url(), servers.url(), "huge",
                                                      TokenPair{}, transport, scheduler);
  const auto outcome = watch(client->registerClient(engine::RegisterRequest{}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 10000));
  ASSERT_TRUE(outcome->error.has_value());
  EXPECT_EQ(*outcome->error, "The answer is too large");
}

// Without a session bus the desktop has no Secret Service: every call fails as unavailable, and
// the tokens stay in memory. The environment is changed before anything reaches the bus, so the
// test never touches a real keyring of the machine it runs on.
TEST_F(SyncClientQtTest, WithoutASecretServiceTheCredentialStoreIsUnavailable) {
  // These four objects put the old values back when the test ends, also when an assertion leaves
  // it early, so later tests see the original environment.
  const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                              "unix:path=/nonexistent/quillmor-test-bus");
  const ScopedEnvironment display("DISPLAY", nullptr);
  const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", nullptr);
  const ScopedEnvironment session("DESKTOP_SESSION", nullptr);
  auto store =
      std::make_shared<KeychainCredentialStore>(scheduler, QStringLiteral("Quillmor test"));
  // Reads straight from the store first, to show that the failure arrives as an error of the
  // future and does not leave it pending.
  const auto read = watch(store->read("accessToken4Sync"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return read->done; }, 10000));
  ASSERT_TRUE(read->error.has_value());

  auto preferences = std::make_shared<test::MemoryPreferences>();
  // The one place that holds a token at the start, so the refresh token expected below can come
  // only from here.
  preferences->setString("refreshToken4Sync", "stale-refresh");
  engine::TokenRepository repository(store, preferences, scheduler);
  const auto loaded = watch(repository.load());
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded->done; }, 10000));
  EXPECT_FALSE(repository.keepsTokens());
  EXPECT_EQ(repository.refreshToken(), "stale-refresh");
  EXPECT_EQ(repository.accessToken(), std::nullopt);
  // Counted over the whole test: the direct read and the repository's load together may produce
  // just one warning.
  int warnings = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    warnings += levels[i] == model::LogLevel::warning ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
  // Nothing was written to the preferences in its place.
  EXPECT_EQ(preferences->values().size(), 1u);
}

}  // namespace
}  // namespace qm::app::syncqt
