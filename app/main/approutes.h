#pragma once

namespace qm::pages {
class RouteTable;
}

namespace qm::app {

// The routes of the application that have a page, in table order. A page that lands adds its
// line here with its factory (pages/common/routepaths.h names the routes; app/shell/idroutes.h
// makes the factories of the routes that load an item by id), and its menu entry appears with
// it. Until then its location shows the window's not-found page.
void registerAppRoutes(pages::RouteTable& table);

}  // namespace qm::app
