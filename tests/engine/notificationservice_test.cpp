/*
 * Drives NotificationService with a hand-moved clock, a hand-moved scheduler and a fake desktop. A
 * scheduled task gets an id derived from its uuid and waits in the service; a timer wakes it, the
 * wall clock decides what is due, and the backend is asked to show it. The desktop is readied on a
 * later scheduler turn, so a test must run pending callbacks or let time pass before it sees an
 * effect. Moving the clock and the scheduler apart imitates a sleeping machine or a changed clock.
 */
#include "engine/notificationservice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/notificationbackend.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/task.h"
#include "tests/support/engine/taskfixtures.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Task;
using model::UuidBytes;

using test::kMinuteMs;

// Records what the service asks of the desktop, in order.
class FakeBackend final : public NotificationBackend {
 public:
  // Counts the request even when the desktop is unavailable, and answers with the flag as it
  // stands at that moment, so a test has to clear the flag before the first initialisation.
  bool initialize() override {
    ++initializations;
    calls.push_back("initialize");
    return available;
  }
  void show(std::int64_t id, const std::string& title, const std::string& body) override {
    // Throws before recording, so a refused notification leaves no trace in the calls.
    if (title == failingTitle) {
      throw std::runtime_error("the desktop refused");
    }
    calls.push_back("show " + std::to_string(id) + " " + title + (body.empty() ? "" : " " + body));
  }
  void close(std::int64_t id) override { calls.push_back("close " + std::to_string(id)); }

  // Leaves out the initialize and close entries, so tests can compare what was displayed without
  // caring about the rest.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [](const std::string& call) { return call.rfind("show ", 0) == 0; });
    return out;
  }

  bool available = true;
  int initializations = 0;
  // The default matches no title scheduled here, so show() throws only after a test names a title
  // to refuse.
  std::string failingTitle = "\x01";
  std::vector<std::string> calls;
};

// Fills all 16 bytes with one value and then overwrites bytes 12 to 15, so the id can be tested
// against different leading bytes.
UuidBytes uuidEndingIn(std::array<std::uint8_t, 4> last, std::uint8_t first = 0xAB) {
  std::vector<std::uint8_t> bytes(16, first);
  std::copy(last.begin(), last.end(), bytes.begin() + 12);
  return UuidBytes(bytes);
}

// A stored task due on 14 March 2025 at that clock time, reminder on, in that zone (none:
// floating).
Task dueTask(std::string content, int hour, int minute = 0,
             std::optional<std::string> zone = std::nullopt) {
  Task task;
  // A fresh uuid per call gives tasks made in the same test separate reminders, since the id comes
  // from the uuid.
  task.uuid = UuidBytes::random();
  task.content = std::move(content);
  task.date = DateTime::local(2025, 3, 14);
  // The year-0 date is a placeholder; the day of the reminder comes from the task's date above.
  task.startTime = DateTime::local(0, 1, 1, hour, minute);
  task.timezone = std::move(zone);
  task.style = model::StyleModel{.reminder = true};
  return task;
}

// Now is 14 March 2025 12:00 UTC: 20:00 in Shanghai (the default zone), 08:00 in New York.
class NotificationServiceTest : public testing::Test {
 protected:
  // Lets time pass on the clock and on the timers together, a second at a time.
  void pass(std::int64_t ms) {
    // Small steps keep a timer callback from reading a clock far ahead of the timer's own time.
    // The last step takes the remainder: 2500 ms runs as 1000, 1000 and 500.
    for (std::int64_t done = 0; done < ms; done += 1000) {
      const std::int64_t step = std::min<std::int64_t>(1000, ms - done);
      // The clock moves first, so a callback run by the scheduler already sees the new time.
      clock.clock().advanceMillis(step);
      scheduler->advance(step);
    }
  }

  std::int64_t utcMicros(int day, int hour, int minute = 0) {
    return DateTime::utc(2025, 3, day, hour, minute).microsSinceEpoch();
  }

  test::ScopedManualClock clock{DateTime::utc(2025, 3, 14, 12)};
  // Scheduler and backend are shared pointers because the service uses them while the tests go on
  // steering and inspecting them; a second service can be given the same scheduler.
  std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
  NotificationService service{"Asia/Shanghai", scheduler, backend};
};

// ---- Ids -------------------------------------------------------------------------------------

struct IdCase {
  std::array<std::uint8_t, 4> lastBytes;
  std::int32_t id;
  // GoogleTest finds this friend by argument lookup and prints, for example, "last bytes 80000001
  // to -2147483647" when a case fails.
  friend void PrintTo(const IdCase& c, std::ostream* out) {
    *out << "last bytes " << std::hex << std::uppercase << std::setfill('0');
    // The width applies to one output only and is set again for each byte. Without the int
    // conversion a byte would print as a character.
    for (const auto byte : c.lastBytes) {
      *out << std::setw(2) << int{byte};
    }
    *out << std::dec << " to " << c.id;
  }
};

class NotificationIdTest : public testing::TestWithParam<IdCase> {};

TEST_P(NotificationIdTest, TheLastFourBytesReadBigEndianAndSignedGiveTheId) {
  // Two different fillers with the same ending must give the same id.
  EXPECT_EQ(notificationIdFromUuid(uuidEndingIn(GetParam().lastBytes)), GetParam().id);
  EXPECT_EQ(notificationIdFromUuid(uuidEndingIn(GetParam().lastBytes, 0x00)), GetParam().id)
      << "the first twelve bytes play no part";
}

// The values sit at the edges of a signed 32-bit number: 0x7FFFFFFF is the largest, and 0x80000000
// turns into the smallest. 0x80000001 is one above that, -2147483647.
INSTANTIATE_TEST_SUITE_P(Table, NotificationIdTest,
                         testing::Values(IdCase{{0x80, 0x00, 0x00, 0x01}, -2147483647},
                                         IdCase{{0xFF, 0xFF, 0xFF, 0xFF}, -1},
                                         IdCase{{0x00, 0x00, 0x00, 0x00}, 0},
                                         IdCase{{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},
                                         IdCase{{0x80, 0x00, 0x00, 0x00}, -2147483647 - 1},
                                         IdCase{{0x12, 0x34, 0x56, 0x78}, 0x12345678}));

// ---- What gets a reminder ----------------------------------------------------------------------

struct GateCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(Task&);
  bool reminded;
  friend void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }
};

// The fixture is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ReminderGateTest : public NotificationServiceTest,
                         public testing::WithParamInterface<GateCase> {};

TEST_P(ReminderGateTest, OnlyALiveTopLevelTaskWithReminderDateAndTimeIsScheduled) {
  // 23:00 is three hours ahead of the fixture's 20:00, so the unchanged task qualifies and a
  // refusal is due to the one change made to it.
  Task task = dueTask("call", 23);
  GetParam().change(task);
  const std::optional<std::int64_t> id = service.scheduleTaskReminder(task);
  if (GetParam().reminded) {
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, notificationIdFromUuid(*task.uuid));
    EXPECT_EQ(service.pendingCount(), 1u);
  } else {
    EXPECT_EQ(id, std::nullopt);
    // A refused task must leave nothing waiting, besides returning no id.
    EXPECT_EQ(service.pendingCount(), 0u);
  }
}

// One case leaves the task alone and the others break a single condition each, so a failure points
// to its rule. The last one is due at 19:59, a minute before now.
INSTANTIATE_TEST_SUITE_P(
    Table, ReminderGateTest,
    testing::Values(
        GateCase{"a task due tonight with its reminder on", [](Task&) {}, true},
        GateCase{"a task without uuid", [](Task& task) { task.uuid.reset(); }, false},
        GateCase{"a task without style", [](Task& task) { task.style.reset(); }, false},
        GateCase{"a task with its reminder off", [](Task& task) { task.style->reminder = false; },
                 false},
        GateCase{"a task without date", [](Task& task) { task.date.reset(); }, false},
        GateCase{"a task without start time", [](Task& task) { task.startTime.reset(); }, false},
        GateCase{"a sub-task", [](Task& task) { task.link.parentId = UuidBytes::random(); }, false},
        GateCase{"a done task", [](Task& task) { task.done = true; }, false},
        GateCase{"a deleted task", [](Task& task) { task.deleted = true; }, false},
        GateCase{"a task whose time has passed",
                 [](Task& task) { task.startTime = DateTime::local(0, 1, 1, 19, 59); }, false}),
    [](const testing::TestParamInfo<GateCase>& testCase) {
      // GoogleTest allows no spaces in a parameter name, so the readable descriptions are
      // converted.
      return test::caseName(testCase.param.name);
    });

TEST_F(NotificationServiceTest, AZonedTaskIsRemindedInItsOwnZoneAndAFloatingOneInTheDefault) {
  // 10:00 in New York is 14:00 UTC, still to come; 10:00 in Shanghai would be long past.
  const Task newYork = dueTask("new york", 10, 0, "America/New_York");
  ASSERT_TRUE(service.scheduleTaskReminder(newYork).has_value());
  EXPECT_EQ(service.pendingAt(notificationIdFromUuid(*newYork.uuid)), utcMicros(14, 14));

  // Both forms of a floating task use the service's zone: 23:15 in Shanghai is 15:15 UTC.
  for (const std::optional<std::string>& none :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const Task floating = dueTask("floating", 23, 15, none);
    ASSERT_TRUE(service.scheduleTaskReminder(floating).has_value());
    EXPECT_EQ(service.pendingAt(notificationIdFromUuid(*floating.uuid)), utcMicros(14, 15, 15));
  }

  // The same clock time that worked for New York is refused here, because in Shanghai it was 02:00
  // UTC, ten hours ago.
  EXPECT_EQ(service.scheduleTaskReminder(dueTask("shanghai", 10, 0, "Asia/Shanghai")),
            std::nullopt);
}

TEST_F(NotificationServiceTest, AnUnknownZoneFailsTheSchedule) {
  EXPECT_THROW(service.scheduleTaskReminder(dueTask("nowhere", 23, 0, "Mars/Olympus")),
               model::UnknownZoneError);
  // Constructing the service with an unknown zone succeeds; the error appears once a floating task
  // needs that default.
  NotificationService lost{"Atlantis/Capital", scheduler, backend};
  EXPECT_THROW(lost.scheduleTaskReminder(dueTask("floating", 23)), model::UnknownZoneError);
  EXPECT_EQ(service.pendingCount(), 0u);
}

TEST_F(NotificationServiceTest, ATimeBeforeNowGivesNoneAndNowItselfIsShownAtOnce) {
  const DateTime now = DateTime::nowUtc();
  // The limit is exact to the microsecond: one before now is refused, while now itself is accepted
  // and shown as soon as the pending callbacks run.
  EXPECT_EQ(service.scheduleAt("late", 5, now.plusMicros(-1)), std::nullopt);
  EXPECT_EQ(service.scheduleAt("now", 6, now), 6);
  scheduler->runPending();
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show 6 now"});
}

// ---- Services side by side and their initialisation --------------------------------------------

// Nothing is kept beside the objects: a second service has its own zone, schedule and desktop,
// and its end cancels only its own timer.
TEST_F(NotificationServiceTest, TwoServicesKeepTheirOwnZoneScheduleAndDesktop) {
  // The second service has its own desktop but shares the scheduler, so timers of both sit in one
  // queue and a wrong cancellation would be noticed.
  auto otherBackend = std::make_shared<FakeBackend>();
  auto other = std::make_unique<NotificationService>("America/New_York", scheduler, otherBackend);
  EXPECT_EQ(service.defaultTimezone(), "Asia/Shanghai");
  EXPECT_EQ(other->defaultTimezone(), "America/New_York");

  // 23:00 without a zone: 15:00 UTC in Shanghai, 03:00 UTC the next day in New York.
  const Task task = dueTask("Stretch", 23);
  const std::optional<std::int64_t> id = service.scheduleTaskReminder(task);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(other->pendingCount(), 0U);
  // The id depends on the uuid alone, so both services return the same number for different
  // moments.
  ASSERT_EQ(other->scheduleTaskReminder(task), id);
  EXPECT_EQ(service.pendingAt(*id), utcMicros(14, 15));
  EXPECT_EQ(other->pendingAt(*id), utcMicros(15, 3));

  other->cancel(*id);
  EXPECT_EQ(service.pendingAt(*id), utcMicros(14, 15));
  // Scheduled again so that the service has a reminder waiting when it is destroyed on the next
  // line.
  ASSERT_EQ(other->scheduleTaskReminder(task), id);
  other.reset();
  // Sixteen hours lead to 04:00 UTC the next day, past both 15:00 and 03:00 UTC, so a surviving
  // timer of the ended service would have fired.
  pass(16 * 60 * kMinuteMs);
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show " + std::to_string(*id) + " Stretch"});
  EXPECT_TRUE(otherBackend->shown().empty());
  EXPECT_EQ(scheduler->pendingCount(), 0U) << "the ended service left no timer behind";
}

TEST_F(NotificationServiceTest, TwoInitialisationsUnderWayReadyTheDesktopOnceAndBothComplete) {
  int completed = 0;
  // The completion runs on a scheduler turn, so the counter stays at zero until the pending
  // callbacks are run.
  service.initialize().onComplete([&](const std::monostate&) { ++completed; });
  // A reminder scheduled before the first initialisation has run asks for one too.
  ASSERT_TRUE(service.scheduleTaskReminder(dueTask("early", 23)).has_value());
  service.initialize().onComplete([&](const std::monostate&) { ++completed; });
  EXPECT_FALSE(service.initialized()) << "the desktop is readied on a later turn";
  EXPECT_EQ(backend->initializations, 0);

  scheduler->runPending();
  EXPECT_TRUE(service.initialized());
  // Three requests were made, two explicit and one by scheduling, yet the desktop was asked once,
  // and both callers are told.
  EXPECT_EQ(backend->initializations, 1);
  EXPECT_EQ(completed, 2);

  // A later caller is still answered, without the desktop being readied again.
  service.initialize().onComplete([&](const std::monostate&) { ++completed; });
  scheduler->runPending();
  EXPECT_EQ(completed, 3);
  EXPECT_EQ(backend->initializations, 1);
}

TEST_F(NotificationServiceTest,
       WithoutADesktopServiceSchedulingStillGivesTheIdAndAWarningIsLogged) {
  backend->available = false;
  std::vector<std::string> warnings;
  // Declared after the vector it fills, so the sink is gone before the vector is destroyed.
  model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  EXPECT_TRUE(service.notificationsAvailable()) << "not known before the desktop is asked";
  const Task task = dueTask("unseen", 20, 30);
  // The id is returned although the desktop will turn out to be missing; availability is learned
  // later.
  EXPECT_EQ(service.scheduleTaskReminder(task), notificationIdFromUuid(*task.uuid));
  // One minute beyond the 20:30 reminder, so its time has certainly come and show() was still not
  // called.
  pass(31 * kMinuteMs);
  EXPECT_TRUE(backend->shown().empty());
  EXPECT_FALSE(service.notificationsAvailable());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings.front().find("unavailable"), std::string::npos);
}

// ---- Firing and cancelling -----------------------------------------------------------------

TEST_F(NotificationServiceTest, AReminderIsShownWhenTheClockReachesItsTimeThroughHourlyWakeUps) {
  // 21:30 in Shanghai: an hour and a half from now.
  const Task task = dueTask("stretch", 21, 30);
  // The wait is longer than the one-hour limit on a timer, so it takes two: 60 minutes and then
  // the remaining 30.
  const std::int64_t id = *service.scheduleTaskReminder(task);
  pass(60 * kMinuteMs);
  EXPECT_TRUE(backend->shown().empty());
  // Stops at 21:29:59, to catch a reminder that goes out on a wake-up before its time.
  pass(30 * kMinuteMs - 1000);
  EXPECT_TRUE(backend->shown().empty()) << "a second early";
  pass(1000);
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show " + std::to_string(id) + " stretch"});
  EXPECT_EQ(service.pendingCount(), 0u);
  EXPECT_EQ(scheduler->pendingCount(), 0u) << "no timer is left once nothing is pending";
  pass(120 * kMinuteMs);
  EXPECT_EQ(backend->shown().size(), 1u) << "a reminder is shown once";
}

TEST_F(NotificationServiceTest, TheTimerNeverWaitsLongerThanAnHourSoASuspendedMachineCatchesUp) {
  service.scheduleAt("in five hours", 1, DateTime::nowUtc().plusMicros(5LL * 3600 * 1000000));
  // Gets the initialisation out of the way, so that what remains is the timer alone.
  scheduler->runPending();
  // The machine sleeps for six hours: the wall clock jumps, the timer's own time does not.
  clock.clock().advanceMillis(6 * 60 * kMinuteMs);
  EXPECT_TRUE(backend->shown().empty());
  // The timer's hour ends and the clock already stands past the five hours. A timer set for the
  // full five would still have four to go.
  scheduler->advance(60 * kMinuteMs);
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show 1 in five hours"});
}

TEST_F(NotificationServiceTest, ATimerThatWakesBeforeTheClockHasReachedTheTimeWaitsAgain) {
  service.scheduleAt("half an hour", 2, DateTime::nowUtc().plusMicros(30LL * 60 * 1000000));
  // The timer runs on time but the wall clock was set back ten minutes meanwhile.
  clock.clock().advanceMillis(20 * kMinuteMs);
  // The timer has run its 30 minutes while the clock shows 20, so the wake-up finds nothing due
  // and has to wait for the missing 10.
  scheduler->advance(30 * kMinuteMs);
  EXPECT_TRUE(backend->shown().empty());
  pass(10 * kMinuteMs);
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show 2 half an hour"});
}

TEST_F(NotificationServiceTest, CancellingDropsThePendingReminderAndClosesItsNotification) {
  const std::int64_t kept = *service.scheduleTaskReminder(dueTask("kept", 20, 20));
  const Task dropped = dueTask("dropped", 20, 10);
  const std::int64_t droppedId = *service.scheduleTaskReminder(dropped);
  // The desktop is initialised here, before the cancellation, so the close request has somewhere
  // to go.
  scheduler->runPending();
  service.cancelReminder(droppedId);
  EXPECT_EQ(service.pendingAt(droppedId), std::nullopt);
  // The close is sent although the notification has not been shown yet.
  EXPECT_EQ(backend->calls.back(), "close " + std::to_string(droppedId));
  pass(25 * kMinuteMs);
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show " + std::to_string(kept) + " kept"});

  service.cancel(12345);
  EXPECT_EQ(backend->calls.back(), "close 12345") << "an unknown id is the desktop's to ignore";
}

TEST_F(NotificationServiceTest, SchedulingAnIdAgainReplacesItsReminderAndDueOnesGoOutInTimeOrder) {
  service.scheduleAt("first draft", 3, DateTime::nowUtc().plusMicros(10LL * 60 * 1000000));
  // The same id takes the place of the first entry, title and time included, so two reminders wait
  // rather than three.
  service.scheduleAt("renamed", 3, DateTime::nowUtc().plusMicros(20LL * 60 * 1000000));
  service.scheduleAt("earlier", 4, DateTime::nowUtc().plusMicros(15LL * 60 * 1000000));
  EXPECT_EQ(service.pendingCount(), 2u);
  // Twelve minutes pass the replaced reminder's ten, so silence here proves it is gone.
  pass(12 * kMinuteMs);
  EXPECT_TRUE(backend->shown().empty());
  pass(10 * kMinuteMs);
  // "earlier" was scheduled last but is due at 15 minutes, ahead of "renamed" at 20; the due time
  // sets the order.
  EXPECT_EQ(backend->shown(), (std::vector<std::string>{"show 4 earlier", "show 3 renamed"}));
}

TEST_F(NotificationServiceTest, AReminderTheDesktopRefusesIsLoggedAndTheOthersStillGoOut) {
  std::vector<std::string> errors;
  model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::error) {
      errors.emplace_back(message);
    }
  });
  backend->failingTitle = "refused";
  // Both are due at the same instant, so the refusal comes while the other is still to be
  // delivered.
  const DateTime soon = DateTime::nowUtc().plusMicros(60 * 1000000);
  service.scheduleAt("refused", 7, soon);
  service.scheduleAt("accepted", 8, soon);
  // The desktop's exception must stay inside the service; escaping through the timer callback, it
  // would end the scheduler's run.
  EXPECT_NO_THROW(pass(2 * kMinuteMs));
  EXPECT_EQ(backend->shown(), std::vector<std::string>{"show 8 accepted"});
  ASSERT_EQ(errors.size(), 1u);
  // The log message names the reminder or the reason, either of which contains this word, so the
  // failure can be traced.
  EXPECT_NE(errors.front().find("refused"), std::string::npos);
}

}  // namespace
}  // namespace qm::engine
