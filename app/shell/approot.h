#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/subscription.h"
#include "pages/common/qttranslations.h"
#include "pages/common/theme.h"

namespace qm::model {
struct SettingsModel;
}
namespace qm::services {
class AppLocalizations;
class FilePicker;
}  // namespace qm::services
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {
class Router;
class RouteTable;
}  // namespace qm::pages

namespace qm::app {

class FirstFrameWatcher;
class MainWindow;

// The routed application in the window, following the settings: the light or dark theme seeded
// from the theme colour (the theme changes at once, without an animation), and the language:
// the settings' locale, or the operating system's when it is empty, English for a language the
// program does not speak. The language sets the window's title and Qt's own texts and makes
// every page anew.
class MainApp {
 public:
  MainApp(state::ProviderContainer& container, MainWindow& window, const pages::RouteTable& routes,
          pages::Router& router, services::FilePicker& files, std::string systemLocale);
  MainApp(const MainApp&) = delete;
  MainApp& operator=(const MainApp&) = delete;

  const services::AppLocalizations& texts() const { return *m_texts; }
  const pages::ColorScheme& scheme() const { return m_theme.scheme(); }

 private:
  void follow(const model::SettingsModel& settings);

  MainWindow& m_window;
  std::string m_systemLocale;
  pages::ThemeFollower m_theme;
  pages::QtTranslations m_translations;
  const services::AppLocalizations* m_texts = nullptr;
  model::Subscription m_settings;
};

// The root of the running application: it shows MainApp and, once, after the window's first
// frame, opens the database (a refused file shows its notice instead of the pages, and nothing
// below starts) and starts the start-up maintenance (the progress-log and trash clean-ups and the
// check of yesterday's tasks), which it does not wait for. From then on it keeps the sync chain
// (the sync client's token renewal and registration) and the connectivity watch alive; they start
// after the first frame because they read the database and reach the network.
class AppRoot {
 public:
  AppRoot(state::ProviderContainer& container, MainWindow& window, const pages::RouteTable& routes,
          pages::Router& router, services::FilePicker& files, std::string systemLocale);
  ~AppRoot();
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  MainApp& app() { return m_app; }
  bool maintenanceScheduled() const { return m_maintenanceScheduled; }
  // Calls back once, on the event loop, after start-up has armed the stored reminders again, or
  // when it cannot (the database file was refused). Set before the first frame.
  void whenRemindersRead(std::function<void()> callback) { *m_remindersRead = std::move(callback); }

 private:
  void scheduleMaintenance(MainWindow& window);
  // Opens the database file now; a refused file puts its notice in the window and gives false.
  bool databaseOpens(MainWindow& window);
  void watchDatabaseDamage(MainWindow& window);
  void keepSyncAlive();

  state::ProviderContainer& m_container;
  MainApp m_app;
  bool m_maintenanceScheduled = false;
  // Shared with the maintenance's posted work, which may outlive the root.
  std::shared_ptr<std::function<void()>> m_remindersRead =
      std::make_shared<std::function<void()>>();
  bool m_watchesDamage = false;
  std::unique_ptr<FirstFrameWatcher> m_firstFrame;
  model::Subscription m_syncPipeline;
  model::Subscription m_connectivity;
};

}  // namespace qm::app
