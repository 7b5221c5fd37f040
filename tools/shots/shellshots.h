#pragma once

#include <string>
#include <vector>

#include "tools/shots/shotrunner.h"

namespace qm::state {
class ProviderContainer;
}
namespace qm::app {
class MainWindow;
}
namespace qm::pages {
class Router;
}

namespace qm::shots {

// The program's window in the shot's window, over the seeded database, preferences in memory and
// the built-in inference service, at the location given, with the application's routes.
struct ShellStage {
  app::MainWindow& window;
  state::ProviderContainer& container;
  pages::Router& router;
};
ShellStage showShell(Stage& stage, const std::string& location);

// The shell: the window on its first page, the navigation menu (as it is now and with every
// destination), and the licences list and one licence.
std::vector<Shot> shellShots();

}  // namespace qm::shots
