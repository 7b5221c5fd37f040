#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/common/pagecontext.h"

namespace qm::services {
class AppLocalizations;
}
namespace qm::pages {
class QtDialogPresenter;
class SnackbarHost;
}  // namespace qm::pages

namespace qm::shots {

class ShotDatabase;

// What a shot is staged with: the window (1150 by 750), the page context over the real dialog
// presenter and snackbar host, and the seeded database.
struct Stage {
  QWidget& window;
  pages::PageContext context;
  pages::QtDialogPresenter& dialogs;
  pages::SnackbarHost& snackbars;
  ShotDatabase& database;
  const services::AppLocalizations& texts;
  // What the pages of the shot need to outlive them (their controllers); dropped after the window.
  std::vector<std::shared_ptr<void>>& keep;
  // The picture every page of the run is shown over; empty for the plain page colour.
  std::string background;

  // Puts the page into the window, filling it.
  void show(QWidget* page) const;
  template <class T>
  T& hold(std::shared_ptr<T> value) {
    keep.push_back(value);
    return *value;
  }
};

// One picture: a name ("dialog-confirm") and how to stage it. A shot may open one dialog; it is
// drawn over the window behind a scrim, as the user sees it.
struct Shot {
  std::string name;
  std::function<void(Stage&)> stage;
  // Whether it is also taken in the dark theme.
  bool dark = false;
};

// Draws the background picture of the shots (a dusk sky over hills, so no file is shipped) into
// the folder; returns its path.
std::string drawBackgroundPicture(const std::filesystem::path& folder);

struct ShotOptions {
  // Every page over the background picture, and every shot in the dark theme too.
  bool background = false;
};

// Takes every shot in English and in Chinese (and in the dark theme where asked) into the
// folder as NAME-LANG[-dark].png; returns the files written.
std::vector<std::filesystem::path> takeShots(const std::vector<Shot>& shots,
                                             const std::filesystem::path& folder,
                                             ShotDatabase& database, ShotOptions options = {});

}  // namespace qm::shots
