// The program's life as a process: the real binary over a private profile on the offscreen
// platform, its notifications going to a stand-in server on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/notificationservice.h"
#include "engine/windowlesslifetime.h"
#include "model/datetime.h"
#include "model/task.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

// Made on the first call and shared by all tests of this process, since Qt allows one application
// object at a time. QCoreApplication keeps references to argc and argv, so these are static and
// live as long as it does. QProcess, the bus connection and QTest's waits all rely on its event
// dispatching.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "lifecycle_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's thread storage is gone before static objects are.
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

// Answers Notify, GetCapabilities and CloseNotification, and records what it was asked, in
// order.
class StandInNotifications final : public QDBusVirtualObject {
 public:
  // One Notify call as it arrived. An urgency of -1 means the program sent no such hint; such a
  // call counts among the notices, not the reminders.
  struct Shown {
    std::uint32_t id = 0;
    QString summary;
    QString body;
    QStringList actions;
    int urgency = -1;
    QVariantMap hints;
    int expireTimeout = 0;
  };

  QString introspect(const QString&) const override { return QString(); }
  // Runs on the test's thread when its event loop turns, so the records grow while a test is
  // inside qWait or qWaitFor and stand still between them. Returning false tells Qt that the
  // message was not handled here, and Qt answers the caller with an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QStringLiteral("org.freedesktop.Notifications")) {
      return false;
    }
    const QList<QVariant> args = message.arguments();
    // Summary, body and actions are arguments 3 to 5, the hints are 6 and the timeout is 7. The id
    // of a notification to replace is not looked at: a replacement would be recorded as one more
    // entry with a new id.
    if (message.member() == QStringLiteral("Notify") && args.size() == 8) {
      // The hint map arrives as a QDBusArgument still to be unpacked; qdbus_cast does that, where
      // a plain toMap() would give an empty map.
      const QVariantMap hints = qdbus_cast<QVariantMap>(args.at(6));
      // The id is raised before it is used, so the first notification gets 1 and the reply below
      // sends the same value. Zero is not a valid notification id.
      shown.push_back(
          Shown{++m_lastId, args.at(3).toString(), args.at(4).toString(), args.at(5).toStringList(),
                hints.value(QStringLiteral("urgency"), -1).toInt(), hints, args.at(7).toInt()});
      // Kept for pressButton, which has to address its signal to the connection that showed the
      // notification.
      caller = message.service();
      connection.send(message.createReply(QVariant::fromValue(m_lastId)));
      return true;
    }
    if (message.member() == QStringLiteral("GetCapabilities")) {
      // The list is read at the moment of the question, so a test that wants other capabilities
      // sets them before it starts the program.
      connection.send(message.createReply(QVariant::fromValue(capabilities)));
      return true;
    }
    if (message.member() == QStringLiteral("CloseNotification") && args.size() == 1) {
      // Recorded without checking that the id was ever shown, so a test comparing the whole list
      // also notices a close of a wrong id or a second close.
      closed.push_back(args.at(0).toUInt());
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  QStringList summaries() const {
    QStringList out;
    for (const Shown& one : shown) {
      out << one.summary;
    }
    return out;
  }
  // The reminders: those shown as critical, which stay until seen.
  QStringList reminders() const {
    // Filters the full record on each call and keeps the order of arrival, so comparing the list
    // with one expected entry also proves that the reminder did not ring twice.
    QStringList out;
    for (const Shown& one : shown) {
      if (one.urgency == 2) {
        out << one.summary;
      }
    }
    return out;
  }
  // The other notifications.
  std::vector<Shown> notices() const {
    // Returns copies, which stay valid when a later Notify makes the record grow and move its
    // entries.
    std::vector<Shown> out;
    for (const Shown& one : shown) {
      if (one.urgency != 2) {
        out.push_back(one);
      }
    }
    return out;
  }

  // By default the server draws buttons but does not name persistence; tests add or remove entries
  // for the other kinds of server.
  QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
  std::vector<Shown> shown;
  std::vector<std::uint32_t> closed;
  // The unique name of whoever last called Notify.
  QString caller;

 private:
  std::uint32_t m_lastId = 0;
};

// One run of the program, its standard error kept.
class ProgramRun {
 public:
  // Returns without waiting for the program to come up. The process counts as starting from here
  // on, so running() is already true, and tests wait for a line of its output or for its end.
  ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(QUILLMOR_EXE), arguments);
  }
  // Ends a program that a test leaves running, on purpose or by returning early from a failed
  // ASSERT. A run held in a local of the test body goes before TearDown, so the program is gone
  // before its bus is.
  ~ProgramRun() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool running() const { return m_process.state() != QProcess::NotRunning; }
  // Waits, serving the test's own bus meanwhile, until the program has ended.
  bool ends(int withinMs) {
    // qWaitFor turns the event loop while it polls. QProcess::waitForFinished would block it, and
    // the program's Notify and CloseNotification calls would stay unanswered while the test waits
    // for the end.
    return QTest::qWaitFor([this] { return !running(); }, withinMs);
  }
  int exitCode() const { return m_process.exitCode(); }
  bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
  // Reading drains the process's buffer, so the text is gathered in m_errors and each call returns
  // everything since the start. A line found by one check can therefore be looked for again by a
  // later one.
  QString errors() {
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
    return m_errors;
  }
  QString output() {
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_output;
  }
  // Searches all that was said since the start, so it succeeds at once for a line printed earlier.
  // To wait for a repeated line, tests count its occurrences in errors() instead.
  bool says(const QString& text, int withinMs) {
    return QTest::qWaitFor([&] { return errors().contains(text); }, withinMs);
  }
  // Gives the program no chance to clean up, and waits for its end so that what it leaves on disk
  // can be inspected right after.
  void kill() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }

 private:
  QProcess m_process;
  QString m_errors;
  QString m_output;
};

// The count is left out: the test's close follows the first frame, and the stored reminders are
// read a turn after it, so the close may come before them.
const QString kKeepsRunning = QStringLiteral("the program stays for its pending reminders (");
// These texts are looked for as parts of the program's standard error and must match its wording;
// a changed message there shows up here as a wait that times out.
const QString kEnds = QStringLiteral("No reminder is left to ring: the program ends");
const QString kAskedForWindow = QStringLiteral("A later start asked for the window");
// Serves in two ways: its appearance tells a test that a start got as far as opening its data, and
// its absence that a later start handed over before doing so.
const QString kMaintenance = QStringLiteral("Start-up maintenance:");

// The folders of a private home: its runtime, configuration, data and cache folders.
const char* const kHomeFolders[] = {"run", ".config", ".local", ".local/share", ".cache"};

// An environment of the home alone, with no display and no session bus: these the caller adds.
// The home's folders are made, the runtime folder private as the desktop makes it.
QProcessEnvironment privateHome(const QString& home) {
  // leftInHome() ignores exactly this list, so folders made here do not count as left by the
  // program. The intermediate .local is listed too because the walk over the home meets it on the
  // way to .local/share.
  for (const char* folder : kHomeFolders) {
    EXPECT_TRUE(QDir(home).mkpath(QString::fromLatin1(folder)));
  }
  // Qt warns on standard error when it is asked for a runtime folder with other permissions, and
  // some option cases expect that stream to be empty.
  EXPECT_TRUE(QFile::setPermissions(home + QStringLiteral("/run"),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // Starts from nothing instead of the tester's own environment, so a display, a session bus or a
  // Qt setting of the desktop cannot reach the program.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  // The stored due times are in UTC and the expected texts are English with some Chinese task
  // names, so the zone and a UTF-8 locale are fixed to give the same result on every machine.
  environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
  return environment;
}

// A private home with its own runtime, configuration and documents folders, and a private
// session bus with the stand-in notification server on it.
class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    application();
    const QString home = QString::fromStdString(m_home.path().string());
    m_environment = privateHome(home);
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Documents")));
    QFile userDirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QFile::WriteOnly));
    // Qt resolves the documents folder through this file, which is how the program comes to the
    // folder that databaseFile() points into. Closing the file writes it out before any start.
    userDirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    userDirs.close();
    m_documents = m_home.path() / "Documents";
    m_runtime = home + QStringLiteral("/run");
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is installed by ./dev deps";
    // With --nofork the daemon stays this process's child, so TearDown can end it. The address
    // goes to descriptor 1, its standard output, where it is read below.
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    ASSERT_TRUE(m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // A connection of its own under a fixed name, apart from the default session connection, which
    // would lead to the tester's desktop.
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, kBusName));
    ASSERT_TRUE(
        m_bus->isConnected() &&
        m_bus->registerService(QStringLiteral("org.freedesktop.Notifications")) &&
        m_bus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &standIn));
  }

  // Also runs after a SetUp that stopped early, so both the connection and the daemon may be
  // absent.
  void TearDown() override {
    if (m_bus) {
      m_bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
      // The connection is shared by its QDBusConnection copies and closes when the last one is
      // gone, so this copy is dropped before the name is disconnected.
      m_bus.reset();
      QDBusConnection::disconnectFromBus(kBusName);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
      m_daemon.terminate();
      m_daemon.waitForFinished(5000);
    }
  }

  // A stored task of today with its reminder on, due that many seconds from now (UTC), with the
  // notification id a previous run stored.
  void storeReminderIn(const std::string& content, int seconds) {
    // Scheduler and database are locals of this call, so the test's handle on the file is gone
    // before the program is started on it.
    test::ManualScheduler scheduler;
    data::AppDatabase database(databaseFile(), scheduler);
    // The date is taken from the due time, not from now: at 23:59:58 with 6 seconds, the task is
    // stored for the next day at 00:00:04. Fractions of a second are dropped below, so a reminder
    // can be due up to one second earlier than asked.
    const model::DateTime due =
        model::DateTime::nowUtc().plusMicros(std::int64_t{seconds} * 1000 * 1000);
    model::Task task;
    task.content = content;
    task.date = model::DateTime::local(due.year(), due.month(), due.day());
    // Only the time of day counts here, so it stands on a placeholder date; the day itself is in
    // task.date.
    task.startTime = model::DateTime::local(0, 1, 1, due.hour(), due.minute(), due.second());
    task.timezone = "UTC";
    task.style = model::StyleModel{.reminder = true};
    data::IndependentTasksDao tasks(database);
    const model::UuidBytes uuid = tasks.insertTask(task);
    // The id is derived from the uuid, which exists only once the task is inserted, hence the
    // second write.
    tasks.setNotificationId(uuid, engine::notificationIdFromUuid(uuid));
  }

  // A stored task of today (UTC) without a time.
  void storeTaskOfToday(const std::string& content) {
    test::ManualScheduler scheduler;
    data::AppDatabase database(databaseFile(), scheduler);
    const model::DateTime now = model::DateTime::nowUtc();
    // No start time and no reminder are set, so this task adds a row to today's list without
    // keeping the program alive.
    model::Task task;
    task.content = content;
    task.date = model::DateTime::local(now.year(), now.month(), now.day());
    task.timezone = "UTC";
    data::IndependentTasksDao(database).insertTask(task);
  }

  // Each run gets its own copy of the environment, so a variable set for one start does not reach
  // the next start of the same test. A non-empty variable names a switch that is set to 1.
  std::unique_ptr<ProgramRun> start(QStringList arguments = {}, bool closeAfterFirstFrame = false,
                                    const QString& variable = {}) {
    QProcessEnvironment environment = m_environment;
    if (closeAfterFirstFrame) {
      environment.insert(QStringLiteral("QUILLMOR_CLOSE_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    }
    if (!variable.isEmpty()) {
      environment.insert(variable, QStringLiteral("1"));
    }
    return std::make_unique<ProgramRun>(environment, arguments);
  }

  std::filesystem::path databaseFile() const { return m_documents / "quillmor.db"; }

  // The server's signal that a button of its notification was pressed, to the program.
  bool pressButton(std::uint32_t id, const QString& key) {
    // A targeted signal reaches just the connection named by standIn.caller, so the program must
    // have sent a Notify first.
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        standIn.caller, QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << key;
    // True means that the message was handed to the connection, not that the program acted on it;
    // the tests wait for the effect separately.
    return m_bus->send(signal);
  }

  // True while a program runs as well as after a killed one, so it says something about cleaning
  // up only once the program has ended.
  bool lockLeft() const { return QFile::exists(m_runtime + QStringLiteral("/quillmor.lock")); }

  // Declared before m_bus and so destroyed after it: the object outlives the connection it is
  // registered on.
  StandInNotifications standIn;

 private:
  inline static const QString kBusName = QStringLiteral("lifecycle-stand-in");
  test::TempDir m_home;
  std::filesystem::path m_documents;
  QString m_runtime;
  QProcessEnvironment m_environment;
  QProcess m_daemon;
  std::unique_ptr<QDBusConnection> m_bus;
};

// The two ways to be without a window: closing it, and the start at login.
struct WindowlessCase {
  const char* name;
  QStringList arguments;
  bool closeAfterFirstFrame;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as its command line
// instead of raw bytes.
void PrintTo(const WindowlessCase& c, std::ostream* out) {
  *out << c.name << ": quillmor " << c.arguments.join(QLatin1Char(' ')).toStdString()
       << (c.closeAfterFirstFrame ? ", the window closed after its first frame" : "");
}

class WindowlessTest : public LifecycleTest, public testing::WithParamInterface<WindowlessCase> {};

TEST_P(WindowlessTest, APendingReminderKeepsTheProgramUntilItReachesTheServerThenItEnds) {
  // Six seconds give the start-up time to finish and the checks below time to see that nothing has
  // rung yet, and still lie within the 10 seconds waited for the reminder.
  storeReminderIn("Water the plants 浇花", 6);
  const auto run = start(GetParam().arguments, GetParam().closeAfterFirstFrame);
  ASSERT_TRUE(run->says(kMaintenance, 8000)) << run->errors().toStdString();
  // Only the closed window is asked for this line; for a start at login, the finished maintenance
  // is the sign to go on.
  if (GetParam().closeAfterFirstFrame) {
    ASSERT_TRUE(run->says(kKeepsRunning, 8000)) << run->errors().toStdString();
  }
  EXPECT_TRUE(run->running());
  EXPECT_TRUE(standIn.reminders().isEmpty()) << "not before its time";

  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.reminders().isEmpty(); }, 10000))
      << run->errors().toStdString();
  EXPECT_EQ(standIn.reminders(), QStringList{QStringLiteral("Water the plants 浇花")});
  ASSERT_TRUE(run->ends(8000)) << "no reminder is left";
  EXPECT_TRUE(run->exitedNormally());
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_TRUE(run->errors().contains(kEnds));
  // Counted again after the program's end, since a second ring could have come after the first
  // check.
  EXPECT_EQ(standIn.reminders().size(), 1) << "shown once";
  // A closed window told that the program keeps running, and took it back once nothing kept it:
  // the desktop's list holds no word of a program that is gone.
  const auto notices = standIn.notices();
  ASSERT_EQ(notices.size(), GetParam().closeAfterFirstFrame ? 1u : 0u)
      << "a start at login tells nothing";
  if (!notices.empty()) {
    EXPECT_NE(std::find(standIn.closed.begin(), standIn.closed.end(), notices.front().id),
              standIn.closed.end());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowlessTest,
    testing::Values(WindowlessCase{"WindowClosed", {}, true},
                    WindowlessCase{"BackgroundStart", {QStringLiteral("--background")}, false}),
    [](const testing::TestParamInfo<WindowlessCase>& testCase) { return testCase.param.name; });

TEST_F(LifecycleTest, WithNothingPendingClosingTheWindowOrABackgroundStartEndsAtOnce) {
  // Two minutes past its time, the reminder is stored but no longer pending, so the database holds
  // a task and still gives no reason to stay.
  storeReminderIn("Already past", -120);
  // Both starts use the same profile one after the other, so the second also shows that the first
  // left nothing behind that stops it.
  for (const bool background : {false, true}) {
    const auto started = std::chrono::steady_clock::now();
    const auto run = background ? start({QStringLiteral("--background")}) : start({}, true);
    ASSERT_TRUE(run->ends(8000)) << run->errors().toStdString();
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_TRUE(run->errors().contains(kEnds)) << run->errors().toStdString();
    // The clock starts before the process does. The wait above allows 8 seconds so that a slow end
    // is reported here as slow and not as a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(lockLeft()) << "an ended program leaves no lock";
  }
  EXPECT_TRUE(standIn.summaries().isEmpty()) << "no reminder, and no word that it keeps running";
}

TEST_F(LifecycleTest, ABackgroundStartBeforeAnyUseEndsAndMakesNoDatabase) {
  // No task is stored first, so the profile has a documents folder but no database file, and the
  // program must not create one just to find out that nothing is pending.
  const auto run = start({QStringLiteral("--background")});
  ASSERT_TRUE(run->ends(5000));
  EXPECT_EQ(run->exitCode(), 0) << run->errors().toStdString();
  EXPECT_FALSE(std::filesystem::exists(databaseFile()));
  EXPECT_FALSE(lockLeft());
}

TEST_F(LifecycleTest, ALaterStartHandsOverToTheRunningOneWhichShowsItsWindow) {
  // Started with its window and left open, so it stays for as long as the test needs it.
  const auto first = start();
  ASSERT_TRUE(first->says(kMaintenance, 8000)) << first->errors().toStdString();
  // A background start hands over in the same way as a plain one. Each asks once, which makes the
  // count of 2 expected below.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{QStringLiteral("--background")}}) {
    const auto later = start(arguments);
    ASSERT_TRUE(later->ends(5000));
    EXPECT_EQ(later->exitCode(), 0) << later->errors().toStdString();
    EXPECT_FALSE(later->errors().contains(kMaintenance)) << "the later start built nothing";
  }
  // Polled, because the later program may end before the running one has written its line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->errors().count(kAskedForWindow) == 2; }, 5000))
      << first->errors().toStdString();
  EXPECT_TRUE(first->running());
}

TEST_F(LifecycleTest, AStartWhileTheWindowIsClosedBringsItBackAndTheReminderRingsOnce) {
  storeReminderIn("Call back 回电话", 6);
  const auto first = start({}, true);
  // The later start must meet a program whose window is already closed; without this wait it could
  // arrive while the first window is still open.
  ASSERT_TRUE(first->says(kKeepsRunning, 8000)) << first->errors().toStdString();
  const auto later = start();
  ASSERT_TRUE(later->ends(5000));
  EXPECT_EQ(later->exitCode(), 0);
  ASSERT_TRUE(first->says(kAskedForWindow, 5000));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.reminders().isEmpty(); }, 10000))
      << first->errors().toStdString();
  // The window is open again: the program outlives its last reminder.
  QTest::qWait(static_cast<int>(2 * engine::WindowlessLifetime::kAfterLastReminderMs));
  // The wait was twice kAfterLastReminderMs, so a program that still took itself to be without a
  // window would have had time to end.
  EXPECT_TRUE(first->running()) << first->errors().toStdString();
  EXPECT_EQ(standIn.reminders(), QStringList{QStringLiteral("Call back 回电话")});
}

TEST_F(LifecycleTest, ClosedWithRemindersAheadItTellsTheirCountAndItsQuitButtonEndsTheProgram) {
  // Set before the start, so the program sees it when it asks; the resident hint checked below
  // depends on it.
  standIn.capabilities << QStringLiteral("persistence");
  // Both lie well beyond the waits of this test, so neither rings and the count stays at 2 in the
  // notice and in the line about quitting.
  storeReminderIn("Stretch 拉伸", 60);
  storeReminderIn("Call back 回电话", 90);
  const auto run = start({}, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.notices().empty(); }, 10000))
      << run->errors().toStdString();
  // A copy, because the waits below let further notifications into the record.
  const StandInNotifications::Shown notice = standIn.notices().front();
  EXPECT_EQ(notice.summary, QStringLiteral("Quillmor keeps running to ring 2 reminders"));
  // Actions come as pairs of key and label: "quit" is what the server sends back when the button
  // is pressed, "Quit" is what the user reads.
  EXPECT_EQ(notice.actions, (QStringList{QStringLiteral("quit"), QStringLiteral("Quit")}));
  EXPECT_EQ(notice.urgency, 1) << "it need not stay until seen";
  EXPECT_EQ(notice.expireTimeout, 0) << "it stays with its Quit until taken back";
  EXPECT_EQ(notice.hints.value(QStringLiteral("resident")), QVariant(true))
      << "the server keeps notifications: it stays after its button is pressed, too";
  // Half a second in the event loop would let an unwanted end come through before the check.
  QTest::qWait(500);
  EXPECT_TRUE(run->running()) << "it keeps running until Quit";

  ASSERT_TRUE(pressButton(notice.id, QStringLiteral("quit")));
  ASSERT_TRUE(run->ends(5000)) << run->errors().toStdString();
  EXPECT_TRUE(run->exitedNormally());
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_TRUE(
      run->errors().contains(QStringLiteral("Quit: the program ends with its pending "
                                            "reminders (2)")))
      << run->errors().toStdString();
  EXPECT_TRUE(standIn.reminders().isEmpty());
  EXPECT_FALSE(lockLeft());
  // Comparing the whole list demands exactly one close, of this notice.
  EXPECT_EQ(standIn.closed, std::vector<std::uint32_t>{notice.id})
      << "a resident notice is taken back by the program that ends";
}

TEST_F(LifecycleTest, WithoutButtonsTheNoticeSendsTheUserToTheNextStartWhoseWindowOffersQuit) {
  // Replaces the default list, so the server offers no buttons and the notice has to explain in
  // its body how to quit.
  standIn.capabilities = QStringList{QStringLiteral("body")};
  // A single reminder this time, which also covers the singular wording of the summary.
  storeReminderIn("Stretch 拉伸", 60);
  const auto first = start({}, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.notices().empty(); }, 10000))
      << first->errors().toStdString();
  const StandInNotifications::Shown notice = standIn.notices().front();
  EXPECT_EQ(notice.summary, QStringLiteral("Quillmor keeps running to ring 1 reminder"));
  EXPECT_TRUE(notice.actions.isEmpty()) << "the server draws none";
  EXPECT_EQ(notice.body,
            QStringLiteral("Start Quillmor again to open its window, where you can quit it."));
  EXPECT_EQ(notice.expireTimeout, 0) << "it stays until taken back";
  EXPECT_FALSE(notice.hints.contains(QStringLiteral("resident")))
      << "only for a server that names persistence";

  const auto later = start();
  ASSERT_TRUE(later->ends(5000));
  EXPECT_EQ(later->exitCode(), 0);
  ASSERT_TRUE(first->says(QStringLiteral("The window is back: it offers Quit"), 5000))
      << first->errors().toStdString();
  // Taking the notice back is a separate message that may arrive after the log line, so it is
  // waited for.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return standIn.closed == std::vector<std::uint32_t>{notice.id}; }, 5000))
      << "the notice is taken back once the window is";
  EXPECT_TRUE(first->running());
}

TEST_F(LifecycleTest, StartsRacingEachOtherLeaveOneRunning) {
  std::vector<std::unique_ptr<ProgramRun>> runs;
  // Started without waiting in between, so the four compete for the lock while none is known to be
  // ready.
  for (int i = 0; i < 4; ++i) {
    runs.push_back(start());
  }
  const auto stillRunning = [&] {
    int count = 0;
    for (const auto& run : runs) {
      count += run->running() ? 1 : 0;
    }
    return count;
  };
  // Waits for at most one and then checks for exactly one, so a race in which all four give up
  // fails at the second step.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stillRunning() <= 1; }, 15000));
  ASSERT_EQ(stillRunning(), 1);
  for (const auto& run : runs) {
    if (run->running()) {
      // Four starts leave three that lose, and each asks the winner for its window once: 4 - 1 =
      // 3.
      EXPECT_TRUE(QTest::qWaitFor([&] { return run->errors().count(kAskedForWindow) == 3; }, 5000))
          << run->errors().toStdString();
    } else {
      EXPECT_EQ(run->exitCode(), 0) << run->errors().toStdString();
    }
  }
}

TEST_F(LifecycleTest, TheLockOfAKilledProgramDoesNotBlockTheNextStart) {
  const auto killed = start();
  // Waits until the program is fully up, so that the kill hits one that already holds its lock.
  ASSERT_TRUE(killed->says(kMaintenance, 8000)) << killed->errors().toStdString();
  killed->kill();
  ASSERT_TRUE(lockLeft()) << "a killed program leaves its lock behind";

  // In the background with nothing pending, this start ends by itself; reaching kEnds shows that
  // it took over the dead program's place instead of handing over to it.
  const auto next = start({QStringLiteral("--background")});
  ASSERT_TRUE(next->ends(5000)) << "it does not wait for the dead one";
  EXPECT_EQ(next->exitCode(), 0);
  EXPECT_TRUE(next->errors().contains(kEnds)) << next->errors().toStdString();

  // And the one after it finds the socket its predecessor made, not the dead one's.
  const auto running = start();
  // The second pair checks the hand-over itself: the later start must reach this live program,
  // which then says that it was asked.
  ASSERT_TRUE(running->says(kMaintenance, 8000));
  const auto later = start();
  ASSERT_TRUE(later->ends(5000));
  EXPECT_EQ(later->exitCode(), 0);
  EXPECT_TRUE(running->says(kAskedForWindow, 5000));
}

// The benchmark of the start until today's list is shown runs the program so.
TEST_F(LifecycleTest, ToldToExitOnceMyDayIsListedItPrintsTheTaskRowsAndEnds) {
  storeTaskOfToday("Buy bread 买面包");
  storeTaskOfToday("Call the plumber");
  const auto run = start({}, false, QStringLiteral("QUILLMOR_EXIT_AFTER_MY_DAY"));
  ASSERT_TRUE(run->ends(8000)) << run->errors().toStdString();
  EXPECT_TRUE(run->exitedNormally());
  EXPECT_EQ(run->exitCode(), 0) << run->errors().toStdString();
  // Compared whole, not in part: two stored tasks give the count 2, and nothing else may appear on
  // standard output.
  EXPECT_EQ(run->output(), QStringLiteral("my day listed 2\n"));
}

// The options, over a home of nothing but empty folders, with no session bus and, unless the
// case gives a platform, no display of any kind.
struct OptionsCase {
  // Becomes part of the test's name, so it consists of letters and digits alone.
  const char* name;
  QStringList arguments;
  // QT_QPA_PLATFORM; empty leaves it unset.
  const char* platform;
  int exitCode;
  // What standard output and standard error hold, in part; empty: nothing at all.
  QStringList output;
  QStringList errors;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
  *out << c.name << ": quillmor " << c.arguments.join(QLatin1Char(' ')).toStdString()
       << (*c.platform != 0 ? ", QT_QPA_PLATFORM=" : ", no display") << c.platform;
}

class OptionsTest : public testing::TestWithParam<OptionsCase> {
 protected:
  void SetUp() override { application(); }

  // Everything in the home but its empty folders.
  std::vector<std::string> leftInHome() const {
    // Walks the home recursively and compares whole relative paths, so .config is skipped while a
    // file inside it, such as .config/x, is reported, as would be a lock in run.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path())) {
      const std::string relative = entry.path().lexically_relative(m_home.path()).string();
      if (std::find(std::begin(kHomeFolders), std::end(kHomeFolders), relative) ==
          std::end(kHomeFolders)) {
        left.push_back(relative);
      }
    }
    return left;
  }

  test::TempDir m_home;
};

TEST_P(OptionsTest, TheProgramAnswersItsOptionsWithoutTouchingTheProfile) {
  const OptionsCase& c = GetParam();
  QProcessEnvironment environment = privateHome(QString::fromStdString(m_home.path().string()));
  // An address that cannot be opened makes a connection fail. Left unset, the bus library could
  // look for a session bus elsewhere or try to launch one.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent/quillmor-options-bus"));
  if (*c.platform != 0) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
  }
  ProgramRun run(environment, c.arguments);
  ASSERT_TRUE(run.ends(8000)) << run.errors().toStdString();
  EXPECT_TRUE(run.exitedNormally()) << run.errors().toStdString();
  EXPECT_EQ(run.exitCode(), c.exitCode) << run.errors().toStdString();
  // An empty list is a demand, not a missing one: --help lists no errors, so its standard error
  // must be empty. With parts given, each must occur somewhere, in any order.
  const auto holds = [](const QString& text, const QStringList& parts) {
    if (parts.isEmpty()) {
      return text.isEmpty();
    }
    return std::all_of(parts.begin(), parts.end(),
                       [&text](const QString& part) { return text.contains(part); });
  };
  EXPECT_TRUE(holds(run.output(), c.output)) << run.output().toStdString();
  EXPECT_TRUE(holds(run.errors(), c.errors)) << run.errors().toStdString();
  // Checked after the program has ended, so files it made and removed again do not count. The
  // vector in a failure message names what was left.
  EXPECT_EQ(leftInHome(), std::vector<std::string>{}) << "no preferences, database or lock";
}

const QString kUsage = QStringLiteral("Usage: ");
const QString kBackgroundOption = QStringLiteral("--background");

// The cases cover both streams: help and version write to standard output with exit code 0, an
// unknown option to standard error with 1. Beside --background, the unknown option still wins and
// nothing is started.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsTest,
    testing::Values(OptionsCase{"HelpWithNoDisplay",
                                {QStringLiteral("--help")},
                                "",
                                0,
                                {kUsage, kBackgroundOption, QStringLiteral("--version")},
                                {}},
                    OptionsCase{"ShortHelpOnTheOffscreenPlatform",
                                {QStringLiteral("-h")},
                                "offscreen",
                                0,
                                {kUsage, kBackgroundOption},
                                {}},
                    OptionsCase{"VersionWithNoDisplay",
                                {QStringLiteral("--version")},
                                "",
                                0,
                                {QStringLiteral("Quillmor " QUILLMOR_VERSION "\n")},
                                {}},
                    OptionsCase{"AnUnknownOptionIsNamedOnStandardError",
                                {QStringLiteral("--frobnicate")},
                                "",
                                1,
                                {},
                                {QStringLiteral("Unknown option 'frobnicate'"),
                                 QStringLiteral("quillmor --help")}},
                    OptionsCase{"AnUnknownOptionBesideBackgroundStartsNothing",
                                {kBackgroundOption, QStringLiteral("--no-such-thing")},
                                "offscreen",
                                1,
                                {},
                                {QStringLiteral("Unknown option 'no-such-thing'")}},
                    // A start at login before any use: nothing is pending, so it ends at once and
                    // makes nothing. The toolkit gets its platform from the command line.
                    OptionsCase{"BackgroundBeforeAnyUseWithTheToolkitsPlatformOption",
                                {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                 kBackgroundOption},
                                "",
                                0,
                                {},
                                {}}),
    [](const testing::TestParamInfo<OptionsCase>& testCase) {
      return std::string(testCase.param.name);
    });

}  // namespace
}  // namespace qm::app
