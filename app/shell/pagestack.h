#pragma once

#include <QStackedWidget>
#include <functional>

#include "app/shell/routecontext.h"
#include "app/shell/router.h"

namespace qm::app {

class RouteTable;

// The pages of the router's stack, one per entry, the top one shown. A go replaces them all, a
// push adds one, a pop removes the top one; the pages below a pushed one keep their state.
// Every page is made by its route's factory (a location without a route gets the window's
// not-found page, a factory that fails a page with its failure) and owns the context it was
// made with. Removed pages go with deleteLater: the change may come from inside one of them.
class PageStack final : public QStackedWidget {
  Q_OBJECT

 public:
  // The context of a page: root when it is the bottom one.
  using ContextFor = std::function<RouteContext(bool isRoot)>;

  PageStack(const RouteTable& routes, Router& router, ContextFor contextFor,
            QWidget* parent = nullptr);
  ~PageStack() override;

  // Makes every page of the stack anew (the language changed).
  void rebuild();
  QWidget* currentPage() const { return currentWidget(); }

 private:
  void follow(Router::Change change);
  QWidget* build(std::size_t index);
  void dropFrom(int index);
  void showTop();

  const RouteTable& m_routes;
  Router& m_router;
  ContextFor m_contextFor;
};

}  // namespace qm::app
