// Resident memory of the quillmor program with 10,000 stored tasks and My Day open, beside a bare
// Qt Widgets window, both started as child processes on the offscreen platform in the same run.
// The tasks lie on the last 365 days (some 27 a day, today's among them), as a year of use leaves
// them. Each process is measured once its resident set has settled: it has grown by less than
// 1 % in the last second, and at least two seconds have passed since its start, by which time
// My Day has long shown today's list. Prints the ratio; target at most 1.3.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/childenvironment.h"
#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/task.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace {

constexpr int kStoredTasks = 10000;
constexpr int kDays = 365;

// Today in UTC, the zone the program is given.
qm::model::DateTime todayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  return qm::model::DateTime::local(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// The database of a year of use, made once; each start of the program gets a copy of it.
std::filesystem::path seededDatabase(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "seed.db";
  qm::test::ManualScheduler scheduler;
  qm::data::AppDatabase db(file, scheduler);
  const qm::model::DateTime today = todayUtc();
  std::vector<qm::model::Task> tasks;
  tasks.reserve(kStoredTasks);
  for (int i = 0; i < kStoredTasks; ++i) {
    qm::model::Task task;
    task.content = "Task " + std::to_string(i) + ": read a chapter, then write the notes";
    task.date = today.plusDays(-(i % kDays));
    if (i % 3 == 0) {
      task.startTime = qm::model::DateTime::local(0, 1, 1, 8 + i % 12, (i * 7) % 60);
    }
    task.tag = {i % 2 == 0 ? "reading" : "home"};
    task.done = i % kDays != 0 && i % 4 != 0;
    task.seq = static_cast<std::int64_t>(i) * 1000;
    tasks.push_back(std::move(task));
  }
  qm::data::IndependentTasksDao(db).insertTasks(tasks);
  return file;
}

std::vector<std::string> programEnvironment(const std::filesystem::path& home) {
  return qm::bench::childEnvironment(home, {"TZ=UTC"});
}

// A field of a process's status in kilobytes ("VmRSS", "RssAnon"), 0 once it has gone.
long statusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return 0;
}

struct Resident {
  double mb = 0;
  // Of which anonymous memory: what the process allocated, without the pages of its code and
  // fonts mapped from files.
  double anonymousMb = 0;
};

// Starts the program, waits until its resident set has settled, gives it and ends the process.
Resident settledResident(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  std::vector<char*> args;
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::vector<long> samples;
  long settled = 0;
  long anonymous = 0;
  constexpr auto kStep = std::chrono::milliseconds(100);
  while (Clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(kStep);
    const long now = statusKb(child, "VmRSS");
    if (now == 0) {
      break;
    }
    samples.push_back(now);
    // Ten samples: the last second.
    if (Clock::now() - start >= std::chrono::seconds(2) && samples.size() > 10) {
      const long secondAgo = samples[samples.size() - 11];
      if (now <= secondAgo + secondAgo / 100) {
        settled = now;
        anonymous = statusKb(child, "RssAnon");
        break;
      }
    }
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (settled == 0) {
    throw std::runtime_error(argv[0] + " ended or never settled");
  }
  return {static_cast<double>(settled) / 1024.0, static_cast<double>(anonymous) / 1024.0};
}

void ResidentInTurn(benchmark::State& state) {
  const qm::test::TempDir seedFolder;
  const std::filesystem::path seed = seededDatabase(seedFolder.path());
  double bareTotal = 0;
  double textTotal = 0;
  double programTotal = 0;
  double bareAnonymous = 0;
  double programAnonymous = 0;
  for (auto _ : state) {
    try {
      const qm::test::TempDir bareHome;
      const Resident bare = settledResident({QUILLMOR_BARE_WINDOW_EXE, "--stay"},
                                            programEnvironment(bareHome.path()));
      const qm::test::TempDir textHome;
      const Resident text = settledResident({QUILLMOR_BARE_WINDOW_EXE, "--stay", "--text"},
                                            programEnvironment(textHome.path()));
      const qm::test::TempDir home;
      std::filesystem::create_directories(home.path() / "Documents");
      std::filesystem::copy_file(seed, home.path() / "Documents" / "quillmor.db");
      const auto started = std::chrono::steady_clock::now();
      const Resident program = settledResident({QUILLMOR_EXE}, programEnvironment(home.path()));
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      bareTotal += bare.mb;
      textTotal += text.mb;
      programTotal += program.mb;
      bareAnonymous += bare.anonymousMb;
      programAnonymous += program.anonymousMb;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_mb"] = bareTotal / n;
  state.counters["text_mb"] = textTotal / n;
  state.counters["quillmor_mb"] = programTotal / n;
  state.counters["bare_anon_mb"] = bareAnonymous / n;
  state.counters["quillmor_anon_mb"] = programAnonymous / n;
  state.counters["ratio"] = textTotal > 0 ? programTotal / textTotal : 0;
  state.counters["ratio_empty"] = bareTotal > 0 ? programTotal / bareTotal : 0;
}
BENCHMARK(ResidentInTurn)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto* paired = reporter.find("ResidentInTurn")) {
    const double ratio = paired->counters.at("ratio");
    std::printf(
        "\nresident memory with %d stored tasks and My Day open: quillmor %.1f MB = %.2f x a bare "
        "Qt Widgets window with one line of Chinese text (%.1f MB; medians; target at most 1.3) "
        "%s\n= %.2f x the bare window drawing nothing (%.1f MB)\nof which anonymous "
        "memory, the rest being pages of code and fonts mapped from files: quillmor %.1f MB, the "
        "bare window drawing nothing %.1f MB\n",
        kStoredTasks, paired->counters.at("quillmor_mb"), ratio, paired->counters.at("text_mb"),
        ratio <= 1.3 ? "ok" : "OVER", paired->counters.at("ratio_empty"),
        paired->counters.at("bare_mb"), paired->counters.at("quillmor_anon_mb"),
        paired->counters.at("bare_anon_mb"));
  }
  benchmark::Shutdown();
  return 0;
}
