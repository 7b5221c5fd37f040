// Deleting a selection of 100 tasks (BulkTaskActions::deleteSelectedTasks: each task with its
// sub-tasks, real and potential, in one transaction) on a database of 50,000 stored tasks beside
// the same on one of 1,000, in the same run. The delete must not grow with the history: the
// program prints how much slower it is at 50,000 than at 1,000 (target at most 2).
//
// The ratio is taken twice: from the two sizes in turn in one loop, so both meet the same machine,
// and from a loop of each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "engine/bulktaskactions.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/planmodel.h"
#include "model/scheduler.h"
#include "tests/support/tempdir.h"

namespace {

using namespace qm;
using model::DateTime;
using model::UuidBytes;

constexpr int kSelected = 100;
constexpr int kSmall = 1'000;
constexpr int kLarge = 50'000;
constexpr int kHistoryDays = 3653;

// Nothing is watched here, so nothing is ever posted.
class IdleScheduler final : public model::Scheduler {
 public:
  TaskId post(Task) override { return 0; }
  TaskId postDelayed(std::int64_t, Task) override { return 0; }
  void cancel(TaskId) override {}
};

class NoReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    return std::nullopt;
  }
  void cancelReminder(std::int64_t) override {}
};

DateTime theDay() {
  return DateTime::local(2025, 3, 14);
}

DateTime historyDay(int i) {
  const DateTime start = DateTime::local(2020, 1, 1);
  return DateTime::local(start.year(), start.month(), start.day() + i % kHistoryDays);
}

// `stored` real tasks and as many potential tasks over ten years; every fifth task is a sub-task
// of the one before it, as a planner's lists hold them. The selection is the day's 100 top-level
// tasks, each with one sub-task.
struct Filled {
  test::TempDir folder;
  IdleScheduler scheduler;
  std::unique_ptr<data::AppDatabase> db;
  std::vector<UuidBytes> selection;

  explicit Filled(int stored) {
    db = std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), scheduler);
    model::PlanModel planModel;
    planModel.desc = model::Json("Daily review");
    const UuidBytes plan = UuidBytes::random();
    db->insert(db->planInfos(),
               data::PlanInfosCompanion::insert(plan, std::nullopt, 1, planModel.toJsonString(), "",
                                                false, false, ""));
    std::vector<model::Task> tasks;
    std::vector<model::PTask> pTasks;
    for (int i = 0; i < stored; ++i) {
      const bool onTheDay = i < 2 * kSelected;
      model::Task task;
      task.content = "Task number " + std::to_string(i);
      task.date = onTheDay ? theDay() : historyDay(i);
      task.seq = i;
      tasks.push_back(std::move(task));
      model::PTask pTask;
      pTask.planPk = plan;
      pTask.content = "Potential task number " + std::to_string(i);
      pTask.whichDay = historyDay(i);
      pTask.seq = i;
      pTasks.push_back(std::move(pTask));
    }
    data::IndependentTasksDao taskDao(*db);
    data::PotentialTasksDao pTaskDao(*db);
    const std::vector<UuidBytes> taskIds = taskDao.insertTasks(tasks);
    const std::vector<UuidBytes> pTaskIds = pTaskDao.insertPotentialTasks(pTasks);
    db->transaction([&] {
      for (std::size_t i = 0; i < taskIds.size(); ++i) {
        // On the day: even tasks are selected, each odd one is the sub-task of the one before.
        const bool child = i < 2 * kSelected ? i % 2 == 1 : i % 5 == 4;
        if (child) {
          taskDao.setParent(taskIds[i], taskIds[i - 1]);
          pTaskDao.setParent(pTaskIds[i], pTaskIds[i - 1]);
        }
      }
    });
    for (int i = 0; i < 2 * kSelected; i += 2) {
      selection.push_back(taskIds[static_cast<std::size_t>(i)]);
    }
    db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  // Out of the trash again, outside the timed part.
  void restore() {
    db->execute("UPDATE independent_tasks SET deleted = 0 WHERE deleted = 1");
    db->execute("UPDATE potential_tasks SET deleted = 0, changed = 0 WHERE deleted = 1");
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

void deleteSelection(Filled& data, engine::BulkTaskActions& actions) {
  actions.deleteSelectedTasks(data.selection);
}

void deleteInALoop(benchmark::State& state, int stored) {
  Filled& data = filled(stored);
  NoReminders reminders;
  engine::BulkTaskActions actions(*data.db, reminders);
  for (auto _ : state) {
    deleteSelection(data, actions);
    state.PauseTiming();
    data.restore();
    state.ResumeTiming();
  }
}

void DeleteAmongSmall(benchmark::State& state) {
  deleteInALoop(state, kSmall);
}
BENCHMARK(DeleteAmongSmall)->Unit(benchmark::kMillisecond)->Repetitions(5);

void DeleteAmongLarge(benchmark::State& state) {
  deleteInALoop(state, kLarge);
}
BENCHMARK(DeleteAmongLarge)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Both sizes in turn, each iteration one delete of each timed apart.
void LargeBesideSmall(benchmark::State& state) {
  Filled& small = filled(kSmall);
  Filled& large = filled(kLarge);
  NoReminders reminders;
  engine::BulkTaskActions smallActions(*small.db, reminders);
  engine::BulkTaskActions largeActions(*large.db, reminders);
  using Clock = std::chrono::steady_clock;
  Clock::duration smallTotal{};
  Clock::duration largeTotal{};
  for (auto _ : state) {
    const auto start = Clock::now();
    deleteSelection(small, smallActions);
    const auto middle = Clock::now();
    deleteSelection(large, largeActions);
    const auto end = Clock::now();
    smallTotal += middle - start;
    largeTotal += end - middle;
    state.PauseTiming();
    small.restore();
    large.restore();
    state.ResumeTiming();
  }
  bench::countInTurn(state, "large_ms", largeTotal, "small_ms", smallTotal);
}
BENCHMARK(LargeBesideSmall)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  const model::ScopedLocalZone local("Asia/Shanghai");
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto verdict = [](double ratio) { return ratio <= 2.0 ? "ok" : "GROWS"; };
  if (const auto* paired = reporter.find("LargeBesideSmall")) {
    const double ratio = paired->counters.at("ratio");
    std::printf(
        "\ndeleting %d selected tasks, in turn: %.2f ms at %d stored = %.2f x %.2f ms at %d "
        "(medians; target at most 2.00) %s\n",
        kSelected, paired->counters.at("large_ms"), kLarge, ratio, paired->counters.at("small_ms"),
        kSmall, verdict(ratio));
  }
  const auto* small = reporter.find("DeleteAmongSmall");
  const auto* large = reporter.find("DeleteAmongLarge");
  if (small && large && small->real > 0) {
    const double ratio = large->real / small->real;
    std::printf("in a loop of each: %.2f ms = %.2f x %.2f ms %s\n", large->real, ratio, small->real,
                verdict(ratio));
  }
  benchmark::Shutdown();
  return 0;
}
