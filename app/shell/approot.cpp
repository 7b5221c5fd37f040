#include "app/shell/approot.h"

#include <QMetaObject>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/shell/firstframe.h"
#include "app/shell/localization.h"
#include "app/shell/mainwindow.h"
#include "engine/databaseopening.h"
#include "engine/maintenanceproviders.h"
#include "engine/networkneed.h"
#include "engine/syncproviders.h"
#include "model/logger.h"
#include "model/settingsmodel.h"
#include "pages/common/uiguard.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::app {

MainApp::MainApp(state::ProviderContainer& container, MainWindow& window,
                 const pages::RouteTable& routes, pages::Router& router,
                 services::FilePicker& files, std::string systemLocale)
    : m_window(window), m_systemLocale(std::move(systemLocale)), m_theme(container) {
  const model::SettingsModel settings = container.read(services::settingsProvider);
  m_texts = &AppLocalizationsDelegate::load(resolveAppLocale(settings.locale, m_systemLocale));
  m_translations.setChinese(m_texts->isChinese());
  window.attach(container, routes, router, files, *m_texts);
  m_settings =
      container.listen(services::settingsProvider, [this](const model::SettingsModel& next) {
        pages::runGuarded("Following the settings", [&] { follow(next); });
      });
}

void MainApp::follow(const model::SettingsModel& settings) {
  const services::AppLocalizations& texts =
      AppLocalizationsDelegate::load(resolveAppLocale(settings.locale, m_systemLocale));
  if (&texts == m_texts) {
    return;
  }
  m_texts = &texts;
  m_translations.setChinese(texts.isChinese());
  m_window.setLocalizations(texts);
}

AppRoot::AppRoot(state::ProviderContainer& container, MainWindow& window,
                 const pages::RouteTable& routes, pages::Router& router,
                 services::FilePicker& files, std::string systemLocale)
    : m_container(container),
      m_app(container, window, routes, router, files, std::move(systemLocale)) {
  scheduleMaintenance(window);
}

AppRoot::~AppRoot() {
  if (!m_watchesDamage) {
    return;
  }
  try {
    engine::onDatabaseDamage(m_container, {});
  } catch (const std::exception& e) {
    model::logWarning(std::string("The database's damage watch could not be ended: ") + e.what());
  }
}

void AppRoot::scheduleMaintenance(MainWindow& window) {
  if (m_maintenanceScheduled) {
    return;
  }
  m_maintenanceScheduled = true;
  m_firstFrame = std::make_unique<FirstFrameWatcher>(window, [this, &window] {
    const auto remindersRead = [weak = std::weak_ptr(m_remindersRead)] {
      const std::shared_ptr<std::function<void()>> slot = weak.lock();
      if (auto callback = slot ? std::exchange(*slot, nullptr) : nullptr) {
        callback();
      }
    };
    // A turn later still: whatever else waits for the first frame goes first, and the file (made
    // here on a first start) is opened only once the frame is out. Queued on the watcher, which
    // the root owns, so a root gone meanwhile drops it.
    QMetaObject::invokeMethod(
        m_firstFrame.get(),
        [this, &window, remindersRead] {
          pages::runGuarded("Starting the maintenance", [&] {
            if (!databaseOpens(window)) {
              // No reminder can be read from a refused file.
              remindersRead();
              return;
            }
            watchDatabaseDamage(window);
            engine::runStartupMaintenance(m_container, remindersRead);
            keepSyncAlive();
          });
        },
        Qt::QueuedConnection);
  });
}

bool AppRoot::databaseOpens(MainWindow& window) {
  // Any failure to open counts: the clean-ups and the sync must not run on a database that failed.
  bool opens = false;
  pages::runGuarded("Opening the database", [&] {
    const std::optional<engine::DatabaseRefusal> refusal = engine::openDatabase(m_container);
    if (!refusal) {
      opens = true;
      return;
    }
    // The pages that asked already show the failure; the notice says it in plain words and
    // keeps every page (and the clean-ups, which write) away from the file.
    model::logError(refusal->message);
    window.showDatabaseProblem(*refusal);
  });
  return opens;
}

void AppRoot::watchDatabaseDamage(MainWindow& window) {
  pages::runGuarded("Watching the database", [&] {
    // Damage a later query finds (a malformed page in the middle of the file) puts the same
    // notice in the window as a file refused at the opening.
    engine::onDatabaseDamage(m_container, [&window](const engine::DatabaseRefusal& refusal) {
      pages::runGuarded("Showing the database's damage",
                        [&] { window.showDatabaseProblem(refusal); });
    });
    m_watchesDamage = true;
  });
}

void AppRoot::keepSyncAlive() {
  // Nothing is shown of either: a failure is only noted for the developer.
  const auto note = [](std::exception_ptr error) {
    model::logDebug("The sync chain failed: " + state::exceptionText(error));
  };
  pages::runGuarded("Starting the sync client", [&] {
    // A profile that talks to no server keeps the network support unloaded (several
    // megabytes of libraries) for the whole run.
    if (!engine::profileUsesNetwork(m_container)) {
      return;
    }
    m_syncPipeline = m_container.listen(
        engine::syncPipelineProvider, [](const std::shared_ptr<engine::SyncPipeline>&) {}, note);
    m_connectivity = m_container.listen(
        engine::connectivityProvider,
        [](const state::AsyncValue<std::vector<engine::ConnectivityResult>>&) {}, note);
  });
}

}  // namespace qm::app
