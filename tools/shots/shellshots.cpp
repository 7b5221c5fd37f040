/*
 * Builds the program's window inside a stage, with replacements for the network, the preferences
 * and the system language, and lists the pictures of the window itself. makeShell does the work:
 * it overrides the providers, fills the routes, applies a background to the settings, then creates
 * the window and attaches it at a location. showShell offers the same to other lists of shots. The
 * stage holds what is built, so it outlives the callback that asked for it.
 */
#include "tools/shots/shellshots.h"

#include <QApplication>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "app/qt/qtbackgroundwork.h"
#include "app/qt/qtfilepicker.h"
#include "app/shell/licensespage.h"
#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "engine/httptransport.h"
#include "engine/providers.h"
#include "model/settingsmodel.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/routetable.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/support/memorypreferences.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

// The shots ask the built-in service only; a request to a server is a fault of the shot.
class NoNetwork final : public engine::HttpTransport {
 public:
  // Throws from the call itself rather than through the future, so the error does not depend on a
  // caller looking at the result.
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("The shots send no request");
  }
};

// Holds what the window is attached to. Members are destroyed from last to first, so the container
// goes before the background work and the store it was given. The window pointer owns nothing: Qt
// deletes the window with the stage's window, which takeShots destroys before the objects it
// keeps.
struct Shell {
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
  // The import pages read and store off the window's thread, as in the program.
  std::shared_ptr<app::QtBackgroundWork> background = std::make_shared<app::QtBackgroundWork>();
  std::unique_ptr<state::ProviderContainer> container;
  pages::RouteTable routes;
  std::unique_ptr<pages::Router> router;
  std::unique_ptr<app::QtFilePicker> files;
  app::MainWindow* window = nullptr;
};

Shell& makeShell(Stage& stage, const std::string& location, bool everyDestination) {
  auto& shell = stage.hold(std::make_shared<Shell>());
  // The overrides go in at construction, before anything can read the providers they replace. The
  // background work is passed as a bare pointer, so the Shell must keep it alive.
  shell.container = std::make_unique<state::ProviderContainer>(
      stage.context.scheduler,
      std::vector<state::Override>{
          services::sharedPreferencesProvider.overrideWithValue(
              std::shared_ptr<services::PreferencesStore>(shell.store)),
          services::systemLocaleProvider.overrideWithValue(
              std::string(stage.texts.isChinese() ? "zh-CN" : "en-US")),
          engine::httpTransportProvider.overrideWithValue(
              std::shared_ptr<engine::HttpTransport>(std::make_shared<NoNetwork>())),
          engine::databaseProvider.overrideWithValue(&stage.database.database()),
          engine::backgroundWorkProvider.overrideWithValue(shell.background.get())});
  app::registerAppRoutes(shell.routes);
  if (everyDestination) {
    // How the menu looks once every destination has its page. Only the current location's page
    // is made, and that is the licences page; the routes that have a page keep it.
    const auto none = [](pages::RouteContext&, const pages::RouteMatch&) -> QWidget* {
      throw std::logic_error("This shot shows the menu only");
    };
    for (const auto& [name, pattern] :
         {std::pair{pages::routes::kHomeName, pages::routes::kHome},
          std::pair{pages::routes::kMyTaskName, pages::routes::kMyTask},
          std::pair{pages::routes::kProgressName, pages::routes::kProgress},
          std::pair{pages::routes::kPlansName, pages::routes::kPlans},
          std::pair{pages::routes::kCategoryName, pages::routes::kCategory},
          std::pair{pages::routes::kSearchName, pages::routes::kSearch},
          std::pair{pages::routes::kSettingsName, pages::routes::kSettings}}) {
      // hasPage is asked about a location, not a pattern, so the category route needs an id filled
      // in; a default one is enough.
      const std::string example = name == pages::routes::kCategoryName
                                      ? pages::routes::categoryLocation(model::UuidBytes())
                                      : std::string(pattern);
      if (!shell.routes.hasPage(example)) {
        shell.routes.add(std::string(name), std::string(pattern), none);
      }
    }
  }
  // The settings change before the window is attached, so it starts with the picture already set.
  if (!stage.background.empty()) {
    shell.container->notifier(services::settingsProvider)
        .update([file = stage.background](model::SettingsModel settings) {
          settings.backgroundImage = file;
          settings.backgroundImageDark = file;
          return settings;
        });
  }
  // The order matters: the file picker needs the window, and attach needs everything made above
  // it. Joining the stage also gives the window its owner.
  shell.router = std::make_unique<pages::Router>(location);
  shell.window = new app::MainWindow(stage.context.scheduler, stage.context.clipboard);
  shell.files = std::make_unique<app::QtFilePicker>(shell.window);
  stage.show(shell.window);
  shell.window->attach(*shell.container, shell.routes, *shell.router, *shell.files, stage.texts);
  return shell;
}

}  // namespace

// The references point into the Shell that the stage holds, so they must not be used after the
// stage is gone.
ShellStage showShell(Stage& stage, const std::string& location) {
  Shell& shell = makeShell(stage, location, false);
  return {*shell.window, *shell.container, *shell.router};
}

// The callbacks run when the runner stages them, so building this list opens no window.
std::vector<Shot> shellShots() {
  std::vector<Shot> shots;
  shots.push_back({"shell-menu",
                   [](Stage& stage) {
                     makeShell(stage, std::string(pages::routes::kHome), false).window->openMenu();
                   },
                   false});
  shots.push_back({"shell-menu-every-destination",
                   [](Stage& stage) {
                     // The licences location is not among the placeholder routes, so opening it
                     // does not reach the builder that throws.
                     Shell& shell = makeShell(stage, std::string(pages::routes::kLicense), true);
                     // The seeded categories arrive on the event loop before the picture.
                     shell.window->openMenu();
                   },
                   true});
  // The window that comes back to a program that ran on without it for its reminders.
  shots.push_back({"shell-kept-running",
                   [](Stage& stage) {
                     Shell& shell = makeShell(stage, std::string(pages::routes::kHome), false);
                     // As in the program, the pages are up when the window comes back.
                     QApplication::processEvents();
                     shell.window->showKeptRunning(2, [] {});
                   },
                   true});
  shots.push_back(
      {"shell-licenses",
       [](Stage& stage) { makeShell(stage, std::string(pages::routes::kLicense), false); }, true});
  shots.push_back(
      {"shell-license-detail",
       [](Stage& stage) {
         Shell& shell = makeShell(stage, std::string(pages::routes::kLicense), false);
         // The cast gives null if another page is current, and the picture then shows that page as
         // it is. Index 0 is the first entry.
         if (auto* page = qobject_cast<app::LicensesPage*>(shell.window->pages()->currentPage())) {
           page->open(0);
         }
       },
       false});
  return shots;
}

}  // namespace qm::shots
