/*
 * Builds the bar at the top of a routed page and decides once, at construction, what its leading
 * button does: open the menu, pop the route, or go to a named route. Escape takes the same path,
 * since goBackOnEscape clicks that button, so both end in one guarded handler. The router is kept
 * by address and must outlive the header.
 */
#include "pages/common/pageheader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <functional>

#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {

namespace ui = pages::ui;
using pages::qs;

PageHeader::PageHeader(RouteContext& context, const std::string& title, QWidget* parent)
    : PageHeader(context, title, std::string(), parent) {}

// On a root page an empty openedFrom gives the menu button and a non-empty one the back arrow; on
// a pushed page it is the back arrow either way.
PageHeader::PageHeader(RouteContext& context, const std::string& title,
                       const std::string& openedFrom, QWidget* parent)
    : QWidget(parent), m_goesBack(!context.isRoot || !openedFrom.empty()) {
  const auto& texts = context.page.texts;
  setObjectName(QStringLiteral("pageHeader"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(ui::kHeaderHeight);
  pages::setStyleRole(this, "headerBar");
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(ui::kGap8, 0, ui::kPageMargin, 0);
  bar->setSpacing(ui::kGap8);

  std::function<void()> action;
  if (!m_goesBack) {
    m_leading = pages::makeIconButton(pages::Icon::menu, qs(texts.pick("菜单", "Menu")),
                                      "pageMenuButton", "onPrimaryIcon", ui::kBarIconSize, this);
    action = context.openMenu;
  } else {
    m_leading = pages::makeIconButton(pages::Icon::arrowBack, qs(texts.pick("返回", "Back")),
                                      "pageBackButton", "onPrimaryIcon", ui::kBarIconSize, this);
    Router* router = &context.router;
    // A root page has no page below it to pop to, so back means going to openedFrom, which the
    // lambda copies because it runs long after the constructor.
    if (context.isRoot) {
      action = [router, openedFrom] { router->go(openedFrom); };
    } else {
      action = [router] { router->pop(); };
    }
  }
  // The inner check covers a context without openMenu: calling an empty std::function throws.
  connect(m_leading, &QToolButton::clicked, this, [action] {
    pages::runGuarded("The page header's button", [&] {
      if (action) {
        action();
      }
    });
  });
  m_title = pages::makeElidingLabel(qs(title), pages::TypeRole::title, "pageTitle", this);
  bar->addWidget(m_leading);
  // The title starts where My Day's and the editors' titles start.
  bar->addSpacing(ui::kGap4);
  bar->addWidget(m_title, 1);
}

bool goBackOnEscape(QKeyEvent* event, PageHeader* header, bool isRoot) {
  // The keypad flag is ignored, but Escape with Shift, Ctrl or Alt is left alone. A false return
  // leaves the event untouched for the caller to pass on.
  if (event->key() != Qt::Key_Escape || (event->modifiers() & ~Qt::KeypadModifier) != 0 ||
      header == nullptr || (isRoot && !header->goesBack())) {
    return false;
  }
  event->accept();
  header->leadingButton()->click();
  return true;
}

}  // namespace qm::pages
