#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace qm::bench
