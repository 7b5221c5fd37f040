#include "pages/search/searchpage.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "pages/common/focusorder.h"
#include "pages/common/pageheader.h"
#include "pages/common/routecontext.h"
#include "pages/common/uiguard.h"
#include "pages/search/advancedsearchresults.h"
#include "pages/search/collapsingheaderdelegate.h"
#include "pages/tasks/daytasklist.h"
#include "services/applocalizations.h"

namespace qm::pages {

SearchScrollArea::SearchScrollArea(std::function<void(QWidget*)> reveal, QWidget* parent)
    : QScrollArea(parent), m_reveal(std::move(reveal)) {}

bool SearchScrollArea::focusNextPrevChild(bool next) {
  // As QScrollArea does, but the header covers the top of the view.
  if (!QWidget::focusNextPrevChild(next)) {
    return false;
  }
  if (QWidget* focused = focusWidget(); focused && m_reveal) {
    m_reveal(focused);
  }
  return true;
}

SearchPage::SearchPage(RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("searchPage"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_pageHeader = new PageHeader(context, texts.pick("搜索", "Search"), this);
  column->addWidget(m_pageHeader);

  m_scroll = new SearchScrollArea([this](QWidget* widget) { reveal(widget); }, this);
  m_scroll->setObjectName(QStringLiteral("searchScrollArea"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area itself shows no focus ring: Tab goes to the controls inside it.
  m_scroll->setFocusPolicy(Qt::NoFocus);
  column->addWidget(m_scroll, 1);

  // The header lies over the top of the view, not in the content: it stays where it is while
  // the content scrolls under it. Made first, so that Tab reaches it before the results.
  m_header = new CollapsingHeaderDelegate(context, m_scroll);
  m_content = new QWidget;
  m_content->setObjectName(QStringLiteral("searchContent"));
  auto* content = new QVBoxLayout(m_content);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  // The room the header takes at full height, scrolled away as it shrinks.
  m_headerRoom = new QWidget(m_content);
  m_headerRoom->setObjectName(QStringLiteral("searchHeaderRoom"));
  m_headerRoom->setFixedHeight(m_header->maxExtent());
  content->addWidget(m_headerRoom);
  m_results = new AdvancedSearchResults(context, m_content);
  content->addWidget(m_results, 1);
  m_scroll->setWidget(m_content);
  m_scroll->viewport()->installEventFilter(this);
  m_header->installEventFilter(this);

  connect(m_header, &CollapsingHeaderDelegate::maxExtentChanged, this, [this](int extent) {
    m_headerRoom->setFixedHeight(extent);
    scrolled(m_scroll->verticalScrollBar()->value());
  });
  connect(m_header, &CollapsingHeaderDelegate::filterBarRebuilt, this, [this] { orderTabs(); });
  connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { scrolled(value); });
  QAbstractItemView* rows = m_results->list()->view();
  connect(rows->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { revealCurrentRow(); });
  placeHeader();
  m_header->raise();
  // A search page opens ready for a keyword.
  startFocusOn(this, m_header);
  orderTabs();
}

void SearchPage::orderTabs() {
  std::vector<QWidget*> order;
  // Each part's controls keep the order they have among themselves.
  for (QWidget* part :
       {static_cast<QWidget*>(m_pageHeader), static_cast<QWidget*>(m_header), m_content}) {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
      if (part->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && !w->focusProxy()) {
        order.push_back(w);
      }
    }
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

void SearchPage::keyPressEvent(QKeyEvent* event) {
  if (!goBackOnEscape(event, m_pageHeader, m_context.isRoot)) {
    QWidget::keyPressEvent(event);
  }
}

void SearchPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeHeader();
}

bool SearchPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_scroll->viewport() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    placeHeader();
  }
  // The header lies over the view but outside it: the wheel turned over it scrolls the view,
  // which the scroll area would not do for a child of its own.
  if (watched == m_header && event->type() == QEvent::Wheel) {
    QApplication::sendEvent(m_scroll->viewport(), event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SearchPage::placeHeader() {
  const QRect view = m_scroll->viewport()->geometry();
  m_header->move(view.topLeft());
  m_header->setFixedWidth(view.width());
}

void SearchPage::scrolled(int value) {
  const int delta = value - m_lastValue;
  m_lastValue = value;
  int shrink = m_header->shrinkOffset();
  if (m_collapseOnScroll) {
    m_collapseOnScroll = false;
    shrink = m_header->maxShrink();
  } else {
    // Pinned and floating: scrolling on shrinks it, scrolling back grows it at once.
    shrink += delta;
  }
  // Never shorter than the room it leaves in the content: at the top it is whole.
  shrink = std::min(std::clamp(shrink, 0, m_header->maxShrink()), value);
  m_header->setShrinkOffset(shrink);
}

void SearchPage::reveal(QWidget* widget) {
  if (widget == nullptr) {
    return;
  }
  if (m_header->isAncestorOf(widget)) {
    // The filter bar is where the keyboard went: open the header over the results.
    m_header->setShrinkOffset(0);
    return;
  }
  if (!m_content->isAncestorOf(widget)) {
    return;
  }
  revealRect(QRect(widget->mapTo(m_content, QPoint(0, 0)), widget->size()));
}

void SearchPage::revealCurrentRow() {
  QAbstractItemView* rows = m_results->list()->view();
  const QModelIndex current = rows->currentIndex();
  if (!current.isValid()) {
    return;
  }
  const QRect rect = rows->visualRect(current);
  revealRect(QRect(rows->viewport()->mapTo(m_content, rect.topLeft()), rect.size()));
}

void SearchPage::revealRect(const QRect& contentRect) {
  QScrollBar* bar = m_scroll->verticalScrollBar();
  const int value = bar->value();
  const int viewHeight = m_scroll->viewport()->height();
  if (contentRect.top() < value + m_header->height()) {
    m_collapseOnScroll = true;
    bar->setValue(contentRect.top() - m_header->minExtent());
    m_collapseOnScroll = false;
    m_header->setShrinkOffset(std::min(m_header->maxShrink(), bar->value()));
  } else if (contentRect.bottom() >= value + viewHeight) {
    bar->setValue(contentRect.bottom() + 1 - viewHeight);
  }
}

}  // namespace qm::pages
