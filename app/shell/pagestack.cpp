#include "app/shell/pagestack.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <exception>
#include <memory>
#include <utility>

#include "app/shell/notfoundpage.h"
#include "model/logger.h"
#include "pages/common/firstfield.h"
#include "pages/common/focusorder.h"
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

// The start a page names but cannot take yet (its list still loading): it takes the focus from
// the stand-in the page landed on as soon as it can, unless the focus moved on before.
class PendingStart final : public QObject {
 public:
  PendingStart(QWidget* page, QWidget* named, QWidget* standIn)
      : QObject(page), m_page(page), m_named(named), m_standIn(standIn) {
    QCoreApplication::instance()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && now != m_standIn && !m_taking) {
        m_done = true;
        deleteLater();
      }
    });
    watchRows();
  }
  ~PendingStart() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A part shown anew (the list after its loading state) may be the start, or hold it.
    if (event->type() == QEvent::Show && m_page && watched->isWidgetType() &&
        (watched == m_page || m_page->isAncestorOf(static_cast<QWidget*>(watched)))) {
      check();
    }
    return false;
  }

 private:
  void watchRows() {
    auto* view = qobject_cast<QAbstractItemView*>(pages::proxied(m_named));
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || model == m_model) {
      return;
    }
    m_model = model;
    const auto recheck = [this] { check(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, recheck);
    connect(model, &QAbstractItemModel::modelReset, this, recheck);
    connect(model, &QAbstractItemModel::layoutChanged, this, recheck);
  }

  void check() {
    if (m_done) {
      return;
    }
    if (!m_page || !m_named) {
      m_done = true;
      deleteLater();
      return;
    }
    watchRows();
    if (!pages::canShowFocus(pages::proxied(m_named))) {
      return;
    }
    QWidget* now = QApplication::focusWidget();
    if (now == m_standIn || now == nullptr || !m_page->window()->isAncestorOf(now)) {
      m_taking = true;
      m_named->setFocus(Qt::OtherFocusReason);
      m_taking = false;
    }
    m_done = true;
    deleteLater();
  }

  QPointer<QWidget> m_page;
  QPointer<QWidget> m_named;
  QPointer<QWidget> m_standIn;
  QPointer<QAbstractItemModel> m_model;
  bool m_taking = false;
  bool m_done = false;
};

// The control a page had when another page covered it.
constexpr const char* kCoveredFocusProperty = "quillmorCoveredFocus";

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
      if (QWidget* below = currentWidget()) {
        // Going back returns the keyboard where it was.
        QWidget* focused = QApplication::focusWidget();
        below->setProperty(kCoveredFocusProperty,
                           QVariant::fromValue(QPointer<QWidget>(
                               focused && below->isAncestorOf(focused) ? focused : nullptr)));
      }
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
  land(top);
}

void PageStack::land(QWidget* page) {
  // One rule wherever the page came from (the menu, a push, going back): the control it had when
  // it was covered, else the control it starts on, and always one that shows its ring.
  QWidget* covered = page->property(kCoveredFocusProperty).value<QPointer<QWidget>>().data();
  page->setProperty(kCoveredFocusProperty, QVariant());
  if (covered && pages::canShowFocus(covered)) {
    covered->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* named = pages::namedFirstField(page);
  if (!named && page->focusProxy()) {
    named = page->focusProxy();
  }
  QWidget* start = pages::startControlOf(page);
  if (start) {
    start->setFocus(Qt::OtherFocusReason);
  } else {
    page->setFocus(Qt::OtherFocusReason);
  }
  if (named && start != named) {
    new PendingStart(page, named, start);
  }
}

}  // namespace qm::app
