#include "app/main/compositionroot.h"

#include <QStandardPaths>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/approutes.h"
#include "app/qt/dbusnotificationbackend.h"
#include "app/qt/loopbackprobe.h"
#include "app/qt/ondemandconnectivitysource.h"
#include "app/qt/ondemandcredentialstore.h"
#include "app/qt/ondemandhttptransport.h"
#include "app/qt/qsettingspreferencesstore.h"
#include "app/qt/qtbackgroundwork.h"
#include "app/qt/qtclipboard.h"
#include "app/qt/qtfilepicker.h"
#include "app/qt/qtscheduler.h"
#include "app/qt/systemlocale.h"
#include "app/qt/systemtimezone.h"
#include "app/shell/approot.h"
#include "app/shell/firstframe.h"
#include "app/shell/localization.h"
#include "app/shell/mainwindow.h"
#include "app/shell/preferencesproblemnotice.h"
#include "data/appdatabase.h"
#include "engine/notificationservice.h"
#include "engine/providers.h"
#include "engine/syncproviders.h"
#include "exchange/exportfolder.h"
#include "model/clock.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"
#include "pages/common/router.h"
#include "pages/common/routetable.h"
#include "services/datelocalenamesprovider.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"

namespace qm::app {
namespace {

// The logger of the run: one line per message on standard error. Debug messages (timings of
// the engine) are left out unless QUILLMOR_DEBUG is set.
model::LogSink makeLogger() {
  const bool debug = std::getenv("QUILLMOR_DEBUG") != nullptr;
  return [debug](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::debug && !debug) {
      return;
    }
    const std::string_view name = model::logLevelName(level);
    std::fprintf(stderr, "quillmor [%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
  };
}

// The desktop's own folders (XDG user dirs on Linux), asked each time: the user may move them.
std::optional<std::filesystem::path> standardFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location);
  if (folder.isEmpty()) {
    return std::nullopt;
  }
  return std::filesystem::path(folder.toStdString());
}

std::optional<std::filesystem::path> documentsFolder() {
  return standardFolder(QStandardPaths::DocumentsLocation);
}

}  // namespace

std::optional<std::filesystem::path> desktopDownloadsFolder() {
  return standardFolder(QStandardPaths::DownloadLocation);
}

Platform desktopPlatform() {
  Platform platform;
  auto scheduler = std::make_shared<QtScheduler>();
  platform.scheduler = scheduler;
  platform.background = std::make_shared<QtBackgroundWork>();
  platform.databaseFile = data::fileInDocuments(&documentsFolder);
  platform.downloadsFolder = &desktopDownloadsFolder;
  const auto networkModule = networkModuleOfProgram();
  platform.transport = std::make_shared<OnDemandHttpTransport>(*scheduler, networkModule);
  // The sync client's credential store and connectivity watch, from the same module.
  platform.credentials = std::make_shared<OnDemandCredentialStore>(*scheduler, networkModule);
  platform.connectivity = std::make_shared<OnDemandConnectivitySource>(networkModule);
  platform.loopbackListening = &loopbackListening;
  // One store per process: every request after the first gets the same one.
  // Shared by every copy of the access function (the window's, the geometry keeper's, the
  // root's): a store per copy would be several stores over one file.
  // A file that could not be opened is not tried again: every request gets the same failure.
  struct OpenedStore {
    std::shared_ptr<services::PreferencesStore> store;
    std::exception_ptr failure;
  };
  auto opened = std::make_shared<OpenedStore>();
  platform.preferences = [opened] {
    if (opened->failure) {
      std::rethrow_exception(opened->failure);
    }
    if (!opened->store) {
      try {
        opened->store = std::make_shared<QSettingsPreferencesStore>(
            QSettingsPreferencesStore::defaultFilePath());
      } catch (const model::PreferencesError&) {
        opened->failure = std::current_exception();
        throw;
      }
    }
    return opened->store;
  };
  platform.systemTimeZone = &systemTimeZoneName;
  platform.systemLocale = &systemLocaleTag;
  platform.clipboard = std::make_shared<QtClipboard>();
  platform.filePicker = [](QWidget& window) { return std::make_unique<QtFilePicker>(&window); };
  platform.registerRoutes = &registerAppRoutes;
  // Made without reaching the session bus: the service readies it after the first frame.
  platform.notifications = std::make_shared<DBusNotificationBackend>();
  return platform;
}

CompositionRoot::CompositionRoot(Platform platform) : m_platform(std::move(platform)) {
  if (!m_platform.scheduler || !m_platform.preferences || !m_platform.databaseFile ||
      !m_platform.transport || !m_platform.clipboard || !m_platform.filePicker) {
    throw std::invalid_argument("The platform lacks a part the program needs");
  }
  if (!m_platform.background) {
    m_platform.background = std::make_shared<QtBackgroundWork>();
  }
  // Opens nothing: the first statement, after the first frame, looks for the file.
  m_database = std::make_unique<data::AppDatabase>(m_platform.databaseFile, *m_platform.scheduler);
}

CompositionRoot::~CompositionRoot() {
  // No answer of work still running off the window's thread reaches what goes below.
  m_platform.background.reset();
  releaseHeldWrites();
  m_notificationsReady.reset();
  // What listens to the container goes before it: the root, then the window and its pages.
  m_root.reset();
  m_window.reset();
  m_files.reset();
  m_container.reset();
  // The service stands on the event loop's scheduler and the bus: it goes before the platform's
  // parts.
  m_notifications.reset();
  // Nothing that reads the database is left.
  m_database.reset();
  model::setLogSink({});
}

void CompositionRoot::start(WindowStart windowStart) {
  if (m_window) {
    throw std::logic_error("The program starts once");
  }
  // 1. The window and its options; the saved geometry is restored and the
  //    window shown and focused on the event loop's next turn, while start-up goes on. A hidden
  //    window gets its options and waits for showWindow.
  m_window = std::make_unique<MainWindow>(*m_platform.scheduler, *m_platform.clipboard);
  MainWindow* window = m_window.get();
  StoreAccess preferences = m_platform.preferences;
  if (windowStart == WindowStart::hidden) {
    FirstFrameWatcher::startsHidden(*m_window);
    showMainWindow(*m_window, *m_platform.scheduler, [] {});
  } else {
    showMainWindow(*m_window, *m_platform.scheduler,
                   [window, preferences] { onMainWindowReady(*window, preferences); });
  }

  // 2. The preferences and the settings. A file that cannot be opened is named in the window,
  //    in the system's language, and nothing else starts: a run on settings it could not keep
  //    would write over the file at its end.
  try {
    m_store = m_platform.preferences();
  } catch (const model::PreferencesError& e) {
    model::setLogSink(makeLogger());
    model::logError(e.what());
    showPreferencesProblem(e);
    return;
  }
  if (!m_store) {
    throw std::runtime_error("The preferences store could not be opened");
  }
  // Only a window whose store opened keeps its geometry (a notice's would fail on it at each
  // move). The window is not shown before the next turn, so no move or resize is missed.
  new WindowGeometryKeeper(*m_window, m_platform.preferences, *m_platform.scheduler);
  // A first start stores the detected zone; the file write waits for the first frame.
  m_store->holdWrites();
  m_heldWrites = std::make_unique<FirstFrameWatcher>(*m_window, [this] { releaseHeldWrites(); });
  m_repository = std::make_shared<services::SettingsRepository>(m_store);
  m_settings = std::make_unique<model::SettingsModel>(m_repository->load());

  // 3. A time zone for the settings, then the zone data.
  detectTimeZone();
  loadTimeZones();

  // 4. The notification service with this run's zone. It reaches the desktop on the turn after
  //    the first frame: reached at start, the bus came before the first paint (both on the event
  //    loop's first turn), and without a session bus its attempt takes milliseconds.
  m_notificationZone = m_settings->timezone.value_or(std::string(kFallbackTimeZone));
  if (m_platform.notifications) {
    m_notifications = std::make_shared<engine::NotificationService>(
        m_notificationZone, m_platform.scheduler, m_platform.notifications);
    engine::NotificationService* service = m_notifications.get();
    m_notificationsReady =
        std::make_unique<FirstFrameWatcher>(*m_window, [service] { service->initialize(); });
  }

  // 5. The logger and the state container with what only start-up can give.
  const model::LogSink logger = makeLogger();
  model::setLogSink(logger);
  std::vector<state::Override> overrides{
      services::sharedPreferencesProvider.overrideWithValue(m_store),
      services::settingsRepositoryProvider.overrideWithValue(m_repository),
      services::loggerProvider.overrideWithValue(logger),
      services::systemLocaleProvider.overrideWithValue(
          m_platform.systemLocale ? m_platform.systemLocale() : std::string("en")),
      engine::httpTransportProvider.overrideWithValue(m_platform.transport),
      engine::databaseProvider.overrideWithValue(m_database.get()),
      engine::backgroundWorkProvider.overrideWithValue(m_platform.background.get()),
      exchange::downloadsFolderProvider.overrideWithValue(m_platform.downloadsFolder),
  };
  if (m_notifications) {
    overrides.push_back(engine::reminderSchedulerProvider.overrideWithValue(
        std::shared_ptr<engine::ReminderScheduler>(m_notifications)));
  }
  if (m_platform.credentials) {
    overrides.push_back(engine::credentialStoreProvider.overrideWithValue(m_platform.credentials));
  }
  if (m_platform.connectivity) {
    overrides.push_back(
        engine::connectivitySourceProvider.overrideWithValue(m_platform.connectivity));
  }
  if (m_platform.loopbackListening) {
    overrides.push_back(
        engine::loopbackListeningProvider.overrideWithValue(m_platform.loopbackListening));
  }
  m_container =
      std::make_unique<state::ProviderContainer>(*m_platform.scheduler, std::move(overrides));

  // 6. The root of the application in the window.
  m_routes = std::make_unique<pages::RouteTable>();
  if (m_platform.registerRoutes) {
    m_platform.registerRoutes(*m_routes);
  }
  m_router = std::make_unique<pages::Router>();
  m_files = m_platform.filePicker(*m_window);
  m_root = std::make_unique<AppRoot>(*m_container, *m_window, *m_routes, *m_router, *m_files,
                                     m_container->read(services::systemLocaleProvider));
}

void CompositionRoot::showWindow() {
  if (!m_window) {
    throw std::logic_error("The window is shown after start");
  }
  if (!m_window->isVisible()) {
    // Saved when it was closed: it comes back where it was.
    onMainWindowReady(*m_window, m_platform.preferences);
    return;
  }
  if (m_window->isMinimized()) {
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
  }
  m_window->raise();
  m_window->activateWindow();
}

void CompositionRoot::showPreferencesProblem(const model::PreferencesError& failure) {
  PreferencesProblem problem;
  if (const auto* known = dynamic_cast<const model::PreferencesFileError*>(&failure)) {
    problem = {.kind = known->problem(), .file = known->file(), .detail = known->detail()};
  } else {
    problem = {.kind = model::PreferencesFileProblem::cannotCreate, .detail = failure.what()};
  }
  const std::string systemLocale =
      m_platform.systemLocale ? m_platform.systemLocale() : std::string("en");
  m_window->showPreferencesProblem(
      problem, AppLocalizationsDelegate::load(resolveAppLocale({}, systemLocale)));
}

void CompositionRoot::releaseHeldWrites() {
  if (!m_heldWrites) {
    return;
  }
  m_heldWrites.reset();
  try {
    m_store->releaseWrites();
  } catch (const std::exception& e) {
    model::logWarning(std::string("The preferences could not be stored: ") + e.what());
  }
}

void CompositionRoot::detectTimeZone() {
  if (m_settings->timezone) {
    return;
  }
  std::optional<std::string> zone;
  try {
    zone = m_platform.systemTimeZone ? m_platform.systemTimeZone() : std::nullopt;
  } catch (const std::exception& e) {
    model::logWarning(std::string("The system's time zone could not be read: ") + e.what());
  }
  if (!zone || zone->empty() || model::tryFindZone(*zone) == nullptr) {
    // For this run's reminders only: stored nothing, the next start asks again, and whatever
    // loads the settings from the store works in local time.
    m_settings->timezone = std::string(kFallbackTimeZone);
    return;
  }
  m_settings->timezone = zone;
  // The whole settings, so that every later load sees the zone: one write of the preferences
  // file, not awaited by anything; a failure is logged and the next start tries again.
  try {
    m_repository->save(*m_settings);
  } catch (const std::exception& e) {
    model::logWarning(std::string("The detected time zone could not be stored: ") + e.what());
  }
}

void CompositionRoot::loadTimeZones() {
  // The zone data is read from the system's tzdata now, so that no later step waits for it;
  // local date-times are in the operating system's zone.
  const date::time_zone* local = nullptr;
  try {
    const std::optional<std::string> system =
        m_platform.systemTimeZone ? m_platform.systemTimeZone() : std::nullopt;
    local = system ? model::tryFindZone(*system) : nullptr;
  } catch (const std::exception& e) {
    model::logWarning(std::string("The system's time zone could not be read: ") + e.what());
  }
  model::setLocalZone(local ? local : model::utcZone());
}

}  // namespace qm::app
