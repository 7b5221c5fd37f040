#pragma once

#include <functional>

#include "pages/common/pagecontext.h"

namespace qm::state {
class ProviderContainer;
}
namespace qm::services {
class FilePicker;
}
namespace qm::pages {
class BottomSheet;
}

namespace qm::pages {

class Router;

// What the factory of a route is handed to make its page: the state container, the router, the
// page context (texts, dialogs, clipboard, snackbars, scheduler) and the window's bottom sheet
// and file picker. A page made anew on every change of the language reads its texts from here.
struct RouteContext {
  state::ProviderContainer& container;
  Router& router;
  pages::PageContext page;
  pages::BottomSheet& sheet;
  services::FilePicker& files;
  // Opens the navigation menu.
  std::function<void()> openMenu;
  // Whether the page is the bottom one of the stack: its header offers the menu instead of
  // the way back.
  bool isRoot = true;
};

}  // namespace qm::pages
