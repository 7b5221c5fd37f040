#include "pages/search/collapsingheaderdelegate.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/planproviders.h"
#include "engine/providers.h"
#include "pages/common/colorscheme.h"
#include "pages/common/filterbanner.h"
#include "pages/common/filterbar.h"
#include "pages/common/routecontext.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "state/providercontainer.h"

namespace qm::pages {

CollapsingHeaderDelegate::CollapsingHeaderDelegate(RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("searchHeader"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "page");

  m_barLayer = new QWidget(this);
  m_barLayer->setObjectName(QStringLiteral("searchHeaderBarLayer"));
  auto* barColumn = new QVBoxLayout(m_barLayer);
  barColumn->setContentsMargins(ui::kPageMargin, ui::kGap16, ui::kPageMargin, ui::kGap16);
  barColumn->setSpacing(0);
  m_fade = new QGraphicsOpacityEffect(m_barLayer);
  m_fade->setEnabled(false);
  m_barLayer->setGraphicsEffect(m_fade);
  m_barLayer->installEventFilter(this);
  m_criteria = makeLabel(QString(), TypeRole::caption, "searchCriteria", m_barLayer);
  m_criteria->setWordWrap(true);
  m_criteria->setContentsMargins(0, 0, 0, ui::kGap8);
  setStyleRole(m_criteria, "muted");
  barColumn->addWidget(m_criteria);

  m_compact = new QWidget(this);
  m_compact->setObjectName(QStringLiteral("searchHeaderCompact"));
  m_compact->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(m_compact, "page");
  auto* compactRow = new QVBoxLayout(m_compact);
  compactRow->setContentsMargins(0, 0, 0, 0);
  m_banner =
      new FilterBanner(context.page.texts, context.container, engine::searchProvider, m_compact);
  compactRow->addStretch(1);
  compactRow->addWidget(m_banner);
  compactRow->addStretch(1);
  m_compact->hide();

  m_query = context.container.read(engine::searchProvider);
  makeFilterBar();
  m_listening =
      context.container.listen(engine::searchProvider, [this](const model::SearchModel& query) {
        if (query == m_query) {
          return;
        }
        m_query = query;
        runGuarded("Showing the search query", [this] { makeFilterBar(); });
      });
  applyShrink();
}

void CollapsingHeaderDelegate::makeFilterBar() {
  const bool hadFocus = m_bar && m_bar->isAncestorOf(QApplication::focusWidget());
  if (m_bar) {
    // The old bar may be the one whose button is being pressed: it goes once that is done.
    m_bar->hide();
    m_bar->deleteLater();
  }
  state::ProviderContainer* container = &m_context.container;
  m_bar = new FilterBar(
      m_context.page, m_context.container, engine::searchProvider,
      tagsOf(m_context.container, engine::planTagsProvider),
      [container](const model::SearchModel& query) {
        runGuarded("Confirming the search", [&] {
          // The same query again is searched again too: the tasks may have changed since.
          if (container->read(engine::searchProvider) == query) {
            container->invalidate(engine::advancedSearchProvider(query));
          } else {
            container->notifier(engine::searchProvider).set(query);
          }
        });
      },
      {}, m_barLayer);
  m_barLayer->layout()->addWidget(m_bar);
  showCriteria();
  // Whoever gives the header the focus gives it to the keyword field.
  setFocusProxy(m_bar->keywordField());
  m_barLayer->layout()->activate();
  layoutLayers();
  emit filterBarRebuilt();
  if (hadFocus) {
    focusKeyword();
  }
}

void CollapsingHeaderDelegate::showCriteria() {
  // The chips the banner gives the plan and the account, and nothing else of the query.
  model::SearchModel kept;
  kept.planPk = m_query.planPk;
  kept.pgrId = m_query.pgrId;
  QStringList lines;
  for (const BannerChip& chip : bannerChips(m_context.page.texts, kept)) {
    lines.push_back(chip.text);
  }
  m_criteria->setText(lines.join(QStringLiteral("\n")));
  m_criteria->setVisible(!lines.isEmpty());
}

void CollapsingHeaderDelegate::focusKeyword() {
  if (m_bar) {
    m_bar->keywordField()->setFocus(Qt::OtherFocusReason);
  }
}

double CollapsingHeaderDelegate::shrinkFraction() const {
  return m_maxExtent > 0 ? static_cast<double>(m_shrink) / m_maxExtent : 0.0;
}

double CollapsingHeaderDelegate::barOpacity() const {
  return std::clamp(1.0 - shrinkFraction(), 0.0, 1.0);
}

void CollapsingHeaderDelegate::setShrinkOffset(int offset) {
  const int clamped = std::clamp(offset, 0, maxShrink());
  if (clamped == m_shrink) {
    return;
  }
  m_shrink = clamped;
  applyShrink();
}

void CollapsingHeaderDelegate::applyShrink() {
  const double opacity = barOpacity();
  m_fade->setOpacity(opacity);
  // Drawn straight when whole: the effect's pixmap would soften the text.
  m_fade->setEnabled(opacity < 1.0);
  m_barLayer->setAttribute(Qt::WA_TransparentForMouseEvents, shrinkFraction() > kBannerFraction);
  m_compact->setVisible(showsBanner());
  if (showsBanner()) {
    m_compact->raise();
  }
  setFixedHeight(m_maxExtent - m_shrink);
  update();
}

void CollapsingHeaderDelegate::layoutLayers() {
  const int w = width();
  QLayout* layout = m_barLayer->layout();
  const int barHeight =
      layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
  // The bar lies at its own height from the top, whatever the header's: what does not fit is
  // cut off at the header's bottom, as in a view that does not scroll.
  m_barLayer->setGeometry(0, 0, w, barHeight);
  m_compact->setGeometry(0, 0, w, kCompactHeight);
  const int extent = std::max(kExpandedHeight, barHeight);
  if (extent != m_maxExtent) {
    m_maxExtent = extent;
    m_shrink = std::min(m_shrink, maxShrink());
    applyShrink();
    emit maxExtentChanged(extent);
  }
}

bool CollapsingHeaderDelegate::eventFilter(QObject* watched, QEvent* event) {
  // The bar asks for another height: the tag chooser opened or closed, the tags arrived.
  if (watched == m_barLayer && event->type() == QEvent::LayoutRequest) {
    layoutLayers();
  }
  return QWidget::eventFilter(watched, event);
}

void CollapsingHeaderDelegate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutLayers();
}

void CollapsingHeaderDelegate::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (m_shrink == 0) {
    return;
  }
  // Collapsed, the header stands over the results: a line tells them apart.
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - ui::kBorderWidth, width(), ui::kBorderWidth),
                   toQColor(activeColorScheme().outline));
}

}  // namespace qm::pages
