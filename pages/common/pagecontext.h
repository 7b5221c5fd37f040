#pragma once

namespace qm::model {
class Scheduler;
}
namespace qm::services {
class AppLocalizations;
class Clipboard;
}  // namespace qm::services

namespace qm::pages {

class DialogPresenter;
class SnackbarSink;

// What every page and shared component is handed: the active localisation and the services that
// talk to the user outside the page itself. The main window owns them; tests pass scripted ones.
struct PageContext {
  const services::AppLocalizations& texts;
  DialogPresenter& dialogs;
  services::Clipboard& clipboard;
  SnackbarSink& snackbars;
  model::Scheduler& scheduler;
};

}  // namespace qm::pages
