/*
 * Turns a query into chips and keeps a row of them in step with one query source. The constructor
 * subscribes to the source and draws its current query; each later change runs showQuery(), which
 * rebuilds the row and hides the banner when the query is inactive. The clear button only resets
 * the source, so the chips change through the subscription and not in the click handler.
 */
#include "pages/common/filterbanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {

// Appends one chip per set condition, so the push order here is the order on screen. A query with
// keyword "milk", tags a and b and includeDeleted gives four chips: the keyword, a, b and the
// warning.
std::vector<BannerChip> bannerChips(const services::AppLocalizations& texts,
                                    const model::SearchModel& query) {
  std::vector<BannerChip> chips;
  if (query.planPk) {
    const std::string id = query.planPk->toString();
    chips.push_back(
        {qs(texts.pick("计划 " + id + " 的任务", "Tasks of Plan " + id)), BannerChip::Kind::plain});
  }
  if (query.pgrId) {
    chips.push_back(
        {qs(texts.pick("进度账户", "Progress Account") + " #" + query.pgrId->toString()),
         BannerChip::Kind::plain});
  }
  // A keyword that is present but empty gets no chip.
  if (query.keyword && !query.keyword->empty()) {
    const std::string& keyword = *query.keyword;
    chips.push_back(
        {qs(texts.pick(keyword + " 的过滤结果", "Filter result for \"" + keyword + "\"")),
         BannerChip::Kind::plain});
  }
  if (query.tags) {
    for (const std::string& tag : *query.tags) {
      chips.push_back({qs(tag), BannerChip::Kind::tag});
    }
  }
  if (query.includeDeleted) {
    chips.push_back({qs(texts.pick("显示删除的", "Show Deleted")), BannerChip::Kind::warning});
  }
  if (query.includeChildren) {
    chips.push_back({qs(texts.pick("显示子项", "Show Children")), BannerChip::Kind::plain});
  }
  return chips;
}

FilterBanner::FilterBanner(const services::AppLocalizations& texts,
                           state::ProviderContainer& container, QWidget* parent)
    : FilterBanner(texts, container, engine::filterProvider, parent) {}

FilterBanner::FilterBanner(const services::AppLocalizations& texts,
                           state::ProviderContainer& container, const QuerySource& source,
                           QWidget* parent)
    : QScrollArea(parent),
      m_texts(texts),
      m_container(container),
      m_source(source),
      m_row(new QWidget(this)),
      m_layout(new QHBoxLayout(m_row)),
      m_clear(makeIconButton(Icon::close, qs(texts.pick("清除过滤", "Clear filter")),
                             "filterBannerClear", "", ui::kRowIconSize, nullptr)) {
  setObjectName(QStringLiteral("filterBanner"));
  // Its clear button is the stop, not the strip of chips.
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_row->setObjectName(QStringLiteral("filterBannerRow"));
  m_layout->setContentsMargins(ui::kPageMargin, ui::kGap4, ui::kPageMargin, ui::kGap4);
  m_layout->setSpacing(ui::kGap8);
  setWidget(m_row);
  // The icon has no chip of its own; over a background image it needs a plate.
  putOnPlate(m_clear);
  connect(m_clear, &QToolButton::clicked, this,
          [this] { runGuarded("Clearing the filter", [this] { clearFilter(); }); });
  // The subscription covers later changes, and the read below draws the query as it stands now.
  m_listening =
      m_container.listen(m_source, [this](const model::SearchModel& query) { showQuery(query); });
  showQuery(m_container.read(m_source));
}

QToolButton* FilterBanner::clearButton() const {
  // isHidden() looks at the button's own flag, unlike isVisible(), so an active filter gives the
  // button even before the page is on screen.
  return m_clear->isHidden() ? nullptr : m_clear;
}

void FilterBanner::clearFilter() {
  m_container.notifier(m_source).reset();
}

QSize FilterBanner::sizeHint() const {
  const int scrollBar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
  // The vertical policy is Fixed, so this hint sets the height. A visible scroll bar is added to
  // it: a row of 40 with a bar of 12 asks for 52, and the bar does not cover the chips.
  return QSize(QScrollArea::sizeHint().width(), m_row->sizeHint().height() + scrollBar);
}

void FilterBanner::showQuery(const model::SearchModel& query) {
  // The button is reused, so it leaves the layout before the loop, which would otherwise delete it
  // with the chips. Its own click can lead here through the reset.
  m_layout->removeWidget(m_clear);
  while (QLayoutItem* item = m_layout->takeAt(0)) {
    if (QWidget* chip = item->widget()) {
      // deleteLater() takes effect only back in the event loop; until then the old chip would show
      // beside the new ones.
      chip->hide();
      chip->deleteLater();
    }
    // takeAt() hands over the layout item, which has to be deleted apart from its widget. The
    // trailing stretch is an item without a widget.
    delete item;
  }
  m_chips = bannerChips(m_texts, query);
  for (const BannerChip& chip : m_chips) {
    auto* label = makeLabel(
        chip.text, chip.kind == BannerChip::Kind::tag ? TypeRole::monospace : TypeRole::label,
        "filterBannerChip", m_row);
    setStyleRole(label, chip.kind == BannerChip::Kind::warning ? "bannerChipWarning"
                        : chip.kind == BannerChip::Kind::tag   ? "bannerTag"
                                                               : "bannerChip");
    label->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(label);
  }
  const bool active = engine::isActive(query);
  // The button is created without a parent and joins the row on the first pass. Changing the
  // parent hides a widget, so its visibility is set afterwards.
  m_clear->setParent(m_row);
  m_layout->addWidget(m_clear);
  m_clear->setVisible(active);
  m_layout->addStretch(1);
  setVisible(active);
  updateGeometry();
}

}  // namespace qm::pages
