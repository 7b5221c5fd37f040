#include "app/main/singleinstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/pages/common/widgetapplication.h"
#include "tests/support/localpeer.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public testing::Test {
 protected:
  SingleInstanceTest() { test::widgetApplication(); }

  // A later start's claim on a thread of its own, while this thread runs the event loop that
  // serves the first one.
  SingleInstance::Claim laterClaim(std::chrono::milliseconds patience) {
    std::atomic<bool> done = false;
    std::optional<SingleInstance::Claim> claim;
    std::thread later([&] {
      SingleInstance instance(folder);
      claim = instance.claim(patience);
      done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    later.join();
    return *claim;
  }

  // Turns of the event loop, as a zero-timer counts them.
  static void turns(int count) {
    int fired = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] { ++fired; });
    tick.start();
    while (fired < count) {
      QApplication::processEvents();
    }
  }

  // Connections that are not a later start, opened while the event loop turns (the program's
  // queue of connections is short), and left for it to take.
  std::vector<std::unique_ptr<test::LocalPeer>> openPeers(std::size_t count) {
    const std::string path = (dir.path() / "quillmor.socket").string();
    std::vector<std::unique_ptr<test::LocalPeer>> peers;
    while (peers.size() < count) {
      auto peer = std::make_unique<test::LocalPeer>(path);
      while (!peer->tryConnect()) {
        turns(1);
      }
      peers.push_back(std::move(peer));
    }
    turns(2);
    return peers;
  }

  test::TempDir dir;
  QString folder = QString::fromStdString(dir.path().string());
};

// What the program did with a connection, as the connection sees it.
enum class Fate { held, answered, closed, garbled };

std::ostream& operator<<(std::ostream& out, Fate fate) {
  constexpr const char* kNames[] = {"held", "answered", "closed", "garbled"};
  return out << kNames[static_cast<int>(fate)];
}

Fate fateOf(test::LocalPeer& peer) {
  peer.poll();
  if (peer.received() == "ok\n") {
    return Fate::answered;
  }
  if (!peer.received().empty()) {
    return Fate::garbled;
  }
  return peer.closed() ? Fate::closed : Fate::held;
}

// More connections than the program holds at once, each sending the same pieces (one piece per
// turn of the event loop to every one of them) before a later start claims and after it.
struct CrowdCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  // What becomes of those the program still held when the later start came.
  Fate fate;
};

void PrintTo(const CrowdCase& crowd, std::ostream* out) {
  *out << crowd.name;
}

class SingleInstanceCrowdTest : public SingleInstanceTest,
                                public testing::WithParamInterface<CrowdCase> {};

constexpr std::size_t kCrowd = 20;
static_assert(kCrowd > SingleInstance::kHeldConnections);

TEST_P(SingleInstanceCrowdTest, ALaterStartHandsOverWhileTheConnectionsAreOpen) {
  // GIVEN a serving program whose connections never reach their deadline here
  SingleInstance first(folder, std::chrono::hours(1));
  ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
  int shown = 0;
  first.serve([&] { ++shown; });
  auto peers = openPeers(kCrowd);
  for (const std::string& piece : GetParam().before) {
    for (auto& peer : peers) {
      peer->send(piece);
    }
    turns(2);
  }
  ASSERT_EQ(shown, 0);

  // WHEN a later start claims
  EXPECT_EQ(laterClaim(5s), SingleInstance::Claim::handedOver);
  EXPECT_EQ(shown, 1);
  for (const std::string& piece : GetParam().after) {
    for (auto& peer : peers) {
      peer->send(piece);
    }
    turns(2);
  }
  turns(2);

  // THEN the oldest made room for the newer ones and the later start, and the window was shown
  // once per request that came in full
  const std::size_t dropped = kCrowd - (SingleInstance::kHeldConnections - 1);
  int answered = 0;
  for (std::size_t i = 0; i < kCrowd; ++i) {
    const Fate fate = fateOf(*peers[i]);
    EXPECT_EQ(fate, i < dropped ? Fate::closed : GetParam().fate) << "connection " << i;
    answered += fate == Fate::answered ? 1 : 0;
  }
  EXPECT_EQ(shown, 1 + answered);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, SingleInstanceCrowdTest,
    testing::Values(
        CrowdCase{"SendingNothing", {}, {}, Fate::held},
        CrowdCase{"SendingTheRequestByteByByte", {"s", "h", "o"}, {"w", "\n"}, Fate::answered},
        CrowdCase{"SendingTheRequestWithoutItsNewline", {"show"}, {}, Fate::held},
        CrowdCase{"SendingJunkBeyondTheBoundWithoutANewline",
                  {std::string(40, 'x'), std::string(40, 'x')},
                  {},
                  Fate::closed},
        CrowdCase{"SendingALineThatIsNotTheRequest", {"open\n"}, {}, Fate::closed},
        CrowdCase{"SendingTheRequestAfterAnotherLine", {"open\nshow\n"}, {}, Fate::closed}),
    [](const testing::TestParamInfo<CrowdCase>& crowd) { return crowd.param.name; });

TEST_F(SingleInstanceTest, TheConnectionThatMakesRoomIsTheOneHeardFromLeastRecently) {
  SingleInstance first(folder, std::chrono::hours(1));
  ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
  int shown = 0;
  first.serve([&] { ++shown; });
  auto peers = openPeers(SingleInstance::kHeldConnections);
  // The oldest is on its way with the request; the second oldest has said nothing yet.
  peers[0]->send("sho");
  turns(2);

  peers.push_back(std::move(openPeers(1).front()));
  EXPECT_EQ(fateOf(*peers[1]), Fate::closed);
  peers[0]->send("w\n");
  turns(2);
  EXPECT_EQ(fateOf(*peers[0]), Fate::answered);
  EXPECT_EQ(shown, 1);
  for (std::size_t i = 2; i < peers.size(); ++i) {
    EXPECT_EQ(fateOf(*peers[i]), Fate::held) << "connection " << i;
  }
}

TEST_F(SingleInstanceTest, AConnectionThatDoesNotSendTheRequestInTimeIsClosed) {
  SingleInstance first(folder, 20ms);
  ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
  int shown = 0;
  first.serve([&] { ++shown; });
  auto peers = openPeers(3);
  peers[2]->send("sho");

  QElapsedTimer guard;
  guard.start();
  const auto allClosed = [&] {
    for (auto& peer : peers) {
      if (fateOf(*peer) != Fate::closed) {
        return false;
      }
    }
    return true;
  };
  while (!allClosed() && guard.elapsed() < 10000) {
    turns(1);
  }
  for (auto& peer : peers) {
    EXPECT_EQ(fateOf(*peer), Fate::closed);
  }
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(laterClaim(5s), SingleInstance::Claim::handedOver);
  EXPECT_EQ(shown, 1);
}

// The descriptors this process has open.
std::size_t openFiles() {
  return static_cast<std::size_t>(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST_F(SingleInstanceTest, StoppingAndTheEndCloseTheConnectionsStillHeld) {
  for (const bool stops : {true, false}) {
    SCOPED_TRACE(stops ? "stopServing" : "destruction");
    const std::size_t before = openFiles();
    std::vector<std::unique_ptr<test::LocalPeer>> peers;
    {
      SingleInstance first(folder, std::chrono::hours(1));
      ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
      first.serve([] {});
      peers = openPeers(3);
      peers[1]->send("sho");
      turns(2);
      for (auto& peer : peers) {
        ASSERT_EQ(fateOf(*peer), Fate::held);
      }
      if (stops) {
        first.stopServing();
        for (auto& peer : peers) {
          EXPECT_EQ(fateOf(*peer), Fate::closed);
        }
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/quillmor.socket")));
      }
    }
    for (auto& peer : peers) {
      EXPECT_EQ(fateOf(*peer), Fate::closed);
    }
    peers.clear();
    turns(2);
    EXPECT_EQ(openFiles(), before);
  }
}

TEST_F(SingleInstanceTest, TheFirstClaimServesAndALaterOneHandsOverToIt) {
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
  int shown = 0;
  first.serve([&] { ++shown; });

  EXPECT_EQ(laterClaim(5s), SingleInstance::Claim::handedOver);
  EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, ALockWhoseHolderDoesNotAnswerFailsOnceThePatienceIsUsedUp) {
  SingleInstance silent(folder);
  ASSERT_EQ(silent.claim(1s), SingleInstance::Claim::first);
  // Never serves: the later start gets no answer.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(laterClaim(300ms), SingleInstance::Claim::failed);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

TEST_F(SingleInstanceTest, ASocketFileLeftWithoutALockIsReplacedAndTheEndRemovesBoth) {
  {
    QFile left(folder + QStringLiteral("/quillmor.socket"));
    ASSERT_TRUE(left.open(QFile::WriteOnly));
  }
  {
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    first.serve([] {});
    EXPECT_EQ(laterClaim(5s), SingleInstance::Claim::handedOver);
  }
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/quillmor.socket")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/quillmor.lock")));
}

TEST_F(SingleInstanceTest, ALockFileWhoseHolderDiedIsTakenOverAndTheEndRemovesIt) {
  // What a killed program leaves: the file, with nobody holding its lock.
  {
    QFile left(folder + QStringLiteral("/quillmor.lock"));
    ASSERT_TRUE(left.open(QFile::WriteOnly));
    left.write("4242\nquillmor\nelsewhere\n");
  }
  {
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    first.serve([] {});
    EXPECT_EQ(laterClaim(5s), SingleInstance::Claim::handedOver) << "the lock is held again";
  }
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/quillmor.lock")));
}

TEST_F(SingleInstanceTest, AfterTheHolderStopsServingALaterStartWaitsForTheLock) {
  auto first = std::make_unique<SingleInstance>(folder);
  ASSERT_EQ(first->claim(1s), SingleInstance::Claim::first);
  first->serve([] {});
  first->stopServing();
  std::atomic<bool> done = false;
  std::optional<SingleInstance::Claim> claim;
  std::thread later([&] {
    SingleInstance instance(folder);
    claim = instance.claim(5s);
    done = true;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(done) << "nobody answers, and the lock is still held";
  first.reset();
  later.join();
  EXPECT_EQ(claim, SingleInstance::Claim::first);
}

}  // namespace
}  // namespace qm::app
