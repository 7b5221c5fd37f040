/*
 * Runs DBusNotificationBackend against a notification server played by the test process itself, on
 * a private bus started for each fixture test. A test calls the backend, lets the event loop turn
 * until the server has recorded the expected calls, and then compares the records. The backend's
 * callers use their own ids while the bus hands out others, so many checks turn on how one is
 * mapped to the other. Where something should arrive, a test waits for a condition; where nothing
 * more should arrive, it waits a short fixed time. The last test does without a bus and covers the
 * failed connection.
 */
#include "app/qt/dbusnotificationbackend.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/logger.h"
#include "tests/app/qt/qtapplication.h"

namespace qm::app {
namespace {

// One Notify call as the stand-in service received it.
struct ReceivedNotification {
  QString appName;
  // Zero asks for a new notification; another value names the bus id of the one to replace.
  std::uint32_t replacesId = 0;
  QString summary;
  QString body;
  // A flat list that alternates key and label, so one button takes two entries.
  QStringList actions;
  QVariantMap hints;
  // In milliseconds, with two special values: 0 means it does not expire and -1 leaves the time to
  // the server.
  int expireTimeout = 0;
};

// A stand-in org.freedesktop.Notifications: records Notify and CloseNotification and answers
// Notify with ids counting from 41.
class StandInNotifications final : public QDBusVirtualObject {
 public:
  // An empty description is enough here, since handleMessage matches interface, member and
  // argument count by hand.
  QString introspect(const QString&) const override { return QString(); }

  // Returns true only for a call it has taken over, whether it answered at once or put the answer
  // aside. Anything else, such as a Notify with the wrong number of arguments, is left unhandled
  // with false.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QStringLiteral("org.freedesktop.Notifications")) {
      return false;
    }
    const QList<QVariant> args = message.arguments();
    if (message.member() == QStringLiteral("Notify") && args.size() == 8) {
      // The size check above makes these fixed indexes valid. Argument 2, the icon, is passed
      // over. The hints are a map that arrives still marshalled, so they need qdbus_cast where the
      // simple types convert directly.
      notified.push_back(ReceivedNotification{
          args[0].toString(), args[1].toUInt(), args[3].toString(), args[4].toString(),
          args[5].toStringList(), qdbus_cast<QVariantMap>(args[6]), args[7].toInt()});
      caller = message.service();
      // The id is used up when the call arrives, even if the reply is then held. The reply keeps
      // the 32-bit unsigned type that the interface prescribes for notification ids.
      const QDBusMessage reply = message.createReply(QVariant::fromValue(++m_lastId));
      if (holdAnswers) {
        held.push_back(reply);
      } else {
        connection.send(reply);
      }
      return true;
    }
    if (message.member() == QStringLiteral("GetCapabilities")) {
      // Counted before the outcome is chosen, so a question answered with an error counts too.
      ++capabilityQuestions;
      if (failCapabilities) {
        connection.send(message.createErrorReply(QDBusError::NotSupported, QStringLiteral("no")));
      } else {
        connection.send(message.createReply(QVariant::fromValue(capabilities)));
      }
      return true;
    }
    if (message.member() == QStringLiteral("CloseNotification") && args.size() == 1) {
      closed.push_back(args[0].toUInt());
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  // In order of arrival, so front() is the first call and back() the latest. A reference into it
  // holds only until the next Notify, which may move the elements.
  std::vector<ReceivedNotification> notified;
  std::vector<std::uint32_t> closed;
  QStringList capabilities{QStringLiteral("body")};
  bool failCapabilities = false;
  int capabilityQuestions = 0;
  // The unique name of whoever last called Notify.
  QString caller;
  // While set, Notify's answers wait in `held` until the test sends them.
  bool holdAnswers = false;
  std::vector<QDBusMessage> held;

 private:
  // Incremented before use, so the first answer is 41. It runs on for the life of the object,
  // across several backends in one test.
  std::uint32_t m_lastId = 40;
};

// A bus of the test's own, from Debian's dbus-daemon, and the stand-in registered on it.
class DBusNotificationBackendTest : public ::testing::Test {
 protected:
  // A machine without a usable bus skips the test instead of failing it. A skip here keeps the
  // test body from running, but TearDown still runs, possibly with only part of this set up.
  void SetUp() override {
    test::qtApplication();
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
      GTEST_SKIP() << "dbus-daemon is not installed, so no private bus can be started";
    }
    // The daemon writes its address to descriptor 1, its standard output, which is why the start
    // is followed by a wait for readable output. Without --nofork it would detach, and terminate()
    // in TearDown would no longer reach it.
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
      GTEST_SKIP() << "the private bus did not start: " << m_daemon.errorString().toStdString();
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // Qt keeps connections under a name; TearDown must pass the same name to close this one.
    m_serviceBus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("stand-in")));
    if (!m_serviceBus->isConnected() ||
        !m_serviceBus->registerService(QStringLiteral("org.freedesktop.Notifications")) ||
        !m_serviceBus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                             &standIn)) {
      GTEST_SKIP() << "the stand-in service could not be registered on the private bus";
    }
  }

  // Undoes SetUp in reverse and copes with a set-up that stopped early: the bus pointer may be
  // null and the daemon may not be running.
  void TearDown() override {
    if (m_serviceBus) {
      m_serviceBus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
      // The handle goes before the named connection is closed, because Qt keeps a connection open
      // while a QDBusConnection still refers to it.
      m_serviceBus.reset();
      QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    }
    if (m_daemon.state() != QProcess::NotRunning) {
      m_daemon.terminate();
      m_daemon.waitForFinished(5000);
    }
  }

  QString address() const { return m_address; }
  // Valid only once SetUp has made the connection; the pointer is not checked.
  QDBusConnection& serviceBus() { return *m_serviceBus; }

  // The server's signal that a notification's button was pressed, to the one that showed it.
  void pressButton(std::uint32_t busId, const QString& key) {
    // The signal is addressed to one unique bus name, so at least one Notify must have arrived
    // before this is called, or standIn.caller is still empty.
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        standIn.caller, QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << busId << key;
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(serviceBus().send(signal));
  }

  // Declared before the daemon and the connection, so it is destroyed after both.
  StandInNotifications standIn;

 private:
  QProcess m_daemon;
  QString m_address;
  std::unique_ptr<QDBusConnection> m_serviceBus;
};

TEST_F(DBusNotificationBackendTest,
       ARemindersNotificationIsCriticalFromQuillmorWithItsDesktopEntry) {
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  EXPECT_TRUE(backend.initialize()) << "a second initialisation succeeds at once";
  // A negative id cannot be a bus id, which is unsigned. It must stay on the backend's side, and
  // the call still goes out with replacesId 0.
  backend.show(-2147483647, "Stretch 拉伸", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 1; }, 5000));

  const ReceivedNotification& call = standIn.notified.front();
  EXPECT_EQ(call.appName, QStringLiteral("Quillmor"));
  EXPECT_EQ(call.replacesId, 0u);
  EXPECT_EQ(call.summary, QStringLiteral("Stretch 拉伸"));
  EXPECT_EQ(call.body, QString());
  ASSERT_TRUE(call.hints.contains(QStringLiteral("urgency")));
  // The desktop notification levels are 0 low, 1 normal and 2 critical.
  EXPECT_EQ(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
  // The installed desktop entry's id (app/desktop).
  EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.quillmor.Quillmor"));
}

// Ids 7 and 8 receive 41 and 42 from the bus. Showing 7 again must therefore name 41 as the one to
// replace, and closing 8 must send 42.
TEST_F(DBusNotificationBackendTest, ShownRemindersAreClosedAndReplacedUnderTheBussOwnIds) {
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  backend.show(7, "first", "");
  backend.show(8, "second", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 2; }, 5000));
  // The wait above ends when the second call reaches the server, which is before the backend has
  // handled the reply to it.
  QTest::qWait(50);  // the answers carry the bus's ids back

  backend.show(7, "first again", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 3; }, 5000));
  EXPECT_EQ(standIn.notified.back().replacesId, 41u) << "shown in place of the earlier one";

  backend.close(8);
  backend.close(999);  // never shown: nothing is sent
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.closed.empty(); }, 5000));
  // The condition above is met by the first close, so this leaves time for a wrong second one, for
  // 999, to turn up before the list is compared.
  QTest::qWait(50);
  EXPECT_EQ(standIn.closed, std::vector<std::uint32_t>{42});
}

TEST_F(DBusNotificationBackendTest, AReminderClosedBeforeTheBusAnsweredIsClosedOnceItsIdArrives) {
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  backend.show(5, "gone soon", "");
  // The event loop has not turned since show, so the backend cannot know the bus id yet. The close
  // has to be remembered until the reply brings 41.
  backend.close(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.closed.empty(); }, 5000));
  EXPECT_EQ(standIn.closed, std::vector<std::uint32_t>{41});
}

// The sanitizer build's leak check shows a call's watcher outliving its backend; an answer coming
// after the backend is gone must find nothing of it to run.
TEST_F(DBusNotificationBackendTest, ABackendGoneBeforeTheBusAnsweredLeavesNothingBehind) {
  // Set before show, so that the reply is kept back and the backend's scope ends with its call
  // still open.
  standIn.holdAnswers = true;
  {
    DBusNotificationBackend backend(address());
    ASSERT_TRUE(backend.initialize());
    backend.show(3, "unanswered", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 1; }, 5000));
  }
  ASSERT_EQ(standIn.held.size(), 1u);
  // The late reply goes out after the backend's destruction. There is nothing to compare
  // afterwards: a callback into the dead object would show as a crash or a sanitizer report while
  // the loop runs.
  serviceBus().send(standIn.held.front());
  QTest::qWait(50);
}

// Buttons count as supported only if the list holds exactly "actions"; a list without it and an
// error reply both give false.
TEST_F(DBusNotificationBackendTest, ButtonsAreOfferedOnlyWhereTheServerNamesTheActionsFeature) {
  struct Case {
    const char* name;
    QStringList capabilities;
    bool fails;
    bool expected;
  };
  const Case cases[] = {
      {"named", {QStringLiteral("body"), QStringLiteral("actions")}, false, true},
      {"not named", {QStringLiteral("body"), QStringLiteral("body-markup")}, false, false},
      {"the question fails", {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standIn.capabilities = c.capabilities;
    standIn.failCapabilities = c.fails;
    // The server object is shared by all the cases, so its counter starts again, while the new
    // backend below begins with no remembered answer.
    standIn.capabilityQuestions = 0;
    DBusNotificationBackend backend(address());
    ASSERT_TRUE(backend.initialize());
    std::vector<bool> answers;
    // Two questions are put before any reply can be handled. Both callbacks must get the answer,
    // from a single GetCapabilities call.
    backend.askShowsActions([&](bool shows) { answers.push_back(shows); });
    backend.askShowsActions([&](bool shows) { answers.push_back(shows); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers, (std::vector<bool>{c.expected, c.expected}));
    backend.askShowsActions([&](bool shows) { answers.push_back(shows); });
    // No event loop turn lies between the question and this check, so the third callback must have
    // run inside askShowsActions.
    EXPECT_EQ(answers.size(), 3u) << "known from then on";
    EXPECT_EQ(standIn.capabilityQuestions, 1) << "asked once";
  }
}

// The reminder is sent first and gets bus id 41, the notice gets 42. Only a press on 42 may reach
// the notice's callback.
TEST_F(DBusNotificationBackendTest, ANoticesButtonReachesItsCallerAndOnlyItsOwn) {
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  std::vector<std::string> chosen;
  backend.show(7, "a reminder", "");
  // The id is 4294967296, one more than a 32-bit unsigned number can hold, so it would be lost if
  // it were narrowed to the size of a bus id. The shift needs the 64-bit operand.
  backend.showNotice(std::int64_t{1} << 32, "Still running 仍在运行", "Start again",
                     {{"quit", "Quit"}}, [&](const std::string& key) { chosen.push_back(key); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 2; }, 5000));
  const ReceivedNotification& notice = standIn.notified.back();
  EXPECT_EQ(notice.summary, QStringLiteral("Still running 仍在运行"));
  EXPECT_EQ(notice.body, QStringLiteral("Start again"));
  EXPECT_EQ(notice.actions, (QStringList{QStringLiteral("quit"), QStringLiteral("Quit")}));
  EXPECT_EQ(notice.hints.value(QStringLiteral("urgency")).toInt(), 1) << "not insisting";
  EXPECT_TRUE(standIn.notified.front().actions.isEmpty()) << "a reminder has no buttons";
  QTest::qWait(50);  // the bus's id comes back

  pressButton(41, QStringLiteral("quit"));  // the reminder's
  pressButton(99, QStringLiteral("quit"));  // another program's
  // Sent last on purpose: the bus delivers one sender's messages in order, so once this press is
  // heard the two before it have been delivered as well.
  pressButton(42, QStringLiteral("quit"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});

  backend.close(std::int64_t{1} << 32);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.closed.empty(); }, 5000));
  EXPECT_EQ(standIn.closed, std::vector<std::uint32_t>{42});
  pressButton(42, QStringLiteral("quit"));
  // Nothing should happen, so there is no condition to wait for, only time for a wrong call to
  // arrive.
  QTest::qWait(100);
  EXPECT_EQ(chosen.size(), 1u) << "a closed notice's button is not heard";
}

// How long a notification stays, by what the server names.
struct StayCase {
  // Also the end of the generated test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  QStringList capabilities;
  bool questionFails;
  bool resident;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StayCase. The second case prints as "AServerThatDoesNot: capabilities actions/body, not
// resident".
void PrintTo(const StayCase& c, std::ostream* out) {
  // No brackets: ctest lists the printed case in its test's name.
  *out << c.name << ": capabilities " << c.capabilities.join(QLatin1Char('/')).toStdString()
       << (c.questionFails ? ", the question fails" : "")
       << (c.resident ? ", resident" : ", not resident");
}

class NotificationStay : public DBusNotificationBackendTest,
                         public testing::WithParamInterface<StayCase> {};

TEST_P(NotificationStay, ANoticeNeverExpiresAndIsResidentWhereTheServerKeepsNotifications) {
  // Both answers are set before the backend exists, so they hold however early it asks.
  standIn.capabilities = GetParam().capabilities;
  standIn.failCapabilities = GetParam().questionFails;
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  // Shown before the server named its features: the notice waits for them.
  backend.showNotice(std::int64_t{1} << 32, "Still running", "", {}, {});
  backend.show(7, "a reminder", "");
  bool showsActions = false;
  // Joins the question the notice is already waiting on, which is why the count below stays at 1.
  backend.askShowsActions([&](bool shows) { showsActions = shows; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.notified.size() == 2; }, 5000));
  EXPECT_EQ(standIn.capabilityQuestions, 1) << "asked once";

  // Looks a notification up by its title, because the waiting notice may arrive after the reminder
  // although it was shown first. It returns a copy, and an empty record with a recorded failure if
  // there is no match.
  const auto byTitle = [&](const QString& title) {
    for (const ReceivedNotification& one : standIn.notified) {
      if (one.summary == title) {
        return one;
      }
    }
    ADD_FAILURE() << "not shown: " << title.toStdString();
    return ReceivedNotification{};
  };
  const ReceivedNotification notice = byTitle(QStringLiteral("Still running"));
  EXPECT_EQ(notice.expireTimeout, 0) << "until it is withdrawn";
  EXPECT_EQ(notice.hints.contains(QStringLiteral("resident")), GetParam().resident);
  if (GetParam().resident) {
    // toBool() would also accept a number or a text, so the type itself is checked: the hint has
    // to travel as a D-Bus boolean.
    EXPECT_EQ(notice.hints.value(QStringLiteral("resident")).userType(), QMetaType::Bool);
    EXPECT_TRUE(notice.hints.value(QStringLiteral("resident")).toBool());
  }
  // A reminder is critical, which stays until seen; it keeps the server's display time.
  const ReceivedNotification reminder = byTitle(QStringLiteral("a reminder"));
  EXPECT_EQ(reminder.expireTimeout, -1);
  EXPECT_FALSE(reminder.hints.contains(QStringLiteral("resident")));
  EXPECT_EQ(showsActions, GetParam().capabilities.contains(QStringLiteral("actions")));
}

// "persistence" is what makes a notice resident: the first case names it, the second does not, and
// in the third the question fails, which counts as not having it.
INSTANTIATE_TEST_SUITE_P(
    Table, NotificationStay,
    testing::Values(StayCase{"AServerThatKeepsNotifications",
                             {QStringLiteral("actions"), QStringLiteral("persistence")},
                             false,
                             true},
                    StayCase{"AServerThatDoesNot",
                             {QStringLiteral("actions"), QStringLiteral("body")},
                             false,
                             false},
                    StayCase{"AServerThatDoesNotSay", {}, true, false}),
    [](const testing::TestParamInfo<StayCase>& testCase) {
      return std::string(testCase.param.name);
    });

// Both pairs of calls run before the features are known. The close drops the first waiting notice,
// and the second notice under the same id takes the place of the one before, so a single Notify
// goes out.
TEST_F(DBusNotificationBackendTest, ANoticeTakenBackBeforeTheServerNamedItsFeaturesIsNeverShown) {
  DBusNotificationBackend backend(address());
  ASSERT_TRUE(backend.initialize());
  backend.showNotice(std::int64_t{1} << 32, "withdrawn at once", "", {}, {});
  backend.close(std::int64_t{1} << 32);
  backend.showNotice((std::int64_t{1} << 32) + 1, "replaced at once", "", {}, {});
  backend.showNotice((std::int64_t{1} << 32) + 1, "the one that stays", "", {}, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !standIn.notified.empty(); }, 5000));
  QTest::qWait(50);
  ASSERT_EQ(standIn.notified.size(), 1u);
  EXPECT_EQ(standIn.notified.front().summary, QStringLiteral("the one that stays"));
  EXPECT_TRUE(standIn.closed.empty()) << "nothing was shown to close";
}

// The address points to a socket that does not exist, so the connection fails without a daemon and
// this needs no fixture.
TEST(DBusNotificationBackendWithoutBus, NoBusGivesFalseAndAWarningAndShowingDoesNothing) {
  test::qtApplication();
  std::vector<std::string> warnings;
  model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  DBusNotificationBackend backend(QStringLiteral("unix:path=/nonexistent/quillmor-test-bus"));
  EXPECT_FALSE(backend.initialize());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings.front().find("No session bus"), std::string::npos);
  EXPECT_NO_THROW(backend.show(1, "unseen", ""));
  EXPECT_NO_THROW(backend.close(1));
  // Starts as true, so the check below passes only if the callback ran, and ran before
  // askShowsActions returned.
  bool showsActions = true;
  backend.askShowsActions([&](bool shows) { showsActions = shows; });
  EXPECT_FALSE(showsActions);
}

}  // namespace
}  // namespace qm::app
