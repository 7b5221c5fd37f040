#include "app/shell/pagestack.h"

#include <QObject>
#include <exception>
#include <memory>
#include <utility>

#include "app/shell/notfoundpage.h"
#include "model/logger.h"
#include "pages/common/firstfield.h"
#include "pages/common/routetable.h"
#include "pages/common/uiguard.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"

namespace qm::app {
namespace {

// Keeps a page's context alive for exactly as long as the page: pages may hold on to it.
class ContextHolder final : public QObject {
 public:
  explicit ContextHolder(pages::RouteContext made) : context(std::move(made)) {}
  pages::RouteContext context;
};

void focusFirstControl(QWidget* page) {
  // A page that names where its focus goes (its list) gets it there.
  if (page->focusProxy()) {
    page->setFocus(Qt::OtherFocusReason);
    return;
  }
  // An editor names its first field, so that typing at once edits it.
  if (QWidget* first = pages::namedFirstField(page)) {
    first->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w)) {
      break;
    }
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(page)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  page->setFocus(Qt::OtherFocusReason);
}

}  // namespace

PageStack::PageStack(const pages::RouteTable& routes, pages::Router& router, ContextFor contextFor,
                     QWidget* parent)
    : QStackedWidget(parent),
      m_routes(routes),
      m_router(router),
      m_contextFor(std::move(contextFor)) {
  setObjectName(QStringLiteral("pageStack"));
  m_router.setListener([this](pages::Router::Change change) { follow(change); });
  rebuild();
}

PageStack::~PageStack() {
  m_router.setListener({});
}

void PageStack::rebuild() {
  dropFrom(0);
  for (std::size_t i = 0; i < m_router.entries().size(); ++i) {
    addWidget(build(i));
  }
  showTop();
}

void PageStack::follow(pages::Router::Change change) {
  const auto entries = static_cast<int>(m_router.entries().size());
  switch (change) {
    case pages::Router::Change::go:
      dropFrom(0);
      addWidget(build(0));
      break;
    case pages::Router::Change::push:
      addWidget(build(static_cast<std::size_t>(entries - 1)));
      break;
    case pages::Router::Change::pop:
      dropFrom(entries);
      break;
  }
  showTop();
}

QWidget* PageStack::build(std::size_t index) {
  const pages::Router::Entry& entry = m_router.entries().at(index);
  auto holder = std::make_unique<ContextHolder>(m_contextFor(index == 0));
  pages::RouteContext& context = holder->context;
  QWidget* page = nullptr;
  try {
    if (entry.page) {
      page = entry.page(
          context, pages::RouteMatch{{}, entry.location, pages::parseLocation(entry.location), {}});
    } else if (const std::optional<pages::RouteMatch> match = m_routes.match(entry.location)) {
      page = m_routes.factory(*match)(context, *match);
    } else {
      page = makeNoPageFor(context, entry.location);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    model::logWarning("The page of " + entry.location +
                      " could not be made: " + state::exceptionText(error));
    page = new NotFoundPage(context, context.page.texts.pick("错误", "Error"),
                            pages::failureText(context.page.texts, error));
  }
  if (!page) {
    page = makeNoPageFor(context, entry.location);
  }
  holder.release()->setParent(page);
  return page;
}

void PageStack::dropFrom(int index) {
  while (count() > index) {
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->hide();
    page->deleteLater();
  }
}

void PageStack::showTop() {
  if (count() == 0) {
    return;
  }
  QWidget* top = widget(count() - 1);
  setCurrentWidget(top);
  focusFirstControl(top);
}

}  // namespace qm::app
