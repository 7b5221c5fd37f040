// The engine's reader of an inference answer (size and depth checks, the parse and the typed
// day answers) against a plain parse of the same text, over an answer of 100,000 days with two
// plan states and the day tables each. Prints the ratio at the end; the reader should stay
// within 1.5 times the plain parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/ratioreporter.h"
#include "engine/inferclient.h"
#include "infer/inferservice.h"

namespace {

using qm::model::Json;

constexpr int kDays = 100000;

// The built-in service's answer for 20,000 days, five times over: the most days it answers at
// once, and days of the same shape.
std::string answerText() {
  const Json dates{{"pattern", "DateRP"}, {"every", {"Mon", "15"}}, {"on", nullptr}};
  const Json period{{"pattern", "AdvancedRP"},
                    {"from", "2026-01-07"},
                    {"every", "2week"},
                    {"on", "Wed"},
                    {"last", nullptr}};
  const Json request{
      {"version", "jsonv1"},
      {"plans",
       {Json{{"trigger", {dates}}, {"at", nullptr}, {"off", false}, {"max_count", 3}},
        Json{{"trigger", {period}}, {"at", nullptr}, {"off", false}, {"delay_if", {"Sat"}}}}},
      {"refer", Json::object()},
      {"range", {{"start_from", "2026-01-01T00:00:00+08:00"}, {"last_for_days", kDays / 5}}},
      {"timezone", "Asia/Shanghai"},
      {"location", {31.23, 121.47}},
      {"with_states", true},
      {"assemble_tasks", false},
      {"depict_tasks", false},
      {"with_table", true}};
  const std::string part = qm::infer::handleInferRequest(request.dump()).body;
  const std::string days = part.substr(1, part.size() - 2);
  std::string text = "[";
  for (int i = 0; i < 5; ++i) {
    text += i == 0 ? "" : ",";
    text += days;
  }
  text += "]";
  return text;
}

const std::string& answer() {
  static const std::string text = answerText();
  return text;
}

void BM_PlainParse(benchmark::State& state) {
  for (auto _ : state) {
    Json json = Json::parse(answer());
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer().size()));
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_AnswerReader(benchmark::State& state) {
  for (auto _ : state) {
    auto days = qm::engine::parseInferAnswerBody(answer());
    if (days.size() != kDays) {
      state.SkipWithError("the answer lost days");
      break;
    }
    benchmark::DoNotOptimize(days);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer().size()));
}
BENCHMARK(BM_AnswerReader)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto* reader = reporter.find("BM_AnswerReader");
  const auto* plain = reporter.find("BM_PlainParse");
  if (reader && plain && plain->real > 0) {
    const double ratio = reader->real / plain->real;
    std::printf(
        "\n%d days, answer %zu bytes (medians)\nanswer reader %8.2f ms = %.2f x plain parse "
        "(%.2f ms; target at most 1.5) %s\n",
        kDays, answer().size(), reader->real, ratio, plain->real, ratio <= 1.5 ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
