#pragma once

namespace qm::app {

class RouteTable;

// The routes of the application that have a page, in table order. A page that lands adds its
// line here with its factory (app/shell/routepaths.h names the routes; app/shell/idroutes.h
// makes the factories of the routes that load an item by id), and its menu entry appears with
// it. Until then its location shows the window's not-found page.
void registerAppRoutes(RouteTable& table);

}  // namespace qm::app
