/*
 * Runs the whole program over fakes and checks when it lives on without its window and how the
 * user can end it. A test first stores its reminders in the database file and sets the locale,
 * then calls start(), which builds the CompositionRoot and a WindowlessRun over it. Closing the
 * window leads either to the end of the program or to a tray menu and a desktop notice; opening it
 * again brings a bar that offers Quit. Two loops drive all this: waitFor() polls for a state,
 * while endsWhile() runs QApplication::exec to see whether the program really ends.
 */
#include "app/main/windowlessrun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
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
#include "app/shell/keptrunningbar.h"
#include "app/shell/mainwindow.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/httptransport.h"
#include "engine/keptrunningnotification.h"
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

// Throws straight from send() instead of returning a failed future, so an unexpected request
// cannot pass for an ordinary network error.
class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("no request is expected");
  }
};

// A desktop that draws buttons; it records the notices it shows and the ids it closes.
class QuietDesktop final : public engine::NotificationBackend {
 public:
  // Keeps the callback along with the texts, so that a test can press a button later by passing
  // one of the action keys to chosen.
  struct Notice {
    std::string title;
    std::vector<engine::NotificationAction> actions;
    std::function<void(const std::string&)> chosen;
  };

  bool initialize() override { return true; }
  void show(std::int64_t, const std::string&, const std::string&) override {}
  void close(std::int64_t id) override { closed.push_back(id); }
  // Answers before returning, so the caller must cope with its callback running inside the call.
  void askShowsActions(std::function<void(bool)> answer) override { answer(true); }
  void showNotice(std::int64_t, const std::string& title, const std::string&,
                  const std::vector<engine::NotificationAction>& actions,
                  std::function<void(const std::string&)> chosen) override {
    notices.push_back({title, actions, std::move(chosen)});
  }

  // Closing a notice does not remove it here, so the size counts how many were shown during the
  // test.
  std::vector<Notice> notices;
  std::vector<std::int64_t> closed;
};

// The whole program over fakes, with the windowless run main() makes; the event loop is run for
// real, so that an end of the program is the end of QApplication::exec.
class WindowlessRunTest : public testing::Test {
 protected:
  // As main() runs it: the window's close alone never ends the program.
  WindowlessRunTest() {
    test::widgetApplication();
    // The setting belongs to the whole process and outlives this fixture, so the destructor puts
    // Qt's default back for later tests.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  ~WindowlessRunTest() override {
    // run was built over *root, so it has to go first.
    run.reset();
    root.reset();
    QApplication::setQuitOnLastWindowClosed(true);
  }

  // Call it once the locale and the stored reminders are in place. The lambdas capture the fixture
  // and read its members when called, so the test keeps control through store, desktop and
  // scheduler afterwards.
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
    p.notifications = desktop;
    root = std::make_unique<CompositionRoot>(std::move(p));
    root->start(windowStart);
    // The second argument tells the run whether it begins without a window, which decides if a
    // tray is there from the outset.
    run = std::make_unique<WindowlessRun>(*root, windowStart == WindowStart::hidden);
    return *root;
  }

  // A stored task of today, due in an hour (UTC) and that many minutes, reminder on, with its
  // stored id.
  void storeReminderAnHourAhead(int minutesMore = 0) {
    // A scheduler and database of its own, both gone when this returns, so the program later opens
    // the file by itself.
    test::ManualScheduler own;
    data::AppDatabase database(folder.file("quillmor.db"), own);
    const model::DateTime due =
        model::DateTime::nowUtc().plusMicros((3600LL + minutesMore * 60LL) * 1000 * 1000);
    model::Task task;
    task.content = "Stretch " + std::to_string(minutesMore);
    // Day and time of day are stored in separate fields, both taken from due. An hour that crosses
    // midnight UTC therefore moves the date as well; the year 0 date in startTime is only a
    // filler.
    task.date = model::DateTime::local(due.year(), due.month(), due.day());
    task.startTime = model::DateTime::local(0, 1, 1, due.hour(), due.minute(), due.second());
    task.timezone = "UTC";
    task.style = model::StyleModel{.reminder = true};
    data::IndependentTasksDao tasks(database);
    const model::UuidBytes uuid = tasks.insertTask(task);
    // The id is derived from the uuid, which is known only once the task has been inserted.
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
    // At 50 ms a turn, a step that acts on turn 10 does so after about half a second, well inside
    // the limit of five seconds.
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
    // exec() returns both when the program quits and when the deadline does it; only the flag
    // tells the two apart.
    return !timedOut;
  }

  void onTimeout(QTimer* timer, std::function<void()> body) {
    QObject::connect(timer, &QTimer::timeout, qApp, std::move(body));
  }

  // The event loop until `done` holds (five seconds at most).
  bool waitFor(const std::function<bool()>& done) {
    // Polls without sleeping and turns both Qt's events and the manual scheduler, since work may
    // pass from one to the other. The condition is asked once more at the end, so a state reached
    // in the last round still counts.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
      QApplication::processEvents();
      scheduler->runPending();
    }
    return done();
  }

  // Gives null both when there is no tray menu and when the menu lacks the action, so a test can
  // wait for it to become non-null.
  QAction* trayAction(const char* name) const {
    return run->trayMenu() ? run->trayMenu()->findChild<QAction*>(QString::fromLatin1(name))
                           : nullptr;
  }

  // The window closed with the reminders read, and the notice it sent.
  void closeWithRemindersPending(std::size_t count) {
    // The reminders must be counted before the close: a window closed with none ahead ends the
    // program instead of sending a notice.
    ASSERT_TRUE(waitFor([&] { return root->notifications()->pendingCount() == count; }));
    ASSERT_TRUE(root->window().isVisible());
    EXPECT_EQ(root->window().keptRunningBar(), nullptr) << "nothing to tell at the first start";
    root->window().close();
    ASSERT_TRUE(waitFor([&] { return !desktop->notices.empty(); }));
  }

  // The window as a later start brings it back, active as the desktop makes it.
  void bringBack() {
    root->showWindow();
    ASSERT_TRUE(waitFor([&] { return root->window().isVisible(); }));
    // Key presses and focus checks need an active window, and visibility alone does not bring
    // that.
    root->window().activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &root->window(); }));
  }

  static QString focused() {
    const QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QStringLiteral("(none)");
  }
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    // The assertion leaves only this helper, not the test that called it.
    ASSERT_NE(target, nullptr) << "no focus for the key";
    QTest::keyClick(target, key, modifiers);
  }
  // The stop Tab reaches first from the window's start.
  static QWidget* firstTabStop(QWidget& window) {
    // The focus chain is a ring, so the walk ends when it meets the window again, and null means
    // no usable stop. Hidden and disabled widgets stay in the chain and have to be skipped.
    for (QWidget* next = window.nextInFocusChain(); next != &window;
         next = next->nextInFocusChain()) {
      if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() && next->isEnabled()) {
        return next;
      }
    }
    return nullptr;
  }
  // Tab (or Shift+Tab) until the control of the name has the focus; false when it never comes
  // within a round of every stop of My Day.
  bool tabTo(const QString& name, bool backwards = false) {
    // Looks before it presses: with the focus already on the control, it sends no key and returns
    // true. The limit of 60 keeps a missing control from looping forever.
    for (int presses = 0; presses < 60 && focused() != name; ++presses) {
      press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
      QApplication::processEvents();
    }
    return focused() == name;
  }

  std::shared_ptr<QuietDesktop> desktop = std::make_shared<QuietDesktop>();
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
  // The tray comes some turns after the close, so its Quit action is awaited rather than read at
  // once.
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
  // Fewer than ten turns would mean the program ended before the test chose Quit, which a true
  // result alone would not show.
  EXPECT_GE(turns, 10) << "it ended before Quit";
}

TEST_F(WindowlessRunTest, AClosedWindowWithNothingAheadEndsTheProgram) {
  CompositionRoot& started = start(WindowStart::shown);
  ASSERT_TRUE(waitFor([&] { return started.window().isVisible(); }));
  started.window().close();
  // The step does nothing, so true means the program quit by itself before the deadline.
  EXPECT_TRUE(endsWhile([] {}));
  EXPECT_TRUE(desktop->notices.empty()) << "nothing keeps it, so nothing is told";
}

TEST_F(WindowlessRunTest, ClosedWithRemindersAheadItSaysSoOnTheDesktopAndItsQuitEndsTheProgram) {
  storeReminderAnHourAhead();
  // A second task, due 65 minutes ahead instead of 60, makes the notice use the plural.
  storeReminderAnHourAhead(5);
  start(WindowStart::shown);
  closeWithRemindersPending(2);
  ASSERT_EQ(desktop->notices.size(), 1u);
  EXPECT_EQ(desktop->notices.front().title, "Quillmor keeps running to ring 2 reminders");
  ASSERT_EQ(desktop->notices.front().actions.size(), 1u);
  EXPECT_EQ(desktop->notices.front().actions.front().label, "Quit");

  int turns = 0;
  const bool ended = endsWhile([&] {
    if (++turns == 10) {
      // Answers with the key the notice itself supplied, as a desktop would. The == test sends it
      // once, even if further turns follow before the loop ends.
      desktop->notices.front().chosen(desktop->notices.front().actions.front().key);
    }
  });
  EXPECT_TRUE(ended);
  EXPECT_GE(turns, 10) << "it ended before Quit";
  EXPECT_EQ(root->notifications()->pendingCount(), 2u) << "Quit does not wait for them";
}

TEST_F(WindowlessRunTest, TheWindowBroughtBackTakesTheNoticeBackAndOffersQuitOnItsFirstTabStop) {
  storeReminderAnHourAhead();
  start(WindowStart::shown);
  closeWithRemindersPending(1);
  bringBack();
  // The id must match the one the notice was shown under, or the desktop would leave it standing.
  EXPECT_EQ(desktop->closed, std::vector<std::int64_t>{engine::KeptRunningNotification::kId});
  KeptRunningBar* bar = root->window().keptRunningBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text()->text(), QStringLiteral("Quillmor kept running without its window to "
                                                "ring 1 reminder. After Quit, no reminder rings "
                                                "until it starts again."));
  EXPECT_EQ(bar->quitButton()->text(), QStringLiteral("Quit"));

  // Both ways round the window's stops, the bar's two lie side by side.
  ASSERT_TRUE(tabTo(QStringLiteral("keptRunningQuitButton"))) << focused().toStdString();
  EXPECT_EQ(firstTabStop(root->window()), bar->quitButton()) << "it stands above the pages";
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringLiteral("keptRunningDismissButton"));
  ASSERT_TRUE(tabTo(QStringLiteral("keptRunningDismissButton"), true));
  press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), QStringLiteral("keptRunningQuitButton"));

  int turns = 0;
  const bool ended = endsWhile([&] {
    if (++turns == 5) {
      // Space presses the focused button, which is Quit after the Shift+Tab above. Waiting until
      // turn 5 shows that the bar's mere presence does not end the program.
      press(Qt::Key_Space);
    }
  });
  EXPECT_TRUE(ended);
  EXPECT_GE(turns, 5);
}

TEST_F(WindowlessRunTest, DismissedTheLineGoesTheProgramStaysAndTheNextClosingTellsAgain) {
  storeReminderAnHourAhead();
  // Must be set before start(), which hands the locale to the program.
  locale = "zh-CN";
  start(WindowStart::shown);
  closeWithRemindersPending(1);
  EXPECT_EQ(desktop->notices.front().title, "墨桐日笺仍在后台运行，以发出 1 条提醒");
  bringBack();
  KeptRunningBar* bar = root->window().keptRunningBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(
      bar->text()->text(),
      QStringLiteral("墨桐日笺一直在后台运行，以发出 1 条提醒。退出后，下次启动前不会再有提醒。"));
  EXPECT_EQ(bar->dismissButton()->text(), QStringLiteral("知道了"));
  ASSERT_TRUE(tabTo(QStringLiteral("keptRunningDismissButton")));
  press(Qt::Key_Space);
  EXPECT_FALSE(bar->isVisible());
  // Hiding a focused widget makes Qt move the focus, and a keyboard user needs it to land on
  // something visible.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << "the focus stays on a shown control";
  EXPECT_FALSE(run->lifetime().ending());

  root->window().close();
  // The first notice is still in the list, so two means the second closing told the user again.
  ASSERT_TRUE(waitFor([&] { return desktop->notices.size() == 2; }));
  // A dismissed bar must not come back just because the window closed again.
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowlessRunTest, AHiddenStartTellsNothingButItsWindowOffersQuitWhenItComes) {
  storeReminderAnHourAhead();
  CompositionRoot& started = start(WindowStart::hidden);
  ASSERT_TRUE(waitFor([&] { return started.notifications()->pendingCount() == 1; }));
  EXPECT_TRUE(desktop->notices.empty()) << "a start at login is no closing";
  bringBack();
  KeptRunningBar* bar = started.window().keptRunningBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The window's first focus: a key meant for the page must not quit.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // With the focus inside the bar, a Space typed on arrival could press Quit.
  EXPECT_FALSE(bar->isAncestorOf(QApplication::focusWidget())) << focused().toStdString();
  EXPECT_TRUE(QApplication::focusWidget()->isVisible());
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
  // The tray goes away only on a later turn after the window has come up, hence the wait.
  EXPECT_TRUE(waitFor([&] { return run->trayMenu() == nullptr; }));
}

TEST_F(WindowlessRunTest, TheTrayMenuSpeaksChinese) {
  storeReminderAnHourAhead();
  locale = "zh-CN";
  start(WindowStart::hidden);
  // Nothing is awaited here: after a hidden start the tray menu already exists when start()
  // returns, unlike after a close.
  ASSERT_NE(trayAction("trayOpenAction"), nullptr);
  EXPECT_EQ(trayAction("trayOpenAction")->text(), QStringLiteral("打开墨桐日笺"));
  EXPECT_EQ(trayAction("trayQuitAction")->text(), QStringLiteral("退出"));
}

}  // namespace
}  // namespace qm::app
