// Ten years of use beside a short one, in the same run: a profile whose 100 plans were generated
// every day for 3,650 days (built through the day generation once and kept, see below) against an
// empty profile and against one of a single week of the same plans.
//   - My Day listed: the database opened, the reminders of the earlier run armed again (the
//     start-up work that runs right after the first frame) and today's list read; target at most
//     1.2 x the empty profile (which has no list to read: the week, whose list is the same, is
//     printed beside it).
//     The same measured in the program itself: build/quillmor started as a child process on
//     each profile's day (its wall clock moved there), from its start until My Day shows today's
//     list; printed beside the figures above.
//   - Today's generation (the day after the history ends): target at most 1.2 x the week.
//   - A keyword search's first page: target at most 1.5 x the week; measured with a keyword whose
//     week fills less than a page (ten years then reads further back to fill its page) and with
//     one that fills both pages.
//   - The start-up's trash clean-up: the longest turn of the event loop it takes on ten years and
//     on a week, printed beside the same work done in one turn as the start did it before.
//
// Building the history takes a few minutes; the file is kept as
// $TMPDIR/quillmor-bench/tenyears-v<version>-s<schema>.db and reused by later runs (remove it,
// or raise kProfileVersion when the way it is built changes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/childenvironment.h"
#include "bench/childstart.h"
#include "bench/hundredplans.h"
#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/daygeneration.h"
#include "engine/inferclient.h"
#include "engine/reminderrearm.h"
#include "engine/remindersink.h"
#include "engine/trashcleanupservice.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/logger.h"
#include "model/searchmodel.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace {

using namespace qm;
using model::DateTime;

constexpr int kProfileVersion = 2;
constexpr int kTenYears = 3650;
constexpr int kWeek = 7;
constexpr const char* kZone = "Asia/Shanghai";
// A few of the day's tasks match it on most days: a week's first page holds all of the week's
// matches (14, short of a page), ten years' is a full page of 20 from the last twelve days.
constexpr const char* kKeyword = "plan 4";
// Matches 26 of a week's tasks: both first pages are full, from the same last days.
constexpr const char* kFullPageKeyword = "7";

// The first day of every history; the day generation reads no stored day before March 2026.
DateTime historyDay(int index) {
  return DateTime::zoned(kZone, 2026, 3, 2 + index, 9);
}

model::SettingsModel settings() {
  model::SettingsModel s;
  s.timezone = kZone;
  s.latitude = 31.2;
  s.longitude = 121.5;
  return s;
}

class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override { std::abort(); }
};

// Arms nothing, as a reminder service without a desktop would; counts what it was asked.
class CountingReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override { return ++asked; }
  void cancelReminder(std::int64_t) override {}
  std::int64_t asked = 0;
};

std::int64_t generate(engine::DayGenerator& generator, test::ManualScheduler& scheduler,
                      const DateTime& day) {
  std::int64_t drafts = -1;
  generator.generateTasksOfDate(day, settings(), true)
      .onComplete([&](std::int64_t count) { drafts = count; },
                  [&](std::exception_ptr) { std::abort(); });
  while (drafts < 0) {
    scheduler.runPending();
  }
  return drafts;
}

// The hundred plans generated for `days` days from the `first`, each day on its own morning; a
// fifth of the tasks with a time have their reminder on, as armed by an earlier run.
void buildHistory(const std::filesystem::path& file, int first, int days) {
  test::ScopedManualClock clock(historyDay(first));
  test::ManualScheduler scheduler;
  NoNetwork network;
  {
    data::AppDatabase db(file, scheduler);
    bench::insertHundredPlans(db);
    engine::DayGenerator generator(db, scheduler, network);
    for (int d = first; d < first + days; ++d) {
      clock.clock().set(historyDay(d));
      generate(generator, scheduler, historyDay(d));
      if (days > kWeek && d % 365 == 0) {
        std::fprintf(stderr, "history: %d of %d days\n", d, days);
      }
    }
    db.execute(
        "UPDATE independent_tasks SET notification_id = rowid, style = "
        "'{\"reminder\":true}' WHERE local_time <> '' AND rowid % 5 = 0");
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
}

std::filesystem::path tenYearsFile() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillmor-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file =
      folder / ("tenyears-v" + std::to_string(kProfileVersion) + "-s" +
                std::to_string(data::AppDatabase::schemaVersion) + ".db");
  if (!std::filesystem::exists(file)) {
    // Built aside and moved in whole, so a run stopped halfway leaves nothing to reuse.
    const std::filesystem::path partial = folder / (file.filename().string() + ".partial");
    std::filesystem::remove(partial);
    std::filesystem::remove(partial.string() + "-wal");
    std::filesystem::remove(partial.string() + "-shm");
    buildHistory(partial, 0, kTenYears);
    std::filesystem::rename(partial, file);
  }
  return file;
}

// A profile in a folder of its own. Every profile ends on the same day, so that all of them
// list, generate and search the same dates; only the length of their history differs.
struct Profile {
  test::TempDir dir;
  std::filesystem::path file = dir.file("quillmor.db");

  explicit Profile(int historyDays) {
    if (historyDays == kTenYears) {
      std::filesystem::copy_file(tenYearsFile(), file);
    } else if (historyDays > 0) {
      buildHistory(file, kTenYears - historyDays, historyDays);
    }
  }
  static DateTime today() { return historyDay(kTenYears - 1); }
  static DateTime tomorrow() { return historyDay(kTenYears); }
};

Profile& profile(int days) {
  static Profile empty(0);
  static Profile week(kWeek);
  static Profile tenYears(kTenYears);
  return days == 0 ? empty : days == kWeek ? week : tenYears;
}

void MyDayListed(benchmark::State& state, int days) {
  Profile& p = profile(days);
  model::ScopedLocalZone local{kZone};
  test::ScopedManualClock clock(p.today());
  test::ManualScheduler scheduler;
  std::size_t listed = 0;
  std::int64_t armed = 0;
  for (auto _ : state) {
    data::AppDatabase db(p.file, scheduler);
    CountingReminders reminders;
    armed = engine::rearmReminders(db, reminders);
    listed = data::GlobalOrdersDao(db).loadTasksOfDate(p.today(), std::string(kZone)).size();
  }
  state.counters["listed"] = static_cast<double>(listed);
  state.counters["armed"] = static_cast<double>(armed);
}
BENCHMARK_CAPTURE(MyDayListed, week, kWeek)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(MyDayListed, empty, 0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(MyDayListed, tenYears, kTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

#ifdef QUILLMOR_EXE
// The program on a profile of its own: a home whose documents folder holds a copy of the
// profile's file, kept for all its starts, as a user's is.
struct ProgramHome {
  test::TempDir home;

  explicit ProgramHome(const Profile& profile) {
    std::filesystem::create_directories(home.path() / "Documents");
    std::filesystem::copy_file(profile.file, home.path() / "Documents" / "quillmor.db");
  }

  // Seconds from the start of the program until My Day listed the profile's day.
  double secondsToMyDay() const {
    // The day of the profiles at 09:00, as the in-process figures have it.
    const std::int64_t shift = Profile::today().microsSinceEpoch() / 1'000'000 -
                               static_cast<std::int64_t>(std::time(nullptr));
    const std::vector<std::string> environment = bench::childEnvironment(
        home.path(),
        {std::string("TZ=") + kZone, std::string("LD_PRELOAD=") + QUILLMOR_SHIFTED_CLOCK,
         "QUILLMOR_BENCH_CLOCK_SHIFT=" + std::to_string(shift), "QUILLMOR_EXIT_AFTER_MY_DAY=1"});
    return bench::secondsToLine(QUILLMOR_EXE, environment, "my day listed ");
  }
};

// The three in turn in each iteration, so that all meet the machine as it is at that moment
// (the machine is shared); the iteration's time is the ten years'.
void MyDayShownInProgram(benchmark::State& state) {
  static const ProgramHome empty(profile(0));
  static const ProgramHome week(profile(kWeek));
  static const ProgramHome tenYears(profile(kTenYears));
  std::map<std::string, double> totals;
  try {
    // The first start of each home is not counted: it writes the preferences and fills the
    // system's file cache with the copy, as the user's earlier runs have.
    for (const ProgramHome* home : {&empty, &week, &tenYears}) {
      home->secondsToMyDay();
    }
    for (auto _ : state) {
      totals["empty_ms"] += empty.secondsToMyDay();
      totals["week_ms"] += week.secondsToMyDay();
      const double ten = tenYears.secondsToMyDay();
      totals["tenyears_ms"] += ten;
      state.SetIterationTime(ten);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double n = static_cast<double>(state.iterations());
  for (const auto& [name, total] : totals) {
    state.counters[name] = total / n * 1000;
  }
}
BENCHMARK(MyDayShownInProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif

// The day after the history, generated and then taken away again (its tasks, states and day
// row; the plans it advanced stay advanced, which costs the next round nothing more).
void TomorrowGenerated(benchmark::State& state, int days) {
  Profile& p = profile(days);
  model::ScopedLocalZone local{kZone};
  test::ScopedManualClock clock(p.tomorrow());
  test::ManualScheduler scheduler;
  NoNetwork network;
  data::AppDatabase db(p.file, scheduler);
  engine::DayGenerator generator(db, scheduler, network);
  const std::string key = model::dateKey(p.tomorrow());
  std::int64_t drafts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db.transaction([&] {
      db.execute(
          "DELETE FROM global_orders WHERE entity_uuid IN (SELECT uuid FROM independent_tasks "
          "WHERE local_date = ?)",
          key);
      db.execute("DELETE FROM independent_tasks WHERE local_date = ?", key);
      db.execute("DELETE FROM plan_state_in_days WHERE date = ?", key);
      db.execute("DELETE FROM events_in_day WHERE date = ?", key);
    });
    // The log emptied again, so that the round's generation does not pay for checkpointing
    // what the reset wrote.
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    state.ResumeTiming();
    drafts = generate(generator, scheduler, p.tomorrow());
  }
  state.counters["drafts"] = static_cast<double>(drafts);
}
BENCHMARK_CAPTURE(TomorrowGenerated, week, kWeek)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TomorrowGenerated, tenYears, kTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A keyword search's first page on a week and on ten years, in turn in each iteration, so that
// both meet the machine as it is at that moment (the machine is shared; separate loops drift
// apart with it). Twice: with the keyword above, whose week holds fewer matches than a page, and
// with one that fills the first page on both profiles from the same last days, so that the two
// return as much and only the length of the history differs.
void KeywordInTurn(benchmark::State& state, const char* keyword) {
  test::ManualScheduler scheduler;
  data::AppDatabase weekDb(profile(kWeek).file, scheduler);
  data::AppDatabase tenYearsDb(profile(kTenYears).file, scheduler);
  model::SearchModel query;
  query.keyword = keyword;
  using Clock = std::chrono::steady_clock;
  Clock::duration weekTotal{};
  Clock::duration tenYearsTotal{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(data::IndependentTasksDao(weekDb).searchTasks(std::nullopt, query));
    const auto weekEnd = Clock::now();
    benchmark::DoNotOptimize(
        data::IndependentTasksDao(tenYearsDb).searchTasks(std::nullopt, query));
    const auto end = Clock::now();
    weekTotal += weekEnd - start;
    tenYearsTotal += end - weekEnd;
  }
  bench::countInTurn(state, "tenyears_ms", tenYearsTotal, "week_ms", weekTotal);
}
BENCHMARK_CAPTURE(KeywordInTurn, shortWeekPage, kKeyword)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(KeywordInTurn, fullPages, kFullPageKeyword)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The start-up's trash clean-up when it is due (a fresh marker store each round; the profiles
// hold no old trash, so it removes nothing and only looks): the longest turn of the event loop
// it takes, as it runs at start-up, a step of order rows per turn. Beside it, the same looks in
// one turn as the start made them before: the trash counted by reading every task row, then
// every order row checked at once.
void TrashCleanupLongestTurn(benchmark::State& state, int days) {
  Profile& p = profile(days);
  test::ScopedManualClock clock(p.today());
  test::ManualScheduler scheduler;
  data::AppDatabase db(p.file, scheduler);
  // Opened (and its indexes made) before the timing.
  db.execute("SELECT 1");
  std::int64_t turns = 0;
  for (auto _ : state) {
    auto store = std::make_shared<test::MemoryPreferences>();
    bool ended = false;
    engine::TrashCleanupService::runInSteps(
        std::make_shared<engine::TrashCleanupService>(db, *store, 180), scheduler,
        [&](std::int64_t) { ended = true; }, [](std::exception_ptr) { std::abort(); });
    double longest = 0;
    turns = 0;
    for (;;) {
      const auto start = std::chrono::steady_clock::now();
      if (!scheduler.runNext()) {
        break;
      }
      longest = std::max(
          longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      ++turns;
    }
    if (!ended) {
      std::abort();
    }
    state.SetIterationTime(longest);
  }
  state.counters["turns"] = static_cast<double>(turns);
}
BENCHMARK_CAPTURE(TrashCleanupLongestTurn, week, kWeek)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TrashCleanupLongestTurn, tenYears, kTenYears)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void TrashCleanupInOneTurn(benchmark::State& state, int days) {
  Profile& p = profile(days);
  test::ScopedManualClock clock(p.today());
  test::ManualScheduler scheduler;
  data::AppDatabase db(p.file, scheduler);
  db.execute("SELECT 1");
  const std::int64_t cutoff = model::nowMillis() - std::int64_t{180} * 86'400'000;
  for (auto _ : state) {
    for (const char* table : {"independent_tasks", "potential_tasks"}) {
      benchmark::DoNotOptimize(
          db.queryScalar<std::int64_t>(std::string("SELECT count(*) FROM ") + table +
                                           " NOT INDEXED WHERE deleted = 1 AND updated_at < ?",
                                       cutoff));
    }
    benchmark::DoNotOptimize(data::GlobalOrdersDao(db).deleteOrphanOrders());
  }
}
BENCHMARK_CAPTURE(TrashCleanupInOneTurn, tenYears, kTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Each generation notes its request; thousands of such lines would bury the figures.
  qm::model::ScopedLogSink quiet([](qm::model::LogLevel level, std::string_view message) {
    if (level >= qm::model::LogLevel::warning) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }
  });
  // Made before the timing starts, so that no benchmark meets the building of a history.
  // Each opened once, so that the empty one exists as a file and the indexes an older copy lacks
  // are made before the timing too.
  for (const int days : {0, kWeek, kTenYears}) {
    qm::test::ManualScheduler scheduler;
    qm::data::AppDatabase(profile(days).file, scheduler).execute("SELECT 1");
  }
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto compare = [&](const char* what, const std::string& name, const char* shortName,
                           double target) {
    const auto* longer = reporter.find(name + "/tenYears");
    const auto* shorter = reporter.find(name + "/" + shortName);
    if (!longer || !shorter || shorter->real <= 0) {
      return;
    }
    const double ratio = longer->real / shorter->real;
    std::printf("%s: %.2f ms against %.2f ms = %.2f x (medians; target at most %.1f) %s\n", what,
                longer->real, shorter->real, ratio, target, ratio <= target ? "ok" : "OVER");
  };
  std::printf("\n");
  compare("My Day listed, ten years against an empty profile", "MyDayListed", "empty", 1.2);
  // The same day's list read from a week of history: what the list itself costs, beside what the
  // length of the history adds.
  compare("My Day listed, ten years against a week", "MyDayListed", "week", 1.2);
  if (const auto* program = reporter.find("MyDayShownInProgram")) {
    const double ten = program->counters.at("tenyears_ms");
    const double empty = program->counters.at("empty_ms");
    const double week = program->counters.at("week_ms");
    std::printf(
        "My Day shown by the program from its start, ten years against an empty profile: %.1f ms "
        "against %.1f ms = %.2f x (medians; target at most 1.2) %s\n= %.2f x a week (%.1f ms)\n",
        ten, empty, ten / empty, ten / empty <= 1.2 ? "ok" : "OVER", ten / week, week);
  }
  compare("tomorrow generated, ten years against a week", "TomorrowGenerated", "week", 1.2);
  for (const auto& [name, what] : {std::pair{"shortWeekPage", "the week's page short of full"},
                                   std::pair{"fullPages", "both pages full"}}) {
    if (const auto* paired = reporter.find(std::string("KeywordInTurn/") + name)) {
      const double ratio = paired->counters.at("ratio");
      std::printf(
          "keyword search's first page, the two in turn, %s: ten years %.3f ms against a week "
          "%.3f ms = %.2f x (medians; target at most 1.5) %s\n",
          what, paired->counters.at("tenyears_ms"), paired->counters.at("week_ms"), ratio,
          ratio <= 1.5 ? "ok" : "OVER");
    }
  }
  // No turn of the start may grow with the history: a step takes the same number of order
  // rows however many there are (a week's few fit in one step).
  const auto* stepped = reporter.find("TrashCleanupLongestTurn/tenYears");
  const auto* weekStepped = reporter.find("TrashCleanupLongestTurn/week");
  const auto* whole = reporter.find("TrashCleanupInOneTurn/tenYears");
  if (stepped && weekStepped && whole && stepped->real > 0) {
    const auto turns = [](const qm::bench::RatioReporter::Times& t) {
      const auto it = t.counters.find("turns");
      return it == t.counters.end() ? 0.0 : it->second;
    };
    std::printf(
        "trash clean-up's longest turn: ten years %.2f ms (%.0f turns), a week %.2f ms (%.0f "
        "turns); ten years in one turn %.2f ms = %.2f x the longest turn (medians)\n",
        stepped->real, turns(*stepped), weekStepped->real, turns(*weekStepped), whole->real,
        whole->real / stepped->real);
  }
  benchmark::Shutdown();
  return 0;
}
