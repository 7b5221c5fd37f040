#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qm::bench {

// The console output, and the median times of the repeated runs kept by benchmark name, so a
// program can print its ratios after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0;
    double cpu = 0;
    // The benchmark's own counters, as medians too.
    std::map<std::string, double> counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        Times& kept = times[run.run_name.function_name];
        kept = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), {}};
        for (const auto& [name, counter] : run.counters) {
          kept.counters[name] = counter.value;
        }
      }
    }
  }

  // The median times of a benchmark, or nullptr when it did not run repeated.
  const Times* find(const std::string& name) const {
    const auto it = times.find(name);
    return it == times.end() ? nullptr : &it->second;
  }

  std::map<std::string, Times> times;
};

// Two pieces of work timed in turn in each iteration: each as milliseconds per iteration under its
// name, and the first's time over the second's as "ratio".
inline void countInTurn(benchmark::State& state, const char* first,
                        std::chrono::steady_clock::duration firstTotal, const char* second,
                        std::chrono::steady_clock::duration secondTotal) {
  const auto milliseconds = [&](std::chrono::steady_clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters[first] = milliseconds(firstTotal);
  state.counters[second] = milliseconds(secondTotal);
  state.counters["ratio"] = milliseconds(firstTotal) / milliseconds(secondTotal);
}

}  // namespace qm::bench
