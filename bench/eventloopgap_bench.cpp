// The longest gap between two turns of the UI thread's event loop while a case runs, beside the
// target of 1 s (the window draws and answers only between turns), on the offscreen platform.
// The cases of the single-instance socket: other programs of the user hold 20 connections to the
// running program that stay silent, send the request a byte at a time or send junk, and a later
// start hands over meanwhile; beside that hand-over alone in the same run. The others run on a
// thread of their own, as they would in processes of their own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main/singleinstance.h"
#include "bench/loopgap.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/localpeer.h"
#include "tests/support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using qm::app::SingleInstance;
using Peers = std::vector<std::unique_ptr<qm::test::LocalPeer>>;

constexpr int kCrowd = 20;
// As the program's own later start waits.
constexpr auto kPatience = 10s;
// Long enough for the event loop to turn in between (it spins on the zero timer meanwhile).
constexpr auto kBetweenPieces = 1ms;

void openPeers(Peers& peers, const std::string& path, int count) {
  for (int i = 0; i < count; ++i) {
    auto peer = std::make_unique<qm::test::LocalPeer>(path);
    // The running program takes them as its event loop turns.
    while (!peer->tryConnect()) {
      std::this_thread::sleep_for(kBetweenPieces);
    }
    peers.push_back(std::move(peer));
  }
}

void sendPieces(Peers& peers, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    for (auto& peer : peers) {
      peer->send(piece);
    }
    std::this_thread::sleep_for(kBetweenPieces);
  }
}

// What the other programs do before the later start claims and after it; the second gives the
// number of requests of theirs the running program answered.
struct Crowd {
  std::function<void(Peers&, const std::string&)> before;
  std::function<int(Peers&)> after;
};

const Crowd kNobody{[](Peers&, const std::string&) {}, [](Peers&) { return 0; }};

const Crowd kIdle{[](Peers& peers, const std::string& path) { openPeers(peers, path, kCrowd); },
                  [](Peers&) { return 0; }};

const Crowd kSlow{[](Peers& peers, const std::string& path) {
                    openPeers(peers, path, kCrowd);
                    sendPieces(peers, {"s", "h", "o"});
                  },
                  [](Peers& peers) {
                    sendPieces(peers, {"w", "\n"});
                    // Each is answered or, if it made room for a newer one, closed.
                    int answered = 0;
                    for (auto& peer : peers) {
                      const auto until = std::chrono::steady_clock::now() + 5s;
                      peer->poll();
                      while (!peer->closed() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(kBetweenPieces);
                        peer->poll();
                      }
                      answered += peer->received() == "ok\n" ? 1 : 0;
                    }
                    return answered;
                  }};

const Crowd kGarbage{[](Peers& peers, const std::string& path) {
                       openPeers(peers, path, kCrowd);
                       for (int i = 0; i < kCrowd; ++i) {
                         peers[static_cast<std::size_t>(i)]->send(
                             i % 2 == 0 ? std::string(200, 'x') : std::string("open\n"));
                       }
                     },
                     [](Peers&) { return 0; }};

void handOverAmong(benchmark::State& state, const Crowd& crowd) {
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    const qm::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    SingleInstance running(folder);
    if (running.claim(1s) != SingleInstance::Claim::first) {
      state.SkipWithError("the first claim did not get the lock");
      return;
    }
    int shown = 0;
    running.serve([&] { ++shown; });
    const std::string path = running.socketPath().toStdString();
    // Touched by the others' thread only, until it is joined.
    Peers peers;
    std::optional<SingleInstance::Claim> claim;
    int answered = 0;
    std::atomic<bool> over = false;
    std::thread others;
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] {
          others = std::thread([&] {
            crowd.before(peers, path);
            SingleInstance later(QString::fromStdString(dir.path().string()));
            claim = later.claim(kPatience);
            answered = crowd.after(peers);
            over = true;
          });
        },
        [&] { return over.load(); }, 30s);
    others.join();
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the case did not end in 30 s");
      return;
    }
    if (claim != SingleInstance::Claim::handedOver) {
      state.SkipWithError("the later start did not hand over");
      return;
    }
    if (shown != 1 + answered) {
      state.SkipWithError("the window was not shown once per request");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

void HandOverAlone(benchmark::State& state) {
  handOverAmong(state, kNobody);
}
void IdleConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kIdle);
}
void SlowConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kSlow);
}
void GarbageConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kGarbage);
}

#define QM_LOOP_GAP_CASE(name) \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
QM_LOOP_GAP_CASE(HandOverAlone);
QM_LOOP_GAP_CASE(IdleConnectionsThenHandOver);
QM_LOOP_GAP_CASE(SlowConnectionsThenHandOver);
QM_LOOP_GAP_CASE(GarbageConnectionsThenHandOver);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  benchmark::Initialize(&argc, argv);
  qm::test::widgetApplication();
  qm::bench::LoopGapReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nthe event loop while a case runs (the window draws only between its turns):\n");
  reporter.print("HandOverAlone", "a later start's hand-over alone");
  reporter.print("IdleConnectionsThenHandOver",
                 "20 silent connections held open, then a later start's hand-over");
  reporter.print("SlowConnectionsThenHandOver",
                 "20 connections sending the request a byte at a time, a hand-over among them");
  reporter.print("GarbageConnectionsThenHandOver",
                 "20 connections sending junk or a wrong line, then a hand-over");
  benchmark::Shutdown();
  return 0;
}
