/*
 * Drives the object that ends the program after its window is closed, using a clock and scheduler
 * moved by hand. The end needs three things together: no open window, the stored reminders read,
 * and no reminder pending. If the last reminder has just rung, a further wait of
 * kAfterLastReminderMs follows; with nothing ahead, the end runs on the next scheduler turn. A
 * second fixture records the hooks that tell when a closed window is kept for reminders and when
 * that is over.
 */
#include "engine/windowlesslifetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "model/datetime.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

using model::DateTime;

// Records the titles in the order they are shown, which lets a test see which reminders have rung
// without a real notification.
class ShownBackend final : public NotificationBackend {
 public:
  bool initialize() override { return true; }
  void show(std::int64_t, const std::string& title, const std::string&) override {
    shown.push_back(title);
  }
  void close(std::int64_t) override {}

  std::vector<std::string> shown;
};

// Now is 14 March 2025 12:00 UTC; the program starts with its window open and the stored
// reminders not armed yet.
class WindowlessLifetimeTest : public testing::Test {
 protected:
  // The clock moves before the scheduler, so callbacks see the time at which they are due. Steps
  // of 100 ms let a timer started by one callback come due later in the same call. Durations are
  // rounded up to whole steps: 250 runs 300 ms.
  void pass(std::int64_t ms) {
    for (std::int64_t done = 0; done < ms; done += 100) {
      clock.clock().advanceMillis(100);
      scheduler->advance(100);
    }
  }

  void remindIn(std::int64_t id, std::int64_t ms) {
    // The due time is taken from the manual clock, in microseconds: 5000 ms is 5,000,000 added to
    // now.
    service.scheduleAt("reminder " + std::to_string(id), id,
                       DateTime::nowUtc().plusMicros(ms * 1000));
  }

  test::ScopedManualClock clock{DateTime::utc(2025, 3, 14, 12)};
  std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
  std::shared_ptr<ShownBackend> backend = std::make_shared<ShownBackend>();
  NotificationService service{"UTC", scheduler, backend};
  int ends = 0;
  // Declared last, after the service, scheduler and counter it works with, so it is destroyed
  // before them. The third argument says whether a window is open at the start.
  WindowlessLifetime lifetime{*scheduler, &service, true, [this] { ++ends; }};
};

TEST_F(WindowlessLifetimeTest, AClosedWindowWithAReminderAheadStaysUntilItHasRung) {
  remindIn(1, 5000);
  lifetime.scheduleRead();
  lifetime.windowClosed();
  scheduler->runPending();
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(lifetime.remindersPending());

  // The reminder is due at exactly 5000 ms, in the last step, so the wait after it has not yet run
  // when the checks below are made.
  pass(5000);
  ASSERT_EQ(backend->shown, std::vector<std::string>{"reminder 1"});
  EXPECT_EQ(ends, 0) << "the notification's message leaves before the end";
  pass(WindowlessLifetime::kAfterLastReminderMs);
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowlessLifetimeTest, OnlyTheLastReminderEndsItAndNotBeforeTheScheduleIsRead) {
  remindIn(1, 1000);
  remindIn(2, 60000);
  lifetime.windowClosed();
  // This covers the first ring and the full wait after it, so an end started by the first reminder
  // would show up here.
  pass(1000 + WindowlessLifetime::kAfterLastReminderMs);
  EXPECT_EQ(ends, 0) << "one reminder is still to ring";

  // Now the window is closed and nothing is pending; the missing scheduleRead() alone holds the
  // end back.
  service.cancel(2);
  pass(WindowlessLifetime::kAfterLastReminderMs);
  EXPECT_EQ(ends, 0) << "the stored reminders are not armed yet: more may come";

  lifetime.scheduleRead();
  scheduler->runPending();
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowlessLifetimeTest, ClosingWithNothingAheadEndsOnTheNextTurn) {
  lifetime.scheduleRead();
  EXPECT_FALSE(lifetime.ending()) << "the window is open";
  lifetime.windowClosed();
  EXPECT_EQ(ends, 0) << "not from within the close";
  scheduler->runPending();
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowlessLifetimeTest, AWindowOpenedBeforeTheEndRunsKeepsTheProgram) {
  remindIn(1, 1000);
  lifetime.scheduleRead();
  lifetime.windowClosed();
  pass(1000);
  ASSERT_EQ(backend->shown.size(), 1u);
  // The window opens during the wait after the last ring. Passing twice that wait shows that the
  // end was dropped, not just postponed.
  lifetime.windowOpened();
  pass(WindowlessLifetime::kAfterLastReminderMs * 2);
  EXPECT_EQ(ends, 0);

  // Closed again, it ends at once: the schedule is empty.
  lifetime.windowClosed();
  scheduler->runPending();
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowlessLifetimeTest, AWindowlessStartEndsOnceTheEmptyScheduleIsRead) {
  // A second lifetime on the same service, started without a window. The fixture's own one still
  // has its window open and adds nothing to ends.
  WindowlessLifetime background{*scheduler, &service, false, [this] { ++ends; }};
  scheduler->runPending();
  EXPECT_EQ(ends, 0) << "the stored reminders may still be armed";
  background.scheduleRead();
  scheduler->runPending();
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowlessLifetimeTest, WithoutANotificationServiceNothingKeepsAClosedWindow) {
  int endsWithout = 0;
  // A null service is a valid argument and counts as having no reminders; the other two conditions
  // still apply.
  WindowlessLifetime bare{*scheduler, nullptr, true, [&] { ++endsWithout; }};
  bare.scheduleRead();
  bare.windowClosed();
  scheduler->runPending();
  EXPECT_EQ(endsWithout, 1);
}

// What the hooks of a closed window that keeps the program were told, in order: "kept N" and
// "released".
class KeptForRemindersTest : public WindowlessLifetimeTest {
 protected:
  // The hooks are set before the test body runs, so no closing can be missed.
  KeptForRemindersTest() {
    lifetime.onKeptForReminders(
        [this](std::size_t n) { told.push_back("kept " + std::to_string(n)); },
        [this] { told.push_back("released"); });
  }
  std::vector<std::string> told;
};

TEST_F(KeptForRemindersTest, AClosingIsToldOnceWithTheCountOnceTheScheduleIsRead) {
  struct Case {
    const char* name;
    bool readBeforeClosing;
  };
  // In this order: the schedule, once read, stays read.
  for (const Case& c : {Case{"closed, then read", false}, Case{"read, then closed", true}}) {
    SCOPED_TRACE(c.name);
    told.clear();
    // Reopening comes before the new reminders, so both rounds close a window that is open and
    // count from there.
    lifetime.windowOpened();
    remindIn(1, 60000);
    remindIn(2, 90000);
    if (c.readBeforeClosing) {
      lifetime.scheduleRead();
    }
    lifetime.windowClosed();
    if (!c.readBeforeClosing) {
      EXPECT_TRUE(told.empty()) << "the count is not known before the stored reminders are read";
      lifetime.scheduleRead();
    }
    // A later read (the database opened again) tells nothing new.
    lifetime.scheduleRead();
    // One second is far short of the first reminder at 60 seconds, so nothing rings and a repeated
    // message would have time to appear.
    pass(1000);
    EXPECT_EQ(told, std::vector<std::string>{"kept 2"});
    // Both are withdrawn so that the next round counts its own two reminders.
    service.cancel(1);
    service.cancel(2);
  }
}

TEST_F(KeptForRemindersTest,
       TheWindowBackOrTheLastReminderRungReleasesItAndAClosingAgainTellsAgain) {
  remindIn(1, 1000);
  remindIn(2, 60000);
  lifetime.scheduleRead();
  lifetime.windowClosed();
  pass(1000);
  EXPECT_EQ(told, std::vector<std::string>{"kept 2"}) << "one of two rang: nothing changes";
  lifetime.windowOpened();
  EXPECT_EQ(told, (std::vector<std::string>{"kept 2", "released"}));

  // The message comes from within windowClosed(), with no scheduler turn needed, and counts what
  // is left: reminder 1 has rung, so one remains.
  lifetime.windowClosed();
  EXPECT_EQ(told, (std::vector<std::string>{"kept 2", "released", "kept 1"}));
  // 1000 and 59000 ms add up to the 60000 at which the second reminder is due. "released" is told
  // at that ring, and the end follows after the wait.
  pass(59000);
  ASSERT_EQ(backend->shown.size(), 2u);
  EXPECT_EQ(told.back(), "released") << "before the end's wait, which follows";
  EXPECT_EQ(ends, 0);
  pass(WindowlessLifetime::kAfterLastReminderMs);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(told, (std::vector<std::string>{"kept 2", "released", "kept 1", "released"}));
}

TEST_F(KeptForRemindersTest, NothingIsToldWithNothingPendingNorForABackgroundStart) {
  lifetime.scheduleRead();
  lifetime.windowClosed();
  scheduler->runPending();
  EXPECT_EQ(ends, 1);

  // Added after the fixture's lifetime has ended, this reminder gives the hidden one something
  // pending; the fixture's hooks must stay silent about it as well.
  remindIn(1, 60000);
  std::vector<std::string> background;
  WindowlessLifetime hidden{*scheduler, &service, false, [] {}};
  hidden.onKeptForReminders([&](std::size_t) { background.push_back("kept"); },
                            [&] { background.push_back("released"); });
  hidden.scheduleRead();
  pass(1000);
  // Opening a first window is no release, because "kept" was never told for this lifetime.
  hidden.windowOpened();
  EXPECT_TRUE(background.empty()) << "its window was never closed";
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace qm::engine
