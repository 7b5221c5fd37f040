#pragma once

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qm::bench {

// What the window must never go without: a turn of the event loop at least this often.
constexpr std::chrono::milliseconds kLoopGapTarget{1000};

// How the event loop of this thread turned while a case ran.
struct LoopGap {
  // The longest time between two turns, or from the start to the first turn.
  std::chrono::steady_clock::duration longest{};
  long turns = 0;
  // The case said it was over before the time was up.
  bool ended = false;
  std::chrono::steady_clock::duration elapsed{};

  double longestMs() const { return std::chrono::duration<double, std::milli>(longest).count(); }
};

// Calls `start`, which sets the case in motion, then runs this thread's event loop until `ended`
// says the case is over (asked at every turn, and free to do the case's work of that turn) or,
// when it never does or is empty, for `most`.
// A zero timer marks the turns; what `start` itself does on this thread counts as a gap, as it
// would keep the window from drawing.
inline LoopGap measureLoopGap(const std::function<void()>& start,
                              const std::function<bool()>& ended, std::chrono::milliseconds most) {
  using Clock = std::chrono::steady_clock;
  LoopGap gap;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(0);
  const Clock::time_point began = Clock::now();
  Clock::time_point last = began;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const Clock::time_point now = Clock::now();
    gap.longest = std::max(gap.longest, now - last);
    last = now;
    ++gap.turns;
    if (ended && ended()) {
      // What the last question did on this thread holds the loop as much as any other work.
      gap.longest = std::max(gap.longest, Clock::now() - now);
      gap.ended = true;
      loop.quit();
    } else if (now - began >= most) {
      loop.quit();
    }
  });
  start();
  tick.start();
  loop.exec();
  gap.elapsed = Clock::now() - began;
  return gap;
}

// The counters of one iteration's case, kept over the iterations of a run: the longest gap in
// ms and the turns. A case that did not end by itself is an error.
class LoopGapCounters {
 public:
  void add(const LoopGap& gap) {
    m_longest = std::max(m_longest, gap.longestMs());
    m_turns += gap.turns;
  }
  void report(benchmark::State& state) const {
    state.counters["longest_gap_ms"] = m_longest;
    state.counters["turns"] =
        benchmark::Counter(static_cast<double>(m_turns), benchmark::Counter::kAvgIterations);
  }

 private:
  double m_longest = 0;
  long m_turns = 0;
};

// The console output, and the longest gap of every run of a benchmark, so that the program prints
// each case beside the target at the end.
class LoopGapReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto counter = run.counters.find("longest_gap_ms");
      if (run.run_type != Run::RT_Iteration || run.error_occurred ||
          counter == run.counters.end()) {
        continue;
      }
      std::vector<double>& kept = m_gaps[run.run_name.function_name];
      kept.push_back(counter->second.value);
    }
  }

  // "<what>: longest gap 12 ms (median 3 ms of 5 runs), target 1000 ms ok", for a benchmark that
  // ran.
  void print(const std::string& name, const char* what) const {
    const auto it = m_gaps.find(name);
    if (it == m_gaps.end() || it->second.empty()) {
      std::printf("%s: did not run\n", what);
      return;
    }
    std::vector<double> gaps = it->second;
    std::sort(gaps.begin(), gaps.end());
    const double longest = gaps.back();
    const double median = gaps[gaps.size() / 2];
    const auto target = static_cast<double>(kLoopGapTarget.count());
    std::printf("%s: longest gap %.1f ms (median %.1f ms of %zu runs), target %.0f ms %s\n", what,
                longest, median, gaps.size(), target, longest <= target ? "ok" : "OVER");
  }

 private:
  std::map<std::string, std::vector<double>> m_gaps;
};

}  // namespace qm::bench
