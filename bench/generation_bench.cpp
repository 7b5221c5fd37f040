// Generating today for 100 plans end to end (built-in service, a real temporary database) beside
// the bare evaluation of the same inference request, in the same run. Prints the ratio at the
// end; the whole day should stay below 2 times the evaluation alone.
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

std::string planJson(int i) {
  static const char* kTriggers[] = {
      R"({"pattern":"DateRP","every":"day"})",
      R"({"pattern":"DateRP","every":["Mon","Wed","Fri"]})",
      R"({"pattern":"DateRP","every":"农历11-7"})",
      R"({"pattern":"AdvancedRP","from":"2026-01-05","every":"3day"})",
      R"({"pattern":"AdvancedRP","every":"month","last":"Fri"})",
      R"({"pattern":"DateRP","every":"冬至"})",
  };
  const std::string trigger = kTriggers[i % 6];
  std::string extra;
  if (i % 5 == 0) {
    extra = R"(,"at":"sunset-30m")";
  } else if (i % 5 == 1) {
    extra = R"(,"at":"08:00","delay_if":"Sat")";
  }
  return R"({"desc":["plan )" + std::to_string(i) + R"( a","b"],"index":1,"trigger":[)" + trigger +
         R"(],"tag":["t)" + std::to_string(i % 7) + R"("],"off":false,"comment":"")" + extra + "}";
}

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
    data::PlanInfosDao plans(*db);
    for (int i = 0; i < 100; ++i) {
      model::Plan plan =
          model::Plan::create(model::PlanModel::fromJson(model::Json::parse(planJson(i))));
      plan.seq = (i + 1) * 1000;
      plans.insertPlan(plan);
    }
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

// The service's request for today, as the client sends it.
std::string requestBody(Fixture& f, engine::HttpTransport& network) {
  engine::InferClient client("builtin:", f.settings.timezone, f.settings.location(), network,
                             f.scheduler);
  const auto plans = engine::toInferPlans(engine::loadPlansToInfer(*f.db));
  return client.buildRequest(plans, model::DateTime::zoned("Asia/Shanghai", 2026, 12, 21), 1)
      .toJson()
      .dump();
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
  const std::string body = requestBody(f, network);
  for (auto _ : state) {
    auto response = infer::handleInferRequest(body);
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(EvaluationAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The two in turn, each iteration one day and one evaluation timed apart, so that both meet the
// same machine: on a shared machine the speed drifts between one repetition and the next.
void DayBesideEvaluation(benchmark::State& state) {
  Fixture f;
  NoNetwork network;
  engine::DayGenerator generator(*f.db, f.scheduler, network);
  const std::string body = requestBody(f, network);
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
    auto response = infer::handleInferRequest(body);
    benchmark::DoNotOptimize(response);
    const auto end = Clock::now();
    dayTotal += dayEnd - start;
    evaluationTotal += end - dayEnd;
  }
  const auto milliseconds = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["day_ms"] = milliseconds(dayTotal);
  state.counters["evaluation_ms"] = milliseconds(evaluationTotal);
  state.counters["ratio"] = milliseconds(dayTotal) / milliseconds(evaluationTotal);
}
BENCHMARK(DayBesideEvaluation)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto verdict = [](double ratio) { return ratio < 2.0 ? "ok" : "OVER"; };
  if (const auto* paired = reporter.find("DayBesideEvaluation")) {
    const double ratio = paired->counters.at("ratio");
    std::printf(
        "\ntoday for 100 plans, in turn with the evaluation: %.2f ms = %.2f x the evaluation "
        "alone (%.2f ms; medians; target below 2.0) %s\n",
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
