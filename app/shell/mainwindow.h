#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>

#include "app/shell/localization.h"
#include "pages/common/routecontext.h"

namespace qm::engine {
struct DatabaseRefusal;
}
namespace qm::model {
class Scheduler;
}
namespace qm::services {
class AppLocalizations;
class Clipboard;
class FilePicker;
}  // namespace qm::services
namespace qm::state {
class ProviderContainer;
}
namespace qm::pages {
class BottomSheet;
class EntityEditor;
class QtDialogPresenter;
class SideDrawer;
class SnackbarHost;
}  // namespace qm::pages

namespace qm::pages {
class Router;
class RouteTable;
}  // namespace qm::pages

namespace qm::app {

class AppBackground;
class DatabaseProblemNotice;
class KeptRunningBar;
class PreferencesProblemNotice;
struct PreferencesProblem;
class PageStack;

// The one window of the program: the background, the pages of the router over it, and the
// overlays above them (the side drawer with the navigation menu, the bottom sheet, the
// snackbars) with the dialogs shown over it. Ctrl+M opens and closes the menu, Escape closes
// the top overlay, Alt+Left goes back from a pushed page (through the page itself when it
// handles going back, pages::BackActionHandler).
class MainWindow final : public QWidget, public LocalizationScope {
  Q_OBJECT

 public:
  MainWindow(model::Scheduler& scheduler, services::Clipboard& clipboard,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Puts the routed application into the window, in the given localisation. Once.
  void attach(state::ProviderContainer& container, const pages::RouteTable& routes,
              pages::Router& router, services::FilePicker& files,
              const services::AppLocalizations& texts);
  // The title and every page (and the menu) in another localisation.
  void setLocalizations(const services::AppLocalizations& texts);
  const services::AppLocalizations* activeLocalizations() const override { return m_texts; }

  // Puts the notice of a refused database file in place of the pages, for the rest of the run:
  // no page can work without the file, and none may write to it. The menu and the back key
  // then do nothing.
  void showDatabaseProblem(const engine::DatabaseRefusal& refusal);
  DatabaseProblemNotice* databaseProblem() const { return m_databaseProblem; }
  // Shows, in the given localisation, the notice of a preferences file that cannot be opened, in
  // a window that gets no application: nothing of the program starts without its settings.
  void showPreferencesProblem(const PreferencesProblem& problem,
                              const services::AppLocalizations& texts);
  PreferencesProblemNotice* preferencesProblem() const { return m_preferencesProblem; }

  // The line above the pages that tells that the program ran on without the window for that
  // many reminders, and offers Quit (which calls `quit`) and Dismiss. Shown until dismissed or
  // hidden again.
  void showKeptRunning(std::size_t pending, std::function<void()> quit);
  void hideKeptRunning();
  // None before it was first shown.
  KeptRunningBar* keptRunningBar() const { return m_keptRunning; }

  void openMenu();
  void closeMenu();
  bool isMenuOpen() const;
  void toggleMenu();

  PageStack* pages() const { return m_pages; }
  AppBackground* background() const { return m_background; }
  pages::SideDrawer& drawer() const { return *m_drawer; }
  pages::BottomSheet& sheet() const { return *m_sheet; }
  pages::SnackbarHost& snackbars() const { return *m_snackbars; }
  pages::QtDialogPresenter& dialogs() const { return *m_dialogs; }

 protected:
  // Tab walks the stops of the chain as they are, whatever frames forward the focus.
  bool focusNextPrevChild(bool next) override;

 private:
  // Puts a notice that replaces the pages in the window, under the overlays.
  void mountNotice(QWidget* notice);
  pages::RouteContext contextFor(bool isRoot);
  // The editor frame of the page shown, none when it is no editor.
  pages::EntityEditor* currentEditor() const;

  model::Scheduler& m_scheduler;
  services::Clipboard& m_clipboard;
  const services::AppLocalizations* m_texts = nullptr;
  state::ProviderContainer* m_container = nullptr;
  const pages::RouteTable* m_routes = nullptr;
  pages::Router* m_router = nullptr;
  services::FilePicker* m_files = nullptr;
  std::unique_ptr<pages::QtDialogPresenter> m_dialogs;
  AppBackground* m_background = nullptr;
  PageStack* m_pages = nullptr;
  DatabaseProblemNotice* m_databaseProblem = nullptr;
  PreferencesProblemNotice* m_preferencesProblem = nullptr;
  KeptRunningBar* m_keptRunning = nullptr;
  std::function<void()> m_quit;
  pages::SideDrawer* m_drawer;
  pages::BottomSheet* m_sheet;
  pages::SnackbarHost* m_snackbars;
};

}  // namespace qm::app
