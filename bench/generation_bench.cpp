// Generating today for 100 plans end to end (built-in service, a real temporary database) beside
// the typed evaluation the day runs (infer::evaluate on the request the client builds, no JSON
// text), in the same run. Prints the ratio at the end; the whole day should stay at most 1.6
// times the evaluation alone.
//
// The ratio is taken twice: from the two in turn in one loop, and from a loop of each. On a
// shared machine the second moves with the machine's speed, which can change by a quarter from
// one repetition to the next; the first has both meet the same machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/hundredplans.h"
#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "engine/daygeneration.h"
#include "engine/inferclient.h"
#include "infer/inferservice.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace {

using namespace qm;

struct Fixture {
  test::TempDir dir;
  test::ScopedManualClock clock{model::DateTime::zoned("Asia/Shanghai", 2026, 12, 21, 9)};
  model::ScopedLocalZone local{"Asia/Shanghai"};
  test::ManualScheduler scheduler;
  std::unique_ptr<data::AppDatabase> db;
  model::SettingsModel settings;

  Fixture() {
    db = std::make_unique<data::AppDatabase>(dir.file("quillmor.db"), scheduler);
    settings.timezone = "Asia/Shanghai";
    settings.latitude = 31.2;
    settings.longitude = 121.5;
    bench::insertHundredPlans(*db);
  }
  ~Fixture() { db.reset(); }
  // One transaction, so the reset adds as few pages to the log as it can.
  void forgetTheDay() {
    db->transaction([this] {
      db->execute("DELETE FROM events_in_day");
      db->execute("DELETE FROM plan_state_in_days");
      db->execute("DELETE FROM independent_tasks");
      db->execute("DELETE FROM global_orders");
    });
  }
};

class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override { std::abort(); }
};

const model::DateTime kToday = model::DateTime::zoned("Asia/Shanghai", 2026, 12, 21, 9);

// Today's tasks, end to end; returns how many drafts were stored.
std::int64_t generateToday(Fixture& f, engine::DayGenerator& generator) {
  std::int64_t drafts = -1;
  generator.generateTasksOfDate(kToday, f.settings)
      .onComplete([&](std::int64_t count) { drafts = count; },
                  [&](std::exception_ptr) { std::abort(); });
  while (drafts < 0) {
    f.scheduler.runPending();
  }
  return drafts;
}

// The service's request for today, as the client hands it to the built-in service: the plans
// with their parents' tags, those without triggers left out, from now for one day.
infer::InferRequest request(Fixture& f, engine::HttpTransport& network) {
  engine::InferClient client("builtin:", f.settings.timezone, f.settings.location(), network,
                             f.scheduler);
  const auto plans =
      engine::toInferPlans(engine::inheritParentTags(engine::loadPlansToInfer(*f.db)));
  return client.buildRequest(engine::splitPlansForInfer(plans).toSend, kToday, 1);
}

void GenerateTodayEndToEnd(benchmark::State& state) {
  Fixture f;
  NoNetwork network;
  engine::DayGenerator generator(*f.db, f.scheduler, network);
  std::int64_t drafts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.forgetTheDay();
    state.ResumeTiming();
    drafts = generateToday(f, generator);
  }
  state.counters["drafts"] = static_cast<double>(drafts);
}
BENCHMARK(GenerateTodayEndToEnd)->Unit(benchmark::kMillisecond)->Repetitions(5);

void EvaluationAlone(benchmark::State& state) {
  Fixture f;
  NoNetwork network;
  const infer::InferRequest typed = request(f, network);
  for (auto _ : state) {
    auto answer = infer::evaluate(typed);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(EvaluationAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The two in turn, each iteration one day and one evaluation timed apart, so that both meet the
// same machine: on a shared machine the speed drifts between one repetition and the next.
void DayBesideEvaluation(benchmark::State& state) {
  Fixture f;
  NoNetwork network;
  engine::DayGenerator generator(*f.db, f.scheduler, network);
  const infer::InferRequest typed = request(f, network);
  using Clock = std::chrono::steady_clock;
  Clock::duration dayTotal{};
  Clock::duration evaluationTotal{};
  for (auto _ : state) {
    state.PauseTiming();
    f.forgetTheDay();
    state.ResumeTiming();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(generateToday(f, generator));
    const auto dayEnd = Clock::now();
    auto answer = infer::evaluate(typed);
    benchmark::DoNotOptimize(answer);
    const auto end = Clock::now();
    dayTotal += dayEnd - start;
    evaluationTotal += end - dayEnd;
  }
  bench::countInTurn(state, "day_ms", dayTotal, "evaluation_ms", evaluationTotal);
}
BENCHMARK(DayBesideEvaluation)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto verdict = [](double ratio) { return ratio <= 1.6 ? "ok" : "OVER"; };
  if (const auto* paired = reporter.find("DayBesideEvaluation")) {
    const double ratio = paired->counters.at("ratio");
    std::printf(
        "\ntoday for 100 plans, in turn with the evaluation: %.2f ms = %.2f x the evaluation "
        "alone (%.2f ms; medians; target at most 1.6) %s\n",
        paired->counters.at("day_ms"), ratio, paired->counters.at("evaluation_ms"), verdict(ratio));
  }
  const auto* day = reporter.find("GenerateTodayEndToEnd");
  const auto* evaluation = reporter.find("EvaluationAlone");
  if (day && evaluation && evaluation->real > 0) {
    const double ratio = day->real / evaluation->real;
    std::printf("in a loop of each: %.2f ms = %.2f x %.2f ms %s\n", day->real, ratio,
                evaluation->real, verdict(ratio));
  }
  benchmark::Shutdown();
  return 0;
}
