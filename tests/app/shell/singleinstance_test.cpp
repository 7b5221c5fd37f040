#include "app/main/singleinstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/pages/common/widgetapplication.h"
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

  test::TempDir dir;
  QString folder = QString::fromStdString(dir.path().string());
};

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
