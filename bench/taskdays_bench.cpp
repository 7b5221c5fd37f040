// One day's real-task and potential-task lists (GlobalOrdersDao) over 1,000, 10,000 and 100,000
// stored tasks of each kind spread over ten years, each day holding about the same few tasks,
// against a full scan of the task table by hand-written sqlite3 in the same run. The day lists
// must not grow with the history: the program prints how much slower each is at 100,000 stored
// tasks than at 1,000, and each against the full scan.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/daypredicate.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/planmodel.h"
#include "model/scheduler.h"
#include "tests/support/tempdir.h"

namespace {

using qm::data::AppDatabase;
using qm::data::GlobalOrdersDao;
using qm::model::DateTime;
using qm::model::UuidBytes;

constexpr int historyDays = 3653;  // 2020-01-01 to 2029-12-31
constexpr int tasksOnTheDay = 20;
const char* const zone = "Asia/Shanghai";

// Nothing is watched here, so nothing is ever posted.
class IdleScheduler final : public qm::model::Scheduler {
 public:
  TaskId post(Task) override { return 0; }
  TaskId postDelayed(std::int64_t, Task) override { return 0; }
  void cancel(TaskId) override {}
};

DateTime theDay() {
  return DateTime::local(2025, 3, 14);
}

// Day i of the history, skipping the measured day so that it holds only its own tasks.
DateTime historyDay(int i) {
  const DateTime start = DateTime::local(2020, 1, 1);
  DateTime day = DateTime::local(start.year(), start.month(), start.day() + i % historyDays);
  if (qm::model::dateKey(day) == qm::model::dateKey(theDay())) {
    day = DateTime::local(day.year(), day.month(), day.day() + 1);
  }
  return day;
}

// Half floating, half zoned with a start time, like the generated tasks of a day.
std::optional<std::string> zoneOf(int i) {
  return i % 2 == 0 ? std::nullopt : std::optional<std::string>(zone);
}

qm::model::DateTime clockOf(int i) {
  return DateTime::local(0, 1, 1, 6 + i % 14, (i * 7) % 60);
}

struct Filled {
  qm::test::TempDir folder;
  IdleScheduler scheduler;
  std::unique_ptr<AppDatabase> db;

  explicit Filled(int stored) {
    db = std::make_unique<AppDatabase>(folder.file("quillmor.db"), scheduler);
    qm::model::PlanModel planModel;
    planModel.desc = qm::model::Json("Daily review");
    const UuidBytes plan = UuidBytes::random();
    db->insert(db->planInfos(),
               qm::data::PlanInfosCompanion::insert(plan, std::nullopt, 1, planModel.toJsonString(),
                                                    "", false, false, ""));
    std::vector<qm::model::Task> tasks;
    std::vector<qm::model::PTask> pTasks;
    tasks.reserve(stored);
    pTasks.reserve(stored);
    for (int i = 0; i < stored; ++i) {
      const DateTime day = i < tasksOnTheDay ? theDay() : historyDay(i);
      qm::model::Task task;
      task.content = "Task number " + std::to_string(i);
      task.date = day;
      task.startTime = clockOf(i);
      task.timezone = zoneOf(i);
      task.seq = i;
      task.tag = {"work"};
      tasks.push_back(std::move(task));
      qm::model::PTask pTask;
      pTask.planPk = plan;
      pTask.content = "Potential task number " + std::to_string(i);
      pTask.whichDay = day;
      pTask.startTime = clockOf(i);
      pTask.timezone = zoneOf(i);
      pTask.seq = i;
      pTasks.push_back(std::move(pTask));
    }
    qm::data::IndependentTasksDao(*db).insertTasks(tasks);
    qm::data::PotentialTasksDao(*db).insertPotentialTasks(pTasks);
    db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Filled& filled(int stored) {
  static std::map<int, std::unique_ptr<Filled>> databases;
  auto& slot = databases[stored];
  if (!slot) {
    slot = std::make_unique<Filled>(stored);
  }
  return *slot;
}

void BM_RealDayList(benchmark::State& state) {
  AppDatabase& db = *filled(static_cast<int>(state.range(0))).db;
  GlobalOrdersDao dao(db);
  std::size_t items = 0;
  for (auto _ : state) {
    const auto list = dao.loadTasksOfDate(theDay(), std::string(zone));
    items = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(items);
}

void BM_PotentialDayList(benchmark::State& state) {
  AppDatabase& db = *filled(static_cast<int>(state.range(0))).db;
  GlobalOrdersDao dao(db);
  std::size_t items = 0;
  for (auto _ : state) {
    const auto list = dao.loadPotentialTasksOfDate(theDay(), std::string(zone));
    items = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(items);
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The same day predicate with every index of the task table switched off: each row of the
// history is looked at. Only the matching rows are stepped over, none is read into a record.
void fullScan(benchmark::State& state, const char* table) {
  Filled& data = filled(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  check(sqlite3_open(data.folder.file("quillmor.db").c_str(), &db), db);
  const std::string sql = std::string("SELECT * FROM ") + table +
                          " NOT INDEXED WHERE deleted = 0 AND " + qm::data::dayPredicateSql(table);
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), db);
  std::size_t rows = 0;
  for (auto _ : state) {
    const qm::data::DayPredicate day = qm::data::dayPredicate(table, theDay(), std::string(zone));
    sqlite3_bind_text(select, 1, day.key.c_str(), static_cast<int>(day.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(select, 2, day.startMs);
    sqlite3_bind_int64(select, 3, day.endMs);
    rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ++rows;
    }
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.counters["items"] = static_cast<double>(rows);
}

void BM_RealFullScan(benchmark::State& state) {
  fullScan(state, "independent_tasks");
}

void BM_PotentialFullScan(benchmark::State& state) {
  fullScan(state, "potential_tasks");
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
}

BENCHMARK(BM_RealDayList)->Apply(sizes);
BENCHMARK(BM_RealFullScan)->Apply(sizes);
BENCHMARK(BM_PotentialDayList)->Apply(sizes);
BENCHMARK(BM_PotentialFullScan)->Apply(sizes);

// Keeps the median times so that the ratios can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
      }
    }
  }
  double time(const std::string& name, int stored) const {
    const auto it = times.find(name + "/" + std::to_string(stored));
    return it == times.end() ? 0 : it->second;
  }
  std::map<std::string, double> times;
};

void printRatios(const RatioReporter& reporter, const char* what, const std::string& list,
                 const std::string& scan) {
  for (int stored : {1'000, 10'000, 100'000}) {
    const double l = reporter.time(list, stored);
    const double s = reporter.time(scan, stored);
    if (l > 0 && s > 0) {
      std::printf("%s, %d stored: day list / full scan = %.2f\n", what, stored, l / s);
    }
  }
  const double small = reporter.time(list, 1'000);
  const double large = reporter.time(list, 100'000);
  if (small > 0 && large > 0) {
    // The same twenty items either way; only the history around them grew.
    std::printf("%s: day list at 100,000 / at 1,000 stored = %.2f (target at most 2.00) %s\n", what,
                large / small, large / small <= 2.0 ? "ok" : "GROWS");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const qm::model::ScopedLocalZone local(zone);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter, "real tasks", "BM_RealDayList", "BM_RealFullScan");
  printRatios(reporter, "potential tasks", "BM_PotentialDayList", "BM_PotentialFullScan");
  benchmark::Shutdown();
  return 0;
}
