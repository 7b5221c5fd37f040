#include "pages/common/filtersheet.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "engine/providers.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

constexpr int kSheetWidth = 280;
constexpr const char* kConfirmed = "confirmed";

// The panel's scrolling area asks for the whole height of its content at the sheet's width; the
// sheet gives it less, and it scrolls, only in a low window. The height is the one for the width
// left beside a scroll bar: a bar shown while the tags arrived narrows the content, which must
// still fit once the panel has grown, or the bar would stay.
class SheetArea final : public QScrollArea {
 public:
  SheetArea() = default;
  QSize sizeHint() const override {
    const QWidget* inner = widget();
    if (inner == nullptr) {
      return QScrollArea::sizeHint();
    }
    const int width = kSheetWidth - verticalScrollBar()->sizeHint().width();
    const int height =
        inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    return QSize(kSheetWidth, height);
  }
};

}  // namespace

FilterSheet::FilterSheet(PageContext context, state::ProviderContainer& container,
                         const TagsLoader& tagsLoader, QWidget* host)
    : OverlayLayer(host, ui::kScrimAlphaPercent) {
  setObjectName(QStringLiteral("filterSheet"));
  panel()->setObjectName(QStringLiteral("filterSheetPanel"));
  setStyleRole(panel(), "floatingPanel");
  auto* area = new SheetArea;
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
  m_bar->installEventFilter(this);
  area->setWidget(inner);
  // The sheet starts in the keyword field, whether a click, a key or a shortcut opened it.
  area->setFocusProxy(m_bar->keywordField());
  open(area, [self](std::optional<std::string>) {
    if (self) {
      self->deleteLater();
    }
  });
}

QRect FilterSheet::panelGeometry(const QSize& contentHint) const {
  const int width = std::min(kSheetWidth, this->width());
  const int height =
      std::max(0, std::min(contentHint.height(), this->height() - 2 * ui::kPageMargin));
  return QRect((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool FilterSheet::eventFilter(QObject* watched, QEvent* event) {
  // The type first: events still reach the bar while its QWidget part is destroyed, and
  // comparing with the guarded pointer would cast such an object to FilterBar.
  if (event->type() == QEvent::LayoutRequest && qobject_cast<FilterBar*>(watched) != nullptr &&
      watched == m_bar && isOpen()) {
    // The area's own hint follows its content, but the panel's layout keeps the one it read.
    content()->updateGeometry();
    relayout();
  }
  return OverlayLayer::eventFilter(watched, event);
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
