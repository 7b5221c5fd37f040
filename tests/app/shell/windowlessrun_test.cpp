#include "app/main/windowlessrun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "app/main/compositionroot.h"
#include "app/shell/mainwindow.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/httptransport.h"
#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "engine/windowlesslifetime.h"
#include "model/datetime.h"
#include "model/task.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("no request is expected");
  }
};

class QuietDesktop final : public engine::NotificationBackend {
 public:
  bool initialize() override { return true; }
  void show(std::int64_t, const std::string&, const std::string&) override {}
  void close(std::int64_t) override {}
};

// The whole program over fakes, with the windowless run main() makes; the event loop is run for
// real, so that an end of the program is the end of QApplication::exec.
class WindowlessRunTest : public testing::Test {
 protected:
  // As main() runs it: the window's close alone never ends the program.
  WindowlessRunTest() {
    test::widgetApplication();
    QApplication::setQuitOnLastWindowClosed(false);
  }
  ~WindowlessRunTest() override {
    run.reset();
    root.reset();
    QApplication::setQuitOnLastWindowClosed(true);
  }

  CompositionRoot& start(WindowStart windowStart) {
    Platform p;
    p.scheduler = scheduler;
    p.preferences = [this] { return store; };
    p.systemTimeZone = [] { return std::optional<std::string>("UTC"); };
    p.systemLocale = [this] { return locale; };
    p.transport = std::make_shared<NoNetwork>();
    p.databaseFile = [this] { return folder.file("quillmor.db"); };
    p.clipboard = std::make_shared<test::FakeClipboard>();
    p.filePicker = [](QWidget&) { return std::make_unique<test::FakeFilePicker>(); };
    p.registerRoutes = &registerAppRoutes;
    p.notifications = std::make_shared<QuietDesktop>();
    root = std::make_unique<CompositionRoot>(std::move(p));
    root->start(windowStart);
    run = std::make_unique<WindowlessRun>(*root, windowStart == WindowStart::hidden);
    return *root;
  }

  // A stored task of today, due in an hour (UTC), reminder on, with its stored id.
  void storeReminderAnHourAhead() {
    test::ManualScheduler own;
    data::AppDatabase database(folder.file("quillmor.db"), own);
    const model::DateTime due = model::DateTime::nowUtc().plusMicros(3600LL * 1000 * 1000);
    model::Task task;
    task.content = "Stretch";
    task.date = model::DateTime::local(due.year(), due.month(), due.day());
    task.startTime = model::DateTime::local(0, 1, 1, due.hour(), due.minute(), due.second());
    task.timezone = "UTC";
    task.style = model::StyleModel{.reminder = true};
    data::IndependentTasksDao tasks(database);
    const model::UuidBytes uuid = tasks.insertTask(task);
    tasks.setNotificationId(uuid, engine::notificationIdFromUuid(uuid));
  }

  // Runs the event loop (and the manual scheduler) while `step` is called every 50 ms, until the
  // program ends or five seconds pass; gives whether it ended.
  bool endsWhile(const std::function<void()>& step) {
    QTimer pump;
    onTimeout(&pump, [this, step] {
      scheduler->runPending();
      step();
    });
    pump.start(50);
    bool timedOut = false;
    // Its own timer, gone with this call: a deadline left in the event loop would fire into a
    // later test.
    QTimer deadline;
    deadline.setSingleShot(true);
    onTimeout(&deadline, [&timedOut] {
      timedOut = true;
      QApplication::quit();
    });
    deadline.start(5000);
    QApplication::exec();
    return !timedOut;
  }

  void onTimeout(QTimer* timer, std::function<void()> body) {
    QObject::connect(timer, &QTimer::timeout, qApp, std::move(body));
  }

  // The event loop until `done` holds (five seconds at most).
  bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
      QApplication::processEvents();
      scheduler->runPending();
    }
    return done();
  }

  QAction* trayAction(const char* name) const {
    return run->trayMenu() ? run->trayMenu()->findChild<QAction*>(QString::fromLatin1(name))
                           : nullptr;
  }

  std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
  std::string locale = "en-US";
  test::TempDir folder;
  std::unique_ptr<CompositionRoot> root;
  std::unique_ptr<WindowlessRun> run;
};

TEST_F(WindowlessRunTest, AClosedWindowWithAReminderAheadKeepsRunningUntilQuit) {
  storeReminderAnHourAhead();
  CompositionRoot& started = start(WindowStart::shown);
  ASSERT_TRUE(waitFor([&] { return started.notifications()->pendingCount() == 1; }));
  ASSERT_TRUE(started.window().isVisible());
  EXPECT_EQ(run->trayMenu(), nullptr) << "no tray while the window is up";

  started.window().close();
  ASSERT_TRUE(waitFor([&] { return trayAction("trayQuitAction") != nullptr; }));
  EXPECT_FALSE(run->lifetime().windowOpen());
  EXPECT_FALSE(run->lifetime().ending());

  int turns = 0;
  const bool ended = endsWhile([&] {
    // A while without a window first: the program must not end by itself.
    if (++turns == 10) {
      EXPECT_EQ(started.notifications()->pendingCount(), 1u);
      trayAction("trayQuitAction")->trigger();
    }
  });
  EXPECT_TRUE(ended);
  EXPECT_GE(turns, 10) << "it ended before Quit";
}

TEST_F(WindowlessRunTest, AClosedWindowWithNothingAheadEndsTheProgram) {
  CompositionRoot& started = start(WindowStart::shown);
  ASSERT_TRUE(waitFor([&] { return started.window().isVisible(); }));
  started.window().close();
  EXPECT_TRUE(endsWhile([] {}));
}

TEST_F(WindowlessRunTest, AHiddenStartKeepsItsWindowAwayUntilOpenIsChosen) {
  storeReminderAnHourAhead();
  CompositionRoot& started = start(WindowStart::hidden);
  // The work after the first frame runs without one: the reminders are armed.
  ASSERT_TRUE(waitFor([&] { return started.notifications()->pendingCount() == 1; }));
  EXPECT_FALSE(started.window().isVisible());
  ASSERT_NE(trayAction("trayOpenAction"), nullptr);
  EXPECT_EQ(trayAction("trayOpenAction")->text(), QStringLiteral("Open Quillmor"));
  EXPECT_EQ(trayAction("trayQuitAction")->text(), QStringLiteral("Quit"));

  trayAction("trayOpenAction")->trigger();
  ASSERT_TRUE(waitFor([&] { return started.window().isVisible(); }));
  EXPECT_TRUE(run->lifetime().windowOpen());
  EXPECT_TRUE(waitFor([&] { return run->trayMenu() == nullptr; }));
}

TEST_F(WindowlessRunTest, TheTrayMenuSpeaksChinese) {
  storeReminderAnHourAhead();
  locale = "zh-CN";
  start(WindowStart::hidden);
  ASSERT_NE(trayAction("trayOpenAction"), nullptr);
  EXPECT_EQ(trayAction("trayOpenAction")->text(), QStringLiteral("打开墨桐日笺"));
  EXPECT_EQ(trayAction("trayQuitAction")->text(), QStringLiteral("退出"));
}

}  // namespace
}  // namespace qm::app
