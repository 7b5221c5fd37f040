#pragma once

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/qt/qthttptransport.h"
#include "data/appdatabase.h"
#include "engine/providers.h"
#include "pages/common/integerfield.h"
#include "pages/common/overlays.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/scripteddialogpresenter.h"
#include "pages/settings/settingspage.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualbackgroundwork.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::test::settings {

// An HTTP server on 127.0.0.1, port 0, that answers each path as scripted (a status, a body);
// a path without a script gets 404. Every request seen is counted by path.
class ImageServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
  };

  ImageServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
  }

  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
  }

  std::map<std::string, Answer> answers;
  std::map<std::string, int> requests;

 private:
  void accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      socket->setParent(&m_server);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
          return;
        }
        const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const std::string path = first.value(1).toStdString();
        buffer->clear();
        ++requests[path];
        const auto found = answers.find(path);
        const Answer answer = found == answers.end() ? Answer{404, "not found"} : found->second;
        const QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.status) +
            " Scripted\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
            "\r\nConnection: close\r\n\r\n";
        socket->write(head + answer.body);
        socket->disconnectFromHost();
      });
    }
  }

  QTcpServer m_server;
};

// Image bytes of a format, width and height.
inline QByteArray imageBytes(const char* format, int width = 8, int height = 6,
                             QColor colour = QColor(30, 120, 200)) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The settings page over the state container with preferences in memory, a database in a
// temporary folder, the real HTTP transport without proxies, scripted dialogs, a fake clipboard
// and file picker, recorded snackbars and a router on which "/settings" was pushed over "/".
// The cache folder is a temporary one. Posted work runs when the test settles.
struct SettingsFixture {
  explicit SettingsFixture(std::string_view locale = "en")
      : texts(services::lookupAppLocalizations(locale)),
        container(scheduler, {services::sharedPreferencesProvider.overrideWithValue(
                                  std::shared_ptr<services::PreferencesStore>(store)),
                              engine::httpTransportProvider.overrideWithValue(
                                  std::shared_ptr<engine::HttpTransport>(transport)),
                              engine::databaseProvider.overrideWithValue(database.get()),
                              engine::backgroundWorkProvider.overrideWithValue(
                                  static_cast<model::BackgroundWork*>(&background))}) {
    host.resize(1150, 750);
    router.push("/settings");
  }

  pages::PageContext pageContext() {
    return pages::PageContext{texts, dialogs, clipboard, snackbars, scheduler};
  }

  pages::SettingsPage& makePage(pages::SettingsPageInput input = {}) {
    if (input.cacheFolder.empty()) {
      input.cacheFolder = cache;
    }
    page = new pages::SettingsPage(context, std::move(input), &host);
    page->resize(host.size());
    host.show();
    page->show();
    settle();
    return *page;
  }

  // Runs the posted work, the work off the window's thread and the toolkit's events until all
  // are quiet.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      background.runAll();
      if (scheduler.runPending() == 0) {
        QApplication::processEvents();
        if (scheduler.pendingCount() == 0 || scheduler.runPending() == 0) {
          return;
        }
      }
    }
  }

  // Runs the event loop and the posted work until the condition holds or the time is up.
  bool settleUntil(const std::function<bool()>& done, int limitMs = 5000) {
    return QTest::qWaitFor(
        [&] {
          background.runAll();
          scheduler.runPending();
          return done();
        },
        limitMs);
  }

  // Types into a field of the page as the user does.
  static void type(pages::IntegerField* field, const std::string& text) {
    field->lineEdit()->selectAll();
    if (text.empty()) {
      QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field->lineEdit(), QString::fromStdString(text));
    }
  }

  std::optional<std::string> storedString(std::string_view key) const {
    return store->getString(key);
  }

  // First: every widget needs it.
  QApplication& application = widgetApplication();
  ManualScheduler scheduler;
  ManualBackgroundWork background{scheduler};
  TempDir folder;
  std::filesystem::path cache = folder.path() / "cache";
  std::shared_ptr<MemoryPreferences> store = std::make_shared<MemoryPreferences>();
  std::unique_ptr<data::AppDatabase> database =
      std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), scheduler);
  std::shared_ptr<app::QtHttpTransport> transport = std::make_shared<app::QtHttpTransport>(
      scheduler, app::QtHttpTransportOptions{.useProxy = false});
  const services::AppLocalizations& texts;
  state::ProviderContainer container;
  pages::ScriptedDialogPresenter dialogs{scheduler};
  FakeClipboard clipboard;
  RecordingSnackbars snackbars;
  FakeFilePicker files;
  QWidget host;
  pages::BottomSheet sheet{&host};
  pages::Router router;
  pages::RouteContext context{container, router, pageContext(), sheet, files, [] {}, false};
  QPointer<pages::SettingsPage> page;
};

}  // namespace qm::test::settings
