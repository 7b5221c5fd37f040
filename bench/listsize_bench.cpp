// The count behind the notice above a list stored beyond its bound (GlobalOrdersDao::listSize)
// on a day and on the tasks without a date, each stored with 670,000 tasks, beside the same count
// written by hand in sqlite3 over the day's own index and beside the 100 ms a window may take to
// answer. While such a list is shown its count follows every write to the tasks: the watch
// (watchListSize) keeps the list's row ids and looks only at the rows a write touched, measured
// here as a write to one of the day's tasks and the watch's next count. Also the count of an
// ordinary day of 20 tasks, which is what nearly every write pays: it stops one past the bound.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "model/datetime.h"
#include "model/scheduler.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace {

using qm::model::DateTime;

constexpr std::size_t kCrowded = 670'000;
constexpr double kTargetMs = 100;

DateTime crowdedDay() {
  return DateTime::local(2026, 12, 1);
}
DateTime ordinaryDay() {
  return DateTime::local(2026, 12, 2);
}

// One task of each list through the program, then copied in SQL up to the list's size: the rows
// are the program's own, only written faster.
struct Profile {
  qm::test::TempDir folder;
  qm::test::ManualScheduler scheduler;
  std::unique_ptr<qm::data::AppDatabase> db;

  Profile() {
    db = std::make_unique<qm::data::AppDatabase>(folder.file("quillmor.db"), scheduler);
    qm::data::IndependentTasksDao tasks(*db);
    for (const std::optional<DateTime>& date :
         {std::optional<DateTime>(crowdedDay()), std::optional<DateTime>()}) {
      qm::model::Task task;
      task.content = "Stored task" + std::string(90, 't');
      task.date = date;
      task.seq = 1024;
      tasks.insertTask(task);
    }
    std::vector<qm::model::Task> ordinary(20);
    for (qm::model::Task& task : ordinary) {
      task.date = ordinaryDay();
    }
    tasks.insertTasks(ordinary);
    std::string columns;
    std::string copied;
    db->forEach("SELECT name FROM pragma_table_info('independent_tasks')",
                [&](const qm::data::RowView& row) {
                  const std::string name(row.text(0));
                  columns += (columns.empty() ? "" : ", ") + name;
                  copied += (copied.empty() ? "" : ", ") +
                            (name == "uuid" ? std::string("randomblob(16)") : name);
                });
    db->transaction([&] {
      for (const char* list : {"local_date <> ''", "local_date = ''"}) {
        db->executeUncached(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < " +
            std::to_string(kCrowded - 1) + ") INSERT INTO independent_tasks (" + columns +
            ") SELECT " + copied + " FROM n, (SELECT * FROM independent_tasks WHERE " + list +
            " AND content <> '' LIMIT 1)");
      }
    });
  }
};

Profile& profile() {
  static Profile& shared = *new Profile();
  return shared;
}

void ListSizeOfACrowdedDay(benchmark::State& state) {
  qm::data::GlobalOrdersDao orders(*profile().db);
  for (auto _ : state) {
    benchmark::DoNotOptimize(orders.listSize(crowdedDay(), std::nullopt));
  }
}

void ListSizeOfCrowdedTasksWithoutADate(benchmark::State& state) {
  qm::data::GlobalOrdersDao orders(*profile().db);
  for (auto _ : state) {
    benchmark::DoNotOptimize(orders.listSize(std::nullopt, std::nullopt));
  }
}

void ListSizeOfAnOrdinaryDay(benchmark::State& state) {
  qm::data::GlobalOrdersDao orders(*profile().db);
  for (auto _ : state) {
    benchmark::DoNotOptimize(orders.listSize(ordinaryDay(), std::nullopt));
  }
}

// A write to one of the crowded day's tasks, then the watched count as the notice receives it.
void AWriteOnACrowdedDayThenItsWatchedCount(benchmark::State& state) {
  Profile& shown = profile();
  std::size_t latest = 0;
  const qm::model::Subscription watch =
      qm::data::GlobalOrdersDao(*shown.db)
          .watchListSize(crowdedDay(), std::nullopt)
          .subscribe([&latest](const std::size_t& size) { latest = size; },
                     [](std::exception_ptr) {});
  shown.scheduler.runPending();
  const std::int64_t rowid = *shown.db->queryScalar<std::int64_t>(
      "SELECT rowid FROM independent_tasks WHERE local_date = '2026-12-01' LIMIT 1");
  std::int64_t done = 0;
  for (auto _ : state) {
    done = 1 - done;
    shown.db->execute("UPDATE independent_tasks SET done = ? WHERE rowid = ?", done, rowid);
    shown.scheduler.runPending();
    benchmark::DoNotOptimize(latest);
  }
  if (latest != kCrowded) {
    state.SkipWithError("the watched count is wrong");
  }
}

// The fewest steps a count of the day can take: the floating tasks' half of its index alone,
// in a connection of its own.
void BaselineCountOfTheDaysIndexInSqlite(benchmark::State& state) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(profile().folder.file("quillmor.db").c_str(), &handle, SQLITE_OPEN_READONLY,
                  nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(handle,
                     "SELECT count(*) FROM independent_tasks INDEXED BY "
                     "idx_independent_tasks_local_date WHERE local_date = ?",
                     -1, &statement, nullptr);
  const std::string key = "2026-12-01";
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(statement);
    benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(handle);
}

BENCHMARK(ListSizeOfACrowdedDay)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(ListSizeOfCrowdedTasksWithoutADate)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BaselineCountOfTheDaysIndexInSqlite)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(AWriteOnACrowdedDayThenItsWatchedCount)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(ListSizeOfAnOrdinaryDay)->Unit(benchmark::kMicrosecond)->MinTime(1);

// Keeps each case's time per run, in milliseconds.
class Collecting final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double perRun = run.GetAdjustedRealTime();
      const std::string name = run.benchmark_name();
      times[name.substr(0, name.find('/'))] =
          run.time_unit == benchmark::kMicrosecond ? perRun / 1000 : perRun;
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  profile();
  Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double baseline = reporter.times["BaselineCountOfTheDaysIndexInSqlite"];
  std::printf(
      "\nthe count of a list of %zu tasks, against the target of %.0f ms and the index "
      "count by hand (%.1f ms):\n",
      kCrowded, kTargetMs, baseline);
  for (const auto& [name, label] : std::vector<std::pair<std::string, std::string>>{
           {"ListSizeOfACrowdedDay", "a day"},
           {"ListSizeOfCrowdedTasksWithoutADate", "the tasks without a date"},
           {"AWriteOnACrowdedDayThenItsWatchedCount", "a write, then the watch"}}) {
    const double ms = reporter.times[name];
    std::printf("  %-26s %9.3f ms, %.4f of the target, %.4f times the baseline\n", label.c_str(),
                ms, ms / kTargetMs, ms / baseline);
  }
  std::printf("  %-26s %7.3f ms\n", "an ordinary day (20 tasks)",
              reporter.times["ListSizeOfAnOrdinaryDay"]);
  benchmark::Shutdown();
  return 0;
}
