#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/windowgeometry.h"
#include "engine/networkneed.h"

class QWidget;

namespace qm::data {
class AppDatabase;
}
namespace qm::engine {
class ConnectivitySource;
class CredentialStore;
class HttpTransport;
class NotificationBackend;
class NotificationService;
}  // namespace qm::engine
namespace qm::model {
class BackgroundWork;
class PreferencesError;
class Scheduler;
struct SettingsModel;
}  // namespace qm::model
namespace qm::services {
class Clipboard;
class FilePicker;
class PreferencesStore;
class SettingsRepository;
}  // namespace qm::services
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {
class Router;
class RouteTable;
}  // namespace qm::pages

namespace qm::app {

class AppRoot;
class FirstFrameWatcher;
class MainWindow;
class WindowGeometryKeeper;

// The zone of this run's reminders when the operating system names none: this run only, never
// stored.
inline constexpr std::string_view kFallbackTimeZone = "Pacific/Honolulu";

// What the program is given by the platform: the desktop's own parts (desktopPlatform) or a
// test's fakes.
struct Platform {
  std::shared_ptr<model::Scheduler> scheduler;
  // The work off the window's thread (the imports); none gives the event loop's own
  // (QtBackgroundWork).
  std::shared_ptr<model::BackgroundWork> background;
  // The one preferences store of the process, opened on first request.
  StoreAccess preferences;
  // The operating system's IANA zone name, none when it gives none.
  std::function<std::optional<std::string>()> systemTimeZone;
  // The operating system's locale as a language tag ("zh-CN").
  std::function<std::string()> systemLocale;
  std::shared_ptr<engine::HttpTransport> transport;
  // Where the database file is; asked on the database's first statement, not before.
  std::function<std::filesystem::path()> databaseFile;
  // Where whole-data exports too large for the clipboard go, asked at each such export; none
  // (or a function giving none) makes them fail with a word that no folder is known.
  std::function<std::optional<std::filesystem::path>()> downloadsFolder;
  std::shared_ptr<services::Clipboard> clipboard;
  std::function<std::unique_ptr<services::FilePicker>(QWidget& window)> filePicker;
  // The desktop's notifications. None leaves the program without a notification service:
  // generated tasks then schedule no reminders.
  std::shared_ptr<engine::NotificationBackend> notifications;
  // The sync tokens' credential store; none keeps them in memory for the run.
  std::shared_ptr<engine::CredentialStore> credentials;
  // The operating system's connectivity changes; none gives a stream that never emits.
  std::shared_ptr<engine::ConnectivitySource> connectivity;
  // Whether a server on this machine accepts connections, asked before the network support is
  // loaded; none counts every such server as listening.
  engine::LoopbackListening loopbackListening;
  // Puts the application's routes into the table.
  std::function<void(pages::RouteTable&)> registerRoutes;
};

// The desktop's parts, made here and nowhere else: the scheduler over the event loop and the
// work off its thread, the
// database file ("quillmor.db" in the documents folder), the downloads folder, the desktop's
// notifications over the session bus (not reached yet), the network transport, the preferences file
// (opened on first request), the system zone and locale, the clipboard and the file dialogs, and
// the application's routes. Needs the QApplication.
Platform desktopPlatform();

// How start-up treats the window: shown at once, or kept hidden (the background start, which
// only keeps the reminders) until showWindow asks for it.
enum class WindowStart { shown, hidden };

// The desktop's downloads folder as the platform names it (XDG_DOWNLOAD_DIR of the user dirs on
// Linux), none when it names none. Needs the QApplication.
std::optional<std::filesystem::path> desktopDownloadsFolder();

// The program's composition root: owns the one database and the one notification service, builds
// the window, the settings, the zone, the logger and the state container with the overrides only
// start-up can give, and runs AppRoot in the window. No database statement and no network
// request happen before the window's first frame. Roots share nothing: each has its own
// database object and service.
class CompositionRoot {
 public:
  explicit CompositionRoot(Platform platform);
  ~CompositionRoot();
  CompositionRoot(const CompositionRoot&) = delete;
  CompositionRoot& operator=(const CompositionRoot&) = delete;

  // The start-up sequence, in order; it returns once the root runs. The window is restored and
  // shown on the event loop's next turn. A preferences file that cannot be opened puts its notice
  // in the window and starts nothing else (no container, no root); a platform that gives no store
  // throws. A hidden start draws no frame: what waits for the first frame runs on the
  // event loop's next turn instead.
  void start(WindowStart windowStart = WindowStart::shown);
  // Shows the window (restored to its saved geometry when it was hidden), out of the minimised
  // state, raised and focused. After start.
  void showWindow();

  MainWindow& window() const { return *m_window; }
  model::Scheduler& scheduler() const { return *m_platform.scheduler; }
  state::ProviderContainer& container() const { return *m_container; }
  pages::Router& router() const { return *m_router; }
  // False when start stopped at a notice (the preferences could not be opened): the window shows
  // only that, and there is no root to run.
  bool runs() const { return m_root != nullptr; }
  AppRoot& root() const { return *m_root; }
  // The settings as start-up holds them: with the fallback zone when the system gave none.
  const model::SettingsModel& startSettings() const { return *m_settings; }
  // The zone the notification service was made with.
  const std::string& notificationTimeZone() const { return m_notificationZone; }
  // The database the root hands down; made with the root, so that a caller can reach it before
  // start.
  data::AppDatabase& database() const { return *m_database; }
  // The notification service the root hands down; none before start and without the desktop's
  // notifications.
  engine::NotificationService* notifications() const { return m_notifications.get(); }

 private:
  void detectTimeZone();
  void loadTimeZones();
  void releaseHeldWrites();
  void showPreferencesProblem(const model::PreferencesError& failure);

  Platform m_platform;
  // Declared before everything that reads it: it goes after them.
  std::unique_ptr<data::AppDatabase> m_database;
  std::unique_ptr<MainWindow> m_window;
  std::shared_ptr<services::PreferencesStore> m_store;
  std::shared_ptr<services::SettingsRepository> m_repository;
  std::unique_ptr<model::SettingsModel> m_settings;
  std::string m_notificationZone;
  std::shared_ptr<engine::NotificationService> m_notifications;
  std::unique_ptr<state::ProviderContainer> m_container;
  std::unique_ptr<pages::RouteTable> m_routes;
  std::unique_ptr<pages::Router> m_router;
  std::unique_ptr<services::FilePicker> m_files;
  std::unique_ptr<AppRoot> m_root;
  // Keeps the writes start-up makes (the detected zone) off the disk until the first frame.
  std::unique_ptr<FirstFrameWatcher> m_heldWrites;
  // Readies the notifications once the first frame is drawn.
  std::unique_ptr<FirstFrameWatcher> m_notificationsReady;
};

}  // namespace qm::app
