// The built-in inference service over 100 plans of mixed kinds and 366 days: evaluation alone,
// the whole text request, and the same request over loopback HTTP, each against the baseline of
// just reading and writing the same JSON (the request and the answer) in the same run.
// Prints the ratios at the end; evaluation should stay within 3 times the JSON round trip.
// Then a burst of 200 small requests at once over HTTP, with no other connection and with 8
// connections held open that send nothing: the idle ones should not delay the burst.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratioreporter.h"
#include "infer/inferservice.h"
#include "infer/protocol.h"
#include "infer/tool/inferhttpserver.h"

namespace {

using qm::model::Json;

Json textOrNull(const char* text) {
  return text ? Json(text) : Json(nullptr);
}

Json period(const char* every, const char* from, const char* on, const char* last) {
  return Json{{"pattern", "AdvancedRP"},
              {"from", textOrNull(from)},
              {"every", every},
              {"on", textOrNull(on)},
              {"last", textOrNull(last)}};
}

Json dates(Json every) {
  return Json{{"pattern", "DateRP"}, {"every", std::move(every)}, {"on", nullptr}};
}

// Ten kinds of plans, `count` / 10 of each: calendar, lunar, solar-term and period rules,
// dependencies, conditions and counters.
std::string requestText(int count = 100, int days = 366) {
  Json plans = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string tag = "t" + std::to_string(i % 3);
    Json plan{{"trigger", Json::array()}, {"at", nullptr}, {"off", false}};
    switch (i % 10) {
      case 0:
        plan["trigger"].push_back(dates({"Mon", "Thursday"}));
        plan["tag"] = {tag};
        break;
      case 1:
        plan["trigger"].push_back(dates({"1", "15", "2-29", "12-31"}));
        break;
      case 2:
        plan["trigger"].push_back(dates({"农历1-1", "农历8-15", "农历15"}));
        break;
      case 3:
        plan["trigger"].push_back(dates({"立春", "春分", "夏至", "冬至"}));
        break;
      case 4:
        plan["trigger"].push_back(period("2week", "2026-01-07", "Wed", nullptr));
        plan["tag"] = {tag};
        break;
      case 5:
        plan["trigger"].push_back(period("month", nullptr, "5Mon", "1d"));
        break;
      case 6:
        plan["trigger"].push_back(period("3days", "2025-12-30", "2d", nullptr));
        plan["match"] = "any";
        break;
      case 7:
        plan["trigger"].push_back(
            Json{{"pattern", "DependP"}, {"if", tag}, {"after", "1d"}, {"before", nullptr}});
        break;
      case 8:
        plan["trigger"].push_back(dates({"day"}));
        plan["except"] = {"Sun", tag};
        plan["delay_if"] = {"Sat"};
        break;
      case 9:
        plan["trigger"].push_back(period("year", "2024-02-29", nullptr, nullptr));
        plan["trigger"].push_back(dates({"Fri"}));
        plan["max_count"] = 5;
        plan["sleep"] = i % 2;
        break;
    }
    plans.push_back(std::move(plan));
  }
  Json request{{"version", "jsonv1"},
               {"plans", std::move(plans)},
               {"refer", Json::object()},
               {"range", {{"start_from", "2026-01-01T00:00:00+08:00"}, {"last_for_days", days}}},
               {"timezone", "Asia/Shanghai"},
               {"location", {31.23, 121.47}},
               {"with_states", true},
               {"assemble_tasks", false},
               {"depict_tasks", false},
               {"with_table", true}};
  return request.dump();
}

const std::string& body() {
  static const std::string text = requestText();
  return text;
}

const std::string& answerBody() {
  static const std::string text = qm::infer::handleInferRequest(body()).body;
  return text;
}

// Baseline: read the request and the answer and write the answer, with no evaluation at all.
void BM_JsonRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    Json request = Json::parse(body());
    Json answer = Json::parse(answerBody());
    std::string written = answer.dump();
    benchmark::DoNotOptimize(request);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body().size() + 2 * answerBody().size()));
}
BENCHMARK(BM_JsonRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The evaluation alone: a read request in, typed day answers out.
void BM_Evaluate(benchmark::State& state) {
  const qm::infer::InferRequest request = qm::infer::InferRequest::parse(body());
  for (auto _ : state) {
    auto days = qm::infer::evaluate(request);
    benchmark::DoNotOptimize(days);
  }
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond)->Repetitions(5);

// What the in-process transport does: text in, text out.
void BM_HandleText(benchmark::State& state) {
  for (auto _ : state) {
    auto response = qm::infer::handleInferRequest(body());
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_HandleText)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same request through quillmor-infer's HTTP front end on loopback.
void BM_Http(benchmark::State& state) {
  qm::infer::InferHttpServer server;
  const int port = server.bind(0);
  if (port < 0) {
    state.SkipWithError("cannot listen on 127.0.0.1");
    return;
  }
  std::thread serving([&server] { server.listen(); });
  httplib::Client client("127.0.0.1", port);
  for (auto _ : state) {
    auto result = client.Post("/infer/", body(), "application/json");
    if (!result || result->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
    benchmark::DoNotOptimize(result->body);
  }
  server.stop();
  serving.join();
}
BENCHMARK(BM_Http)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

constexpr int kBurst = 200;
constexpr int kHeldIdle = 8;

// A day's request of ten plans: what the program asks for one day.
const std::string& smallBody() {
  static const std::string text = requestText(10, 1);
  return text;
}

// A connection to the port that sends nothing; -1 when none could be made.
int idleConnection(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// kBurst requests at once, each on a connection of its own with the client's default time-outs
// (5 s to read the answer), while `idle` connections are held open without a byte sent (made
// again before each burst, as a client that keeps them would). Counts the answered requests.
void BM_HttpBurst(benchmark::State& state, int idle) {
  qm::infer::InferHttpServer server;
  const int port = server.bind(0);
  if (port < 0) {
    state.SkipWithError("cannot listen on 127.0.0.1");
    return;
  }
  std::thread serving([&server] { server.listen(); });
  std::vector<int> held;
  int answered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const int fd : held) {
      ::close(fd);
    }
    held.clear();
    for (int i = 0; i < idle; ++i) {
      held.push_back(idleConnection(port));
    }
    // Time for the server to take them in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state.ResumeTiming();
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    clients.reserve(kBurst);
    for (int i = 0; i < kBurst; ++i) {
      clients.emplace_back([&ok, port] {
        httplib::Client client("127.0.0.1", port);
        const auto result = client.Post("/infer/", smallBody(), "application/json");
        if (result && result->status == 200) {
          ok.fetch_add(1);
        }
      });
    }
    for (std::thread& client : clients) {
      client.join();
    }
    answered = ok.load();
  }
  for (const int fd : held) {
    ::close(fd);
  }
  state.counters["answered"] = answered;
  server.stop();
  serving.join();
}
BENCHMARK_CAPTURE(BM_HttpBurst, alone, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HttpBurst, idleHeld, kHeldIdle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

void printBurst(const qm::bench::RatioReporter& reporter) {
  const auto* alone = reporter.find("BM_HttpBurst/alone");
  const auto* withIdle = reporter.find("BM_HttpBurst/idleHeld");
  if (!alone || !withIdle || alone->real <= 0) {
    return;
  }
  const double ratio = withIdle->real / alone->real;
  std::printf(
      "%d requests at once over loopback HTTP: %.1f ms (%.0f answered) with %d idle connections "
      "held, %.1f ms (%.0f answered) without = %.2f x (target below 2) %s\n",
      kBurst, withIdle->real, withIdle->counters.at("answered"), kHeldIdle, alone->real,
      alone->counters.at("answered"), ratio,
      ratio < 2 && withIdle->counters.at("answered") == kBurst ? "ok" : "OVER");
}

void printRatio(const qm::bench::RatioReporter& reporter, const char* what,
                const std::string& measured, double target) {
  const auto* m = reporter.find(measured);
  const auto* base = reporter.find("BM_JsonRoundTrip");
  if (!m || !base || base->real <= 0) {
    return;
  }
  const double ratio = m->real / base->real;
  if (target > 0) {
    std::printf("%-34s %8.2f ms = %.2f x JSON round trip (%.2f ms; target below %.1f) %s\n", what,
                m->real, ratio, base->real, target, ratio < target ? "ok" : "OVER");
  } else {
    std::printf("%-34s %8.2f ms = %.2f x JSON round trip (%.2f ms)\n", what, m->real, ratio,
                base->real);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n100 plans x 366 days, request %zu bytes, answer %zu bytes (medians)\n",
              body().size(), answerBody().size());
  printRatio(reporter, "evaluation", "BM_Evaluate", 3.0);
  printRatio(reporter, "whole request, in-process text", "BM_HandleText", 0);
  printRatio(reporter, "whole request over loopback HTTP", "BM_Http", 0);
  printBurst(reporter);
  benchmark::Shutdown();
  return 0;
}
