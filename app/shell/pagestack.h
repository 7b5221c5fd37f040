#pragma once

#include <QStackedWidget>
#include <functional>

#include "pages/common/routecontext.h"
#include "pages/common/router.h"

namespace qm::pages {
class RouteTable;
}

namespace qm::app {

// The pages of the router's stack, one per entry, the top one shown. A go replaces them all, a
// push adds one, a pop removes the top one; the pages below a pushed one keep their state.
// Every page is made by its route's factory (a location without a route gets the window's
// not-found page, a factory that fails a page with its failure) and owns the context it was
// made with. Removed pages go with deleteLater: the change may come from inside one of them.
// The page that comes to the top gets the keyboard on a control that shows its ring: the one it
// had when it was covered, else the one it names as its start, else its first Tab stop; a named
// start that cannot take the focus yet (a list still loading) takes it when it can.
class PageStack final : public QStackedWidget {
  Q_OBJECT

 public:
  // The context of a page: root when it is the bottom one.
  using ContextFor = std::function<pages::RouteContext(bool isRoot)>;

  PageStack(const pages::RouteTable& routes, pages::Router& router, ContextFor contextFor,
            QWidget* parent = nullptr);
  ~PageStack() override;

  // Makes every page of the stack anew (the language changed).
  void rebuild();
  QWidget* currentPage() const { return currentWidget(); }

 private:
  void follow(pages::Router::Change change);
  QWidget* build(std::size_t index);
  void dropFrom(int index);
  void showTop();
  // Gives the keyboard to the page that came to the top.
  void land(QWidget* page);

  const pages::RouteTable& m_routes;
  pages::Router& m_router;
  ContextFor m_contextFor;
};

}  // namespace qm::app
