#include "pages/common/filtersheet.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/services/applocalizations.h"
#include "engine/providers.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

constexpr int kSheetWidth = 280;
constexpr const char* kConfirmed = "confirmed";

}  // namespace

FilterSheet::FilterSheet(PageContext context, state::ProviderContainer& container,
                         const TagsLoader& tagsLoader, QWidget* host)
    : OverlayLayer(host, ui::kScrimAlphaPercent) {
  setObjectName(QStringLiteral("filterSheet"));
  panel()->setObjectName(QStringLiteral("filterSheetPanel"));
  setStyleRole(panel(), "floatingPanel");
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("filterSheetArea"));
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The keyword field, not the area around it, is the first stop of the keyboard.
  area->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget(area);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(ui::kGap16, ui::kGap16, ui::kGap16, ui::kGap16);
  QPointer<FilterSheet> self(this);
  m_bar = new FilterBar(
      context, container, engine::filterProvider, tagsLoader,
      [self, &container](const model::SearchModel& query) {
        container.notifier(engine::filterProvider).set(query);
        if (self) {
          self->closeWith(std::string(kConfirmed));
        }
      },
      [self] {
        if (self) {
          self->dismiss();
        }
      },
      inner);
  column->addWidget(m_bar);
  area->setWidget(inner);
  open(area, [self](std::optional<std::string>) {
    if (self) {
      self->deleteLater();
    }
  });
}

QRect FilterSheet::panelGeometry(const QSize&) const {
  const int width = std::min(kSheetWidth, this->width());
  const int inner = width - 2 * ui::kGap16;
  const int wanted = (m_bar ? m_bar->heightForWidth(inner) : -1);
  const int barHeight = wanted > 0 ? wanted : (m_bar ? m_bar->sizeHint().height() : 0);
  const int height = std::min(barHeight + 2 * ui::kGap16, this->height() - 2 * ui::kPageMargin);
  return QRect((this->width() - width) / 2, (this->height() - height) / 2, width,
               std::max(height, 0));
}

FilterButton::FilterButton(PageContext context, state::ProviderContainer& container,
                           TagsLoader tagsLoader, QWidget* parent, const char* role)
    : QToolButton(parent),
      m_context(context),
      m_container(container),
      m_tagsLoader(std::move(tagsLoader)) {
  setObjectName(QStringLiteral("filterButton"));
  setText(iconGlyph(Icon::filterList));
  setFont(iconFont(ui::kBarIconSize));
  const QString tip = qs(context.texts.pick("过滤", "Filter"));
  setToolTip(tip);
  setAccessibleName(tip);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(ui::kControlHeight + ui::kGap4, ui::kControlHeight + ui::kGap4);
  if (role && *role) {
    setStyleRole(this, role);
  }
  connect(this, &QToolButton::clicked, this,
          [this] { runGuarded("Opening the filter", [this] { openSheet(); }); });
}

void FilterButton::openSheet() {
  if (m_sheet && m_sheet->isOpen()) {
    return;
  }
  m_sheet = new FilterSheet(m_context, m_container, m_tagsLoader, window());
}

}  // namespace qm::pages
