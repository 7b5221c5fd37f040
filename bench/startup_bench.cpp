// Start to first frame of the quillmor program beside a bare Qt Widgets window that draws one line
// of Chinese text in the program's font, and beside the same window drawing nothing, all started
// as child processes on the offscreen platform in the same run, each told to print "first frame"
// and quit once its window has drawn. The time is from the start of the process to that line;
// what the program does after it (the start-up maintenance) is not counted. The three run in
// turn. The program gets an empty home folder at each start, as on a first start. Prints the
// ratios; target at most 1.2 times the window with text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/childenvironment.h"
#include "bench/childstart.h"
#include "bench/ratioreporter.h"
#include "tests/support/tempdir.h"

namespace {

double secondsToFirstFrame(const char* program, const std::vector<std::string>& environment,
                           const char* option = nullptr) {
  return qm::bench::secondsToLine(program, environment, "first frame\n", option);
}

std::vector<std::string> programEnvironment(const std::filesystem::path& home) {
  return qm::bench::childEnvironment(home, {"QUILLMOR_EXIT_AFTER_FIRST_FRAME=1"});
}

// The two in turn in each iteration, so that both meet the machine as it is at that moment (the
// machine is shared); the iteration's time is the program's.
void StartInTurn(benchmark::State& state) {
  double bareTotal = 0;
  double textTotal = 0;
  double programTotal = 0;
  for (auto _ : state) {
    try {
      const qm::test::TempDir bareHome;
      const double bare =
          secondsToFirstFrame(QUILLMOR_BARE_WINDOW_EXE, programEnvironment(bareHome.path()));
      const qm::test::TempDir textHome;
      const double text = secondsToFirstFrame(QUILLMOR_BARE_WINDOW_EXE,
                                              programEnvironment(textHome.path()), "--text");
      const qm::test::TempDir home;
      const double program = secondsToFirstFrame(QUILLMOR_EXE, programEnvironment(home.path()));
      bareTotal += bare;
      textTotal += text;
      programTotal += program;
      state.SetIterationTime(program);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareTotal / n * 1000;
  state.counters["text_ms"] = textTotal / n * 1000;
  state.counters["quillmor_ms"] = programTotal / n * 1000;
  state.counters["ratio"] = textTotal > 0 ? programTotal / textTotal : 0;
  state.counters["ratio_empty"] = bareTotal > 0 ? programTotal / bareTotal : 0;
}
BENCHMARK(StartInTurn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto* paired = reporter.find("StartInTurn")) {
    const double ratio = paired->counters.at("ratio");
    std::printf(
        "\nstart to first frame: quillmor %.1f ms = %.2f x a bare Qt Widgets window with one line "
        "of Chinese text (%.1f ms; medians; target at most 1.2) %s\n= %.2f x the bare window "
        "drawing nothing (%.1f ms)\n",
        paired->counters.at("quillmor_ms"), ratio, paired->counters.at("text_ms"),
        ratio <= 1.2 ? "ok" : "OVER", paired->counters.at("ratio_empty"),
        paired->counters.at("bare_ms"));
  }
  benchmark::Shutdown();
  return 0;
}
