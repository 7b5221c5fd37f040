#include "app/qt/qthttptransport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/qt/ondemandhttptransport.h"
#include "app/qt/qtscheduler.h"
#include "engine/apifailure.h"
#include "engine/inferclient.h"
#include "model/datetime.h"
#include "model/logger.h"
#include "model/triggermodel.h"
#include "tests/app/qt/qtapplication.h"
#include "tests/support/loopbacklistener.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTransportError;
using Kind = HttpTransportError::Kind;

// What the stub read of one request.
struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (QByteArray::fromStdString(key).toLower() == QByteArray::fromStdString(name).toLower()) {
        return value;
      }
    }
    return std::nullopt;
  }
};

// A hand-written HTTP/1.1 server on 127.0.0.1 that reads whole requests and acts on each as
// scripted: answers (at once or after a delay), writes raw bytes and stays silent, says nothing
// at all, or closes the connection.
class StubServer {
 public:
  enum class Act { answer, silent, close, raw };
  struct Script {
    Act act = Act::answer;
    int status = 200;
    std::string body{};
    int delayMs = 0;
    std::string raw{};
  };

  StubServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
  }

  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
  }

  Script script;
  std::vector<ReceivedRequest> received;

 private:
  void accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      socket->setParent(&m_server);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (std::optional<ReceivedRequest> request = take(*buffer)) {
          received.push_back(std::move(*request));
          act(socket);
        }
      });
    }
  }

  // One complete request from the front of the buffer, if it has arrived.
  static std::optional<ReceivedRequest> take(QByteArray& buffer) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    ReceivedRequest request;
    const QList<QByteArray> first = lines.front().trimmed().split(' ');
    request.method = first.value(0).toStdString();
    request.target = first.value(1).toStdString();
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      const QByteArray name = lines[i].left(colon).trimmed();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      request.headers.emplace_back(name.toStdString(), value.toStdString());
      if (name.toLower() == "content-length") {
        length = value.toLongLong();
      }
    }
    if (buffer.size() < end + 4 + length) {
      return std::nullopt;
    }
    request.body = buffer.mid(end + 4, length).toStdString();
    buffer.remove(0, end + 4 + length);
    return request;
  }

  void act(QTcpSocket* socket) {
    const Script now = script;
    switch (now.act) {
      case Act::silent:
        return;
      case Act::close:
        socket->close();
        return;
      case Act::raw:
        socket->write(QByteArray::fromStdString(now.raw));
        return;
      case Act::answer:
        break;
    }
    const QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(now.delayMs, &m_server, [guard, now] {
      if (!guard) {
        return;
      }
      const std::string head = "HTTP/1.1 " + std::to_string(now.status) +
                               " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(now.body.size()) + "\r\nConnection: close\r\n\r\n";
      guard->write(QByteArray::fromStdString(head + now.body));
      guard->disconnectFromHost();
    });
  }

  QTcpServer m_server;
};

template <class T>
struct Result {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};

template <class T>
Result<T> await(const model::Future<T>& future, int limitMs = 4000) {
  auto result = std::make_shared<Result<T>>();
  future.onComplete(
      [result](const T& value) {
        result->value = value;
        result->done = true;
      },
      [result](std::exception_ptr error) {
        result->error = error;
        result->done = true;
      });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result->done; }, limitMs)) << "no completion in time";
  return *result;
}

// The transport error a failed exchange ended with; fails the test for anything else.
std::optional<HttpTransportError> transportError(const Result<HttpResponse>& result) {
  EXPECT_FALSE(result.value.has_value()) << "status " << (result.value ? result.value->status : 0);
  if (!result.error) {
    return std::nullopt;
  }
  try {
    std::rethrow_exception(result.error);
  } catch (const HttpTransportError& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a transport error: " << e.what();
  }
  return std::nullopt;
}

// A port on the loopback address where nothing listens.
quint16 closedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

HttpRequest post(std::string url, std::string body = "{}") {
  HttpRequest request;
  request.url = std::move(url);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(body);
  request.connectTimeoutMs = 2000;
  request.totalTimeoutMs = 4000;
  return request;
}

class QtHttpTransportTest : public ::testing::Test {
 protected:
  // First: the stub's server needs the application's event loop when it is made.
  QCoreApplication& application = test::qtApplication();
  QtScheduler scheduler;
  // Straight to the stub, whatever proxy the environment sets.
  QtHttpTransport transport{scheduler, QtHttpTransportOptions{.useProxy = false}};
  StubServer stub;
};

TEST_F(QtHttpTransportTest, AnAnswerCarriesItsStatusAndBody) {
  stub.script.body = R"([{"date":"2026-03-05T00:00:00+08:00"}])";
  const auto result = await(transport.send(post(stub.url("/infer/"))));
  ASSERT_TRUE(result.value.has_value());
  EXPECT_EQ(result.value->status, 200);
  EXPECT_EQ(result.value->body, stub.script.body);
}

TEST_F(QtHttpTransportTest, TheRequestArrivesAsSent) {
  // Multi-byte text and a NUL byte must pass unchanged.
  const std::string body = std::string(R"({"title":"买菜 groceries","n":1})") + '\0' + "tail";
  HttpRequest request = post(stub.url("/infer/?day=1"), body);
  request.headers.emplace_back("X-Trace", "abc 123");
  const auto result = await(transport.send(request));
  ASSERT_TRUE(result.value.has_value());
  ASSERT_EQ(stub.received.size(), 1U);
  const ReceivedRequest& got = stub.received.front();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, "/infer/?day=1");
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  EXPECT_EQ(got.header("X-Trace"), "abc 123");
  EXPECT_EQ(got.header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(got.body, body);
}

TEST_F(QtHttpTransportTest, OtherMethodsAreSentAsGiven) {
  for (const std::string method : {"GET", "PUT", "DELETE", "PATCH"}) {
    HttpRequest request = post(stub.url("/x"), method == "GET" ? "" : "{}");
    request.method = method;
    const auto result = await(transport.send(request));
    ASSERT_TRUE(result.value.has_value()) << method;
    ASSERT_FALSE(stub.received.empty());
    EXPECT_EQ(stub.received.back().method, method);
  }
}

// Qt reports these statuses as reply errors; they are answers all the same, and a redirect is
// not followed.
TEST_F(QtHttpTransportTest, EveryStatusIsAnAnswerWithItsBody) {
  for (const int status : {201, 204, 302, 400, 401, 403, 404, 407, 409, 422, 500, 502, 503}) {
    stub.script.status = status;
    stub.script.body =
        status == 204 ? "" : R"({"detail":"status )" + std::to_string(status) + "\"}";
    const auto result = await(transport.send(post(stub.url())));
    ASSERT_TRUE(result.value.has_value()) << status;
    EXPECT_EQ(result.value->status, status);
    EXPECT_EQ(result.value->body, stub.script.body) << status;
  }
  EXPECT_EQ(stub.received.size(), 13U);
}

TEST_F(QtHttpTransportTest, ARefusedConnectionIsAConnectionFailure) {
  const std::string url =
      "http://user:hunter2@127.0.0.1:" + std::to_string(closedPort()) + "/infer/?token=sekrit";
  std::vector<std::string> logged;
  model::ScopedLogSink sink(
      [&](model::LogLevel, std::string_view message) { logged.emplace_back(message); });
  const auto error = transportError(await(transport.send(post(url))));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::connection);
  EXPECT_STREQ(error->what(), "Connection refused");
  EXPECT_EQ(error->chinese(), "连接被拒绝") << "the pages show it in Chinese too";
  for (const std::string& message : logged) {
    EXPECT_EQ(message.find("sekrit"), std::string::npos) << message;
    EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
  }
}

TEST_F(QtHttpTransportTest, AServerThatClosesWithoutAnsweringIsAConnectionFailure) {
  stub.script.act = StubServer::Act::close;
  const auto error = transportError(await(transport.send(post(stub.url()))));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::connection);
  EXPECT_FALSE(stub.received.empty());
}

TEST_F(QtHttpTransportTest, AServerThatNeverAnswersTimesOutAtTheTotalLimit) {
  stub.script.act = StubServer::Act::silent;
  HttpRequest request = post(stub.url());
  request.totalTimeoutMs = 300;
  QElapsedTimer clock;
  clock.start();
  const auto error = transportError(await(transport.send(request)));
  const qint64 elapsed = clock.elapsed();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::timeout);
  EXPECT_STREQ(error->what(), "The server did not answer in time");
  EXPECT_GE(elapsed, 280);
  EXPECT_LT(elapsed, 2000);
}

TEST_F(QtHttpTransportTest, TheTotalLimitAlsoCutsAnAnswerThatStopsHalfway) {
  stub.script.act = StubServer::Act::raw;
  stub.script.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"date\":";
  HttpRequest request = post(stub.url());
  request.totalTimeoutMs = 300;
  const auto error = transportError(await(transport.send(request)));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::timeout);
}

// Once the request is out, only the total limit counts: a server may think for longer than it
// takes to connect.
TEST_F(QtHttpTransportTest, TheConnectLimitDoesNotCutASlowAnswer) {
  stub.script.delayMs = 400;
  stub.script.body = "[]";
  HttpRequest request = post(stub.url());
  request.connectTimeoutMs = 100;
  request.totalTimeoutMs = 3000;
  const auto result = await(transport.send(request));
  ASSERT_TRUE(result.value.has_value());
  EXPECT_EQ(result.value->body, "[]");
}

// A listening socket whose accept queue is full drops new connection attempts, so the
// connection never opens.
class FullListener {
 public:
  FullListener() {
    m_listener = test::listenOnLoopback(0, m_port);
    if (m_listener < 0) {
      return;
    }
    const sockaddr_in address = test::loopbackAddress(m_port);
    // A backlog of zero still takes one connection; these fill it.
    for (int& filler : m_fillers) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    QTest::qWait(50);
  }
  ~FullListener() {
    for (const int filler : m_fillers) {
      ::close(filler);
    }
    ::close(m_listener);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

 private:
  int m_listener = -1;
  std::array<int, 3> m_fillers{-1, -1, -1};
  std::uint16_t m_port = 0;
};

TEST_F(QtHttpTransportTest, AConnectionThatDoesNotOpenTimesOutAtTheConnectLimit) {
  const FullListener listener;
  HttpRequest request = post(listener.url());
  request.connectTimeoutMs = 200;
  request.totalTimeoutMs = 4000;
  QElapsedTimer clock;
  clock.start();
  const auto error = transportError(await(transport.send(request)));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::timeout);
  EXPECT_STREQ(error->what(), "The connection did not open in time");
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(QtHttpTransport, AnAnswerBeyondTheSizeLimitFails) {
  test::qtApplication();
  struct Case {
    const char* name;
    StubServer::Script script;
  };
  const std::vector<Case> cases = {
      {"a body longer than the limit", {.body = std::string(4096, 'x')}},
      // Refused on its headers, without waiting for bytes that never come.
      {"a declared length beyond the limit",
       {.act = StubServer::Act::raw,
        .raw = "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n[["}},
      {"a body without a length that runs past the limit",
       {.act = StubServer::Act::raw,
        .raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4096, 'y')}},
  };
  QtScheduler scheduler;
  QtHttpTransport transport(scheduler,
                            QtHttpTransportOptions{.useProxy = false, .maxAnswerBytes = 1024});
  for (const Case& c : cases) {
    StubServer stub;
    stub.script = c.script;
    QElapsedTimer clock;
    clock.start();
    const auto error = transportError(await(transport.send(post(stub.url()))));
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->kind(), Kind::other) << c.name;
    EXPECT_STREQ(error->what(), "The answer is too large") << c.name;
    EXPECT_LT(clock.elapsed(), 2000) << c.name;
  }
  // At the limit exactly is still an answer.
  StubServer stub;
  stub.script.body = std::string(1024, 'z');
  const auto result = await(transport.send(post(stub.url())));
  ASSERT_TRUE(result.value.has_value());
  EXPECT_EQ(result.value->body.size(), 1024U);
}

TEST_F(QtHttpTransportTest, ARequestsOwnLimitCutsBelowTheTransports) {
  QtScheduler ownScheduler;
  QtHttpTransport limitedTransport(
      ownScheduler, QtHttpTransportOptions{.useProxy = false, .maxAnswerBytes = 4096});
  StubServer server;
  server.script.body = std::string(2048, 'x');
  HttpRequest limited = post(server.url());
  limited.maxAnswerBytes = 1024;
  const auto error = transportError(await(limitedTransport.send(limited)));
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->what(), "The answer is too large");
  EXPECT_EQ(error->chinese(), "回应过大");

  // A request's limit above the transport's does not lift it.
  server.script.body = std::string(8192, 'y');
  limited.maxAnswerBytes = 1U << 20U;
  const auto above = transportError(await(limitedTransport.send(limited)));
  ASSERT_TRUE(above.has_value());
  EXPECT_STREQ(above->what(), "The answer is too large");

  server.script.body = std::string(1024, 'z');
  limited.maxAnswerBytes = 1024;
  const auto result = await(limitedTransport.send(limited));
  ASSERT_TRUE(result.value.has_value());
  EXPECT_EQ(result.value->body.size(), 1024U);
}

TEST_F(QtHttpTransportTest, RequestsThisTransportDoesNotSendFailAsOther) {
  struct Case {
    const char* name;
    HttpRequest request;
  };
  std::vector<Case> cases;
  for (const char* url :
       {"ftp://127.0.0.1/x?token=sekrit", "file:///etc/passwd", "builtin:", "", "http://",
        "127.0.0.1:8080/infer/", "not an address", "http://exa mple.com/"}) {
    cases.push_back({url, post(url)});
  }
  HttpRequest badMethod = post(stub.url());
  badMethod.method = "PO ST";
  cases.push_back({"a method with a space", badMethod});
  HttpRequest noMethod = post(stub.url());
  noMethod.method = "";
  cases.push_back({"no method", noMethod});
  HttpRequest splitHeader = post(stub.url());
  splitHeader.headers.emplace_back("X-Note", "a\r\nX-Injected: 1");
  cases.push_back({"a header value with a line break", splitHeader});
  HttpRequest badName = post(stub.url());
  badName.headers.emplace_back("X Note", "a");
  cases.push_back({"a header name with a space", badName});

  for (const Case& c : cases) {
    bool ranInsideSend = false;
    const auto future = transport.send(c.request);
    future.onComplete([&](const HttpResponse&) { ranInsideSend = true; },
                      [&](std::exception_ptr) { ranInsideSend = true; });
    EXPECT_FALSE(ranInsideSend) << c.name << ": completion comes through the scheduler";
    const auto error = transportError(await(future));
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->kind(), Kind::other) << c.name;
    EXPECT_EQ(std::string(error->what()).find("sekrit"), std::string::npos) << c.name;
  }
  EXPECT_TRUE(stub.received.empty());
}

TEST_F(QtHttpTransportTest, ConcurrentRequestsCompleteIndependently) {
  StubServer slow;
  slow.script.act = StubServer::Act::silent;
  HttpRequest hanging = post(slow.url());
  hanging.totalTimeoutMs = 600;
  const auto first = transport.send(hanging);
  stub.script.body = "[1]";
  const auto second = await(transport.send(post(stub.url())));
  ASSERT_TRUE(second.value.has_value());
  EXPECT_EQ(second.value->body, "[1]");
  EXPECT_FALSE(first.isReady());
  const auto error = transportError(await(first));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::timeout);
}

TEST(QtHttpTransport, RequestsStillOpenFailWhenTheTransportGoes) {
  test::qtApplication();
  QtScheduler scheduler;
  StubServer stub;
  stub.script.act = StubServer::Act::silent;
  model::Future<HttpResponse> future;
  {
    QtHttpTransport transport(scheduler, QtHttpTransportOptions{.useProxy = false});
    future = transport.send(post(stub.url()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stub.received.empty(); }, 2000));
  }
  const auto error = transportError(await(future));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::other);
}

// The whole path of an inference call over the network.
class InferOverHttpTest : public QtHttpTransportTest {
 protected:
  static infer::InferPlan everyDay() {
    infer::InferPlan plan;
    plan.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
    return plan;
  }

  Result<std::vector<model::NewScheduleAndState>> infer(const std::string& serverUrl) {
    engine::InferClient client(serverUrl, std::string("Asia/Shanghai"), std::nullopt, transport,
                               scheduler);
    return await(
        client.infer({everyDay(), infer::InferPlan{}}, 1, model::DateTime::utc(2026, 3, 5)));
  }

  static std::optional<engine::ApiFailure> apiFailure(const std::exception_ptr& error) {
    if (!error) {
      ADD_FAILURE() << "no error";
      return std::nullopt;
    }
    try {
      std::rethrow_exception(error);
    } catch (const engine::ApiFailure& failure) {
      return failure;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not an ApiFailure: " << e.what();
    }
    return std::nullopt;
  }
};

TEST_F(InferOverHttpTest, AnAnswerIsReadAndMerged) {
  stub.script.body =
      R"([{"date":"2026-03-05T08:00:00+08:00","plan_states":[{"status":1,"need_del":null,)"
      R"("diff":null,"code":0,"content":""}],"tables":{"sunset":"18:08"}}])";
  const auto result = infer(stub.url(""));
  ASSERT_TRUE(result.value.has_value());
  ASSERT_EQ(result.value->size(), 1U);
  EXPECT_EQ(result.value->front().planStates.size(), 2U);
  ASSERT_EQ(stub.received.size(), 1U);
  const ReceivedRequest& got = stub.received.front();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, "/infer/");
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  const model::Json sent = model::Json::parse(got.body);
  EXPECT_EQ(sent.at("version"), "jsonv1");
  EXPECT_EQ(sent.at("plans").size(), 1U);
}

TEST_F(InferOverHttpTest, AnErrorAnswerBecomesAnApiFailureWithItsDetail) {
  stub.script.status = 400;
  stub.script.body = R"({"detail":"last_for_days must be at least 1"})";
  const auto failure = apiFailure(infer(stub.url("")).error);
  ASSERT_TRUE(failure.has_value());
  EXPECT_STREQ(failure->what(), "ApiFailure: last_for_days must be at least 1 (status: 400)");
  EXPECT_EQ(failure->status(), 400);
  EXPECT_EQ(failure->kind(), engine::ApiFailure::Kind::httpStatus);
}

TEST_F(InferOverHttpTest, ARefusedConnectionBecomesAnApiFailureWithoutStatus) {
  const auto failure = apiFailure(infer("http://127.0.0.1:" + std::to_string(closedPort())).error);
  ASSERT_TRUE(failure.has_value());
  EXPECT_STREQ(failure->what(), "ApiFailure: Connection refused (status: null)");
  EXPECT_EQ(failure->status(), std::nullopt);
  EXPECT_EQ(failure->kind(), engine::ApiFailure::Kind::connection);
}

// The program's transport: the same exchange through the network module, loaded on demand.
TEST_F(QtHttpTransportTest, TheModuleIsLoadedOnTheFirstRequestAndAnswersAsTheTransportDoes) {
  OnDemandHttpTransport onDemand(scheduler, QUILLMOR_NETWORK_MODULE,
                                 QtHttpTransportOptions{.useProxy = false});
  EXPECT_FALSE(onDemand.isLoaded());
  stub.script.body = R"({"ok":true})";
  const auto answered = await(onDemand.send(post(stub.url("/infer/"))));
  EXPECT_TRUE(onDemand.isLoaded());
  ASSERT_TRUE(answered.value.has_value());
  EXPECT_EQ(answered.value->status, 200);
  EXPECT_EQ(answered.value->body, R"({"ok":true})");
  // A failure raised inside the module is still a transport error with its kind out here.
  const auto refused = transportError(
      await(onDemand.send(post("http://127.0.0.1:" + std::to_string(closedPort()) + "/"))));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->kind(), Kind::connection);
}

TEST_F(QtHttpTransportTest, AMissingModuleFailsEveryRequestAsOtherAndIsLoggedOnce) {
  std::vector<std::string> logged;
  model::ScopedLogSink sink(
      [&](model::LogLevel, std::string_view message) { logged.emplace_back(message); });
  OnDemandHttpTransport onDemand(scheduler, "/nonexistent/quillmor_network.so");
  for (int i = 0; i < 2; ++i) {
    const auto error = transportError(await(onDemand.send(post(stub.url("/infer/")))));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::other);
    EXPECT_EQ(std::string(error->what()).rfind("The network support could not be loaded: ", 0), 0U)
        << error->what();
  }
  EXPECT_EQ(logged.size(), 1U);
  EXPECT_FALSE(onDemand.isLoaded());
  EXPECT_TRUE(stub.received.empty());
}

TEST(NetworkModuleFile, IsBesideTheProgramInTheBuildElseInTheInstalledLibraryFolder) {
  test::TempDir folder;
  const std::filesystem::path bin = folder.path() / "bin";
  std::filesystem::create_directories(bin);
  // Installed: the program's own folder under the library folder next to bin.
  const std::filesystem::path installed = networkModuleFor(bin);
  EXPECT_EQ(installed.filename(), "quillmor_network.so");
  EXPECT_EQ(installed.parent_path().filename(), "quillmor");
  const std::filesystem::path within = installed.lexically_relative(folder.path());
  ASSERT_FALSE(within.empty()) << installed;
  EXPECT_TRUE(within.begin()->string().starts_with("lib")) << installed;
  // Built: beside the program.
  std::ofstream(bin / "quillmor_network.so") << "";
  EXPECT_EQ(networkModuleFor(bin), bin / "quillmor_network.so");
}

}  // namespace
}  // namespace qm::app
