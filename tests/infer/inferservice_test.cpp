// The three ways of asking the service (in-process, standard input, HTTP on loopback) give the
// same answer; bad requests get 400 and the reason; the day tables.
#include "infer/inferservice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "infer/tool/inferhttpserver.h"
#include "tests/infer/inferrequests.h"
#include "tests/support/deepjson.h"

extern char** environ;

namespace qm::infer {
namespace {

using namespace requests;

#ifdef QUILLMOR_INFER_EXE
constexpr const char* kProgram = QUILLMOR_INFER_EXE;
#else
constexpr const char* kProgram = "quillmor-infer";
#endif

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string tempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/quillmor-infer-test-" +
         std::to_string(getpid()) + "-" + name;
}

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with the input on standard input.
ProgramRun runProgram(const std::string& input) {
  const std::string in = tempPath("in"), out = tempPath("out"), err = tempPath("err");
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(kProgram), nullptr};
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, kProgram, &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = readFile(out);
  run.err = readFile(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

struct HttpAnswer {
  int status = 0;
  std::string body;
};

// A plain HTTP/1.1 exchange over a loopback socket: no proxy is ever involved.
HttpAnswer exchange(int port, const std::string& head, const std::string& body) {
  HttpAnswer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return answer;
  }
  const std::string message = head + body;
  std::size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      break;
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buffer[65536];
  ssize_t n;
  // Stop once the whole answer is in: a server may keep the connection open after an early
  // answer (a body over the cap that was never sent).
  const auto complete = [&reply] {
    const std::size_t split = reply.find("\r\n\r\n");
    if (split == std::string::npos) {
      return false;
    }
    std::string top = reply.substr(0, split);
    for (char& ch : top) {
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const std::size_t length = top.find("content-length:");
    return length != std::string::npos &&
           reply.size() - split - 4 >=
               static_cast<std::size_t>(std::atol(top.c_str() + length + 15));
  };
  while (!complete() && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (reply.rfind("HTTP/1.1 ", 0) == 0) {
    answer.status = std::atoi(reply.c_str() + 9);
  }
  const std::size_t split = reply.find("\r\n\r\n");
  if (split != std::string::npos) {
    answer.body = reply.substr(split + 4);
  }
  return answer;
}

HttpAnswer request(int port, const std::string& method, const std::string& path,
                   const std::string& body) {
  return exchange(port,
                  method + " " + path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n",
                  body);
}

// quillmor-infer --serve --port 0, for the test suite's lifetime.
class Server {
 public:
  Server() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("--serve"),
                    const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
    if (posix_spawn(&m_pid, kProgram, &actions, nullptr, argv, environ) != 0) {
      m_pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string line;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
      line.push_back(c);
    }
    close(pipeFds[0]);
    m_port = std::atoi(line.c_str());
  }
  ~Server() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  int port() const { return m_port; }

 private:
  pid_t m_pid = 0;
  int m_port = 0;
};

Json mixedRequest() {
  const Json plans = Json::array({
      plan(Json::array({dateRule({"Mon", "农历2-1", "春分"})}), {{"tag", {"a"}}, {"max_count", 2}}),
      plan(Json::array({periodRule("2week", "2026-03-02", "Wed")}), {{"delay_if", {"a"}}}),
      plan(Json::array({dependRule("a", "1d")}), {{"sleep", 1}}),
      plan(Json::array({onceRule({"3-20"})}), {{"del_if", {"3-21"}}}),
      plan(Json::array({periodRule("0day")})),
  });
  return requests::request(plans, "2026-03-14T00:00:00+08:00", 10, "Asia/Shanghai",
                           Json::array({31.23, 121.47}));
}

TEST(ThreeWaysOfAsking, GiveTheSameAnswerForTheSameRequest) {
  const std::string body = mixedRequest().dump();
  const InferResponse inProcess = handleInferRequest(body);
  ASSERT_EQ(inProcess.status, 200) << inProcess.body;
  // The typed entry point agrees with the text one.
  EXPECT_EQ(inferAnswerToJson(answer(mixedRequest())).dump(), inProcess.body);

  const ProgramRun piped = runProgram(body);
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, inProcess.body + "\n");
  EXPECT_EQ(piped.err, "");

  Server server;
  ASSERT_GT(server.port(), 0);
  const HttpAnswer viaHttp = request(server.port(), "POST", "/infer/", body);
  EXPECT_EQ(viaHttp.status, 200);
  EXPECT_EQ(viaHttp.body, inProcess.body);
}

TEST(ThreeWaysOfAsking, BadRequestsGet400AndTheReasonEveryWay) {
  Server server;
  ASSERT_GT(server.port(), 0);
  Json unknownZone = mixedRequest();
  unknownZone["timezone"] = "Mars/Olympus";
  Json tooLong = mixedRequest();
  tooLong["range"]["last_for_days"] = 20001;
  Json tooManyPlanDays = mixedRequest();
  tooManyPlanDays["range"]["last_for_days"] = 1000;
  for (int i = 0; i < 500; ++i) {
    tooManyPlanDays["plans"].push_back(plan(Json::array({dateRule({"day"})})));
  }
  const std::string tooDeep = "The request nests arrays and objects more than 64 levels deep";
  const struct {
    std::string body;
    std::string detail;
  } cases[] = {
      {"{\"plans\": [", "The request is not valid JSON: "},
      {"", "The request is not valid JSON: "},
      {unknownZone.dump(), "Unknown time zone: Mars/Olympus"},
      {tooLong.dump(), "\"range.last_for_days\" must be between 1 and 20000, not 20001"},
      {tooManyPlanDays.dump(),
       "Too many plan days: 505 plans x 1000 days is 505000 (at most 500000)"},
      // Nesting that overflowed the stack of the whole server, and deeper.
      {test::objectWithNestedArrays(65581), tooDeep},
      {test::nestedArrays(300000), tooDeep},
      // Numbers beyond a double.
      {R"({"plans":[],"refer":{"x":1e400}})",
       "The request is not valid JSON: number overflow parsing '1e400'"},
      {"[-8E714]", "The request is not valid JSON: number overflow parsing '-8E714'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    const InferResponse inProcess = handleInferRequest(c.body);
    EXPECT_EQ(inProcess.status, 400);
    const std::string detail = Json::parse(inProcess.body).at("detail").get<std::string>();
    EXPECT_EQ(detail.substr(0, c.detail.size()), c.detail);

    const ProgramRun piped = runProgram(c.body);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err, detail + "\n");

    const HttpAnswer viaHttp = request(server.port(), "POST", "/infer/", c.body);
    EXPECT_EQ(viaHttp.status, 400);
    EXPECT_EQ(viaHttp.body, inProcess.body);
  }
}

TEST(ThreeWaysOfAsking, TheServerAnswersOnlyPostInferAndCapsTheBody) {
  Server server;
  ASSERT_GT(server.port(), 0);
  const std::string body = mixedRequest().dump();
  for (const auto& [method, path] :
       {std::pair{"POST", "/other"}, std::pair{"GET", "/infer/"}, std::pair{"POST", "/infer"}}) {
    const HttpAnswer answer = request(server.port(), method, path, body);
    EXPECT_EQ(answer.status, 404) << method << " " << path;
    EXPECT_TRUE(Json::parse(answer.body).contains("detail")) << answer.body;
  }
  // A body over 8 MiB is refused, not evaluated.
  const HttpAnswer large = request(server.port(), "POST", "/infer/", std::string(9'000'000, ' '));
  EXPECT_EQ(large.status, 413);
  EXPECT_EQ(Json::parse(large.body).at("detail"), "The request body is too large");
}

// A connection to the port that sends nothing, or -1.
int idleConnection(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connections that send nothing (or that a client keeps open after its answer) hold no thread
// a request needs: more of them than the server ever had threads for them, and a request is
// still answered at once. They used to hold every thread for the 5 s the server waits for a
// request.
TEST(TheServer, AnswersARequestAtOnceWhileConnectionsThatSendNothingAreHeld) {
  Server server;
  ASSERT_GT(server.port(), 0);
  const unsigned count = std::max(16u, std::thread::hardware_concurrency() + 8);
  std::vector<int> idle;
  for (unsigned i = 0; i < count; ++i) {
    idle.push_back(idleConnection(server.port()));
    ASSERT_GE(idle.back(), 0);
  }
  // Time for the server to take them in, as it had taken the user's.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string body = mixedRequest().dump();
  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer = request(server.port(), "POST", "/infer/", body);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, handleInferRequest(body).body);
  // Generous for a loaded machine, and far below the 5 s it took.
  EXPECT_LT(took, std::chrono::milliseconds(2500))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  for (const int fd : idle) {
    close(fd);
  }
}

// Connections that come while the server is busy (before it accepts them) wait in the system's
// queue for it. A backlog of 5 let the system drop every one beyond the sixth, and those waited
// a second or more for their handshake to be sent again, or failed: a burst of 200 requests got
// 125 answers.
TEST(TheServer, KeepsABurstOfConnectionsWaitingUntilItAcceptsThem) {
  InferHttpServer server;
  const int port = server.bind(0);
  ASSERT_GT(port, 0);
  // Not accepting yet: only the system's queue takes the burst.
  constexpr int kBurst = 64;
  std::vector<pollfd> burst;
  for (int i = 0; i < kBurst; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    burst.push_back({fd, POLLOUT, 0});
  }
  // A handshake the system answers is done at once on loopback; a dropped one is sent again
  // only after a second.
  int connected = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (connected < kBurst && std::chrono::steady_clock::now() < until) {
    poll(burst.data(), burst.size(), 50);
    connected = 0;
    for (const pollfd& entry : burst) {
      int error = -1;
      socklen_t size = sizeof error;
      getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size);
      connected += (entry.revents & POLLOUT) != 0 && error == 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(connected, kBurst);
  for (const pollfd& entry : burst) {
    close(entry.fd);
  }
  std::thread serving([&server] { server.listen(); });
  // Once this is answered the server runs, and stop() ends it.
  EXPECT_EQ(request(port, "POST", "/infer/", mixedRequest().dump()).status, 200);
  server.stop();
  serving.join();
}

TEST(DayTablesOfTheAnswer, NameTheDayAndItsSunTimes) {
  // 20 March 2026 is 春分 and a Friday; 19 March is lunar 2-1.
  const auto days = answer(requests::request(Json::array(), "2026-03-19T00:00:00+08:00", 2,
                                             "Asia/Shanghai", Json::array({31.23, 121.47})));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "2026-03-19T00:00:00+08:00");
  EXPECT_TRUE(days[0].planStates.empty());
  const Json& first = days[0].tables->json();
  const Json& second = days[1].tables->json();
  EXPECT_EQ(first["date"], "2026-03-19");
  EXPECT_EQ(first["weekday"], "Thur");
  EXPECT_EQ(first["lunar"], "农历二月初一");
  EXPECT_FALSE(first.contains("solar_term"));
  EXPECT_EQ(second["solar_term"], "春分");
  EXPECT_EQ(second["yesterday_sunrise"], first["sunrise"]);
  EXPECT_EQ(first["tomorrow_sunset"], second["sunset"]);
  // Shanghai near the equinox: sunrise about 06:00, sunset about 18:05, twilight ~25 minutes.
  EXPECT_EQ(first["sunrise"].get<std::string>().substr(0, 4), "06:0");
  EXPECT_EQ(first["sunset"].get<std::string>().substr(0, 4), "18:0");
  EXPECT_LT(first["dawn"].get<std::string>(), first["sunrise"].get<std::string>());
  EXPECT_GT(first["dusk"].get<std::string>(), first["sunset"].get<std::string>());
}

TEST(DayTablesOfTheAnswer, WithoutALocationTheSunTimesAreFixed) {
  const auto days = answer(requests::request(Json::array(), "2026-03-19T00:00:00+08:00", 1));
  const Json& tables = days[0].tables->json();
  for (const char* prefix : {"", "tomorrow_", "yesterday_"}) {
    EXPECT_EQ(tables[std::string(prefix) + "dawn"], "06:44");
    EXPECT_EQ(tables[std::string(prefix) + "sunrise"], "07:10");
    EXPECT_EQ(tables[std::string(prefix) + "sunset"], "18:08");
    EXPECT_EQ(tables[std::string(prefix) + "dusk"], "18:35");
  }
}

TEST(DayTablesOfTheAnswer, PolarNightLeavesOutTheEventsThatDoNotHappen) {
  // Tromsø at the winter solstice: twilight but no sunrise.
  const auto days = answer(requests::request(Json::array(), "2026-12-21T00:00:00+01:00", 1,
                                             "Europe/Oslo", Json::array({69.65, 18.96})));
  const Json& tables = days[0].tables->json();
  EXPECT_FALSE(tables.contains("sunrise"));
  EXPECT_FALSE(tables.contains("sunset"));
  EXPECT_TRUE(tables.contains("dawn"));
  EXPECT_TRUE(tables.contains("dusk"));
}

TEST(DayTablesOfTheAnswer, DaysBeyondTheSunModelsYearsHaveNoSunTimes) {
  // The sun model covers the years 1 to 9999; a range at or beyond its edges is still answered.
  struct Case {
    const char* start;
    std::vector<std::string> withSun;
    std::vector<std::string> without;
  };
  const Case cases[] = {
      {"0001-01-01T00:00:00Z", {"", "tomorrow_"}, {"yesterday_"}},
      {"9999-12-31T00:00:00Z", {"", "yesterday_"}, {"tomorrow_"}},
      {"10113-01-01T00:00:00Z", {}, {"", "tomorrow_", "yesterday_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const InferResponse response =
        handleInferRequest(requests::request(Json::array({plan(Json::array({dateRule({"day"})}))}),
                                             c.start, 1, "UTC", Json::array({31.23, 121.47}))
                               .dump());
    ASSERT_EQ(response.status, 200) << response.body;
    const Json tables = Json::parse(response.body)[0]["tables"];
    for (const std::string& prefix : c.withSun) {
      EXPECT_TRUE(tables.contains(prefix + "sunrise")) << prefix;
    }
    for (const std::string& prefix : c.without) {
      for (const char* event : {"dawn", "sunrise", "sunset", "dusk"}) {
        EXPECT_FALSE(tables.contains(prefix + event)) << prefix << event;
      }
    }
  }
}

TEST(DaysOfTheRange, AreTheZonesCalendarDaysFromTheStart) {
  // 23:30 in Shanghai is still 15:30 UTC of the same day; the zone decides the day.
  const auto shanghai = answer(requests::request(Json::array(), "2026-03-05T15:30:00Z", 2));
  EXPECT_EQ(shanghai[0].date, "2026-03-05T00:00:00+08:00");
  EXPECT_EQ(shanghai[1].date, "2026-03-06T00:00:00+08:00");
  const auto late = answer(requests::request(Json::array(), "2026-03-05T16:30:00Z", 1));
  EXPECT_EQ(late[0].date, "2026-03-06T00:00:00+08:00");
  // A daylight-saving change inside the range moves the offset of the midnight.
  const auto york =
      answer(requests::request(Json::array(), "2026-03-07T12:00:00-05:00", 3, "America/New_York"));
  EXPECT_EQ(york[0].date, "2026-03-07T00:00:00-05:00");
  EXPECT_EQ(york[2].date, "2026-03-09T00:00:00-04:00");
}

TEST(DaysOfTheRange, WithoutAZoneTheStartsOwnOffsetKeepsItsDate) {
  // The engine writes a local start with its offset when no zone is set; reading it as UTC
  // would move the range a day back.
  const auto days =
      answer(requests::request(Json::array(), "2026-03-05T00:00:00+08:00", 2, nullptr));
  EXPECT_EQ(days[0].date, "2026-03-05T00:00:00+08:00");
  EXPECT_EQ(days[1].date, "2026-03-06T00:00:00+08:00");
  const auto utc = answer(requests::request(Json::array(), "2026-03-05T23:00:00.000Z", 1, nullptr));
  EXPECT_EQ(utc[0].date, "2026-03-05T00:00:00+00:00");
  const auto written = answer(requests::request(Json::array(), "2026-03-05T23:00:00", 1, nullptr));
  EXPECT_EQ(written[0].date, "2026-03-05T00:00:00+00:00");
}

}  // namespace
}  // namespace qm::infer
