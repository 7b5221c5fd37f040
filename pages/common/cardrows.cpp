/*
 * Works out where a row's card and its parts sit and paints the layers of that card. The geometry
 * goes from the list's slot to the card, and the toggle, text and action positions are then
 * derived from the card. The painting helpers keep no state of their own; they take colours from
 * the active scheme or the caller, and the order of the calls decides which layer covers which.
 */
#include "pages/common/cardrows.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "pages/common/cardcolors.h"
#include "pages/common/theme.h"

namespace qm::pages {

QRect cardInSlot(const QRect& slot, int indent) {
  // A slot too small for its margins gives a card of zero width or height, not a negative one.
  return QRect(slot.left() + ui::kPageMargin + indent, slot.top() + cardrow::kGap / 2,
               std::max(0, slot.width() - 2 * ui::kPageMargin - indent),
               std::max(0, slot.height() - cardrow::kGap));
}

QRect cardToggleRect(const QRect& card) {
  const int inset = (cardrow::kToggleArea - ui::kRowIconSize) / 2;
  // The + 1 makes up for center() rounding down: in a card 60 high at top 0 the centre is 29, so
  // an area 40 high starts at 10 and leaves 10 on both sides.
  return QRect(card.left() + cardrow::kInset - inset,
               card.center().y() - cardrow::kToggleArea / 2 + 1, cardrow::kToggleArea,
               cardrow::kToggleArea);
}

int cardTextLeft(const QRect& card, bool afterToggle) {
  const int left = card.left() + cardrow::kInset;
  return afterToggle ? left + ui::kRowIconSize + ui::kGap12 : left;
}

int cardActionsRight(const QRect& card) {
  return card.right() - cardrow::kActionsInset;
}

Icon rowActionIcon(engine::RowAction action) {
  switch (action) {
    case engine::RowAction::remove:
      return Icon::deleteIcon;
    case engine::RowAction::copy:
      return Icon::contentCopy;
    case engine::RowAction::purge:
      return Icon::deleteForever;
    case engine::RowAction::restore:
      return Icon::restore;
  }
  return Icon::deleteIcon;
}

void drawRowText(QPainter* painter, const QRect& area, int flags, const QString& text,
                 bool struckThrough) {
  // Receives the bounds of the text as placed by the flags, so that the strike line spans the text
  // and not the whole area.
  QRect drawn;
  painter->drawText(area, flags, text, &drawn);
  if (!struckThrough || text.isEmpty() || drawn.isEmpty()) {
    return;
  }
  const QFontMetricsF metrics(painter->font());
  const qreal width = std::max<qreal>(metrics.lineWidth(), ui::kStrikeThroughWidth);
  // Where the font puts its own line, whole pixels wide, so that it stays sharp.
  const qreal baseline = drawn.top() + metrics.ascent();
  // Half the width is taken off to centre the line on the font's position: baseline 20,
  // strikeOutPos 5 and width 2 give top 14, which covers 14 to 16.
  const qreal top = std::round(baseline - metrics.strikeOutPos() - width / 2);
  painter->fillRect(QRectF(drawn.left(), top, drawn.width(), std::round(width)),
                    painter->pen().color());
}

QPainterPath cardShape(const QRect& card) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card), ui::kRadiusLarge, ui::kRadiusLarge);
  return shape;
}

// Must come before the card's own fill, which then covers all of it but the lower rim.
void paintCardShadow(QPainter* painter, const QPainterPath& shape) {
  const ColorScheme& s = activeColorScheme();
  painter->fillPath(shape.translated(0, 1),
                    withOpacity(0xFF000000U, s.dark ? ui::kShadowPercentDark : ui::kShadowPercent));
}

void paintCardStateLayer(QPainter* painter, const QPainterPath& shape,
                         const QStyleOptionViewItem& option, Argb content) {
  // Pressed is tested first, because a pressed row is usually hovered too and the two layers must
  // not add up.
  if ((option.state & QStyle::State_Sunken) != 0) {
    painter->fillPath(shape, withOpacity(content, ui::kPressedPercent));
  } else if ((option.state & QStyle::State_MouseOver) != 0) {
    painter->fillPath(shape, withOpacity(content, ui::kHoverPercent));
  }
}

void strokeCard(QPainter* painter, const QRect& card, const QColor& colour, int width) {
  // A pen paints half its width to each side of its path, so the path moves in by that half and
  // its radius shrinks with it. The painter keeps this pen and the empty brush afterwards.
  const qreal inset = width / 2.0;
  painter->setPen(QPen(colour, width));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(QRectF(card).adjusted(inset, inset, -inset, -inset),
                           ui::kRadiusLarge - inset, ui::kRadiusLarge - inset);
}

void paintCardFocusRing(QPainter* painter, const QRect& card, const QStyleOptionViewItem& option,
                        Argb fill) {
  if ((option.state & QStyle::State_HasFocus) == 0 || !option.widget ||
      !option.widget->hasFocus()) {
    return;
  }
  const ColorScheme& s = activeColorScheme();
  const FocusRingColors ring = focusRingColors(s, fill, s.surface);
  strokeCard(painter, card, toQColor(ring.outer), ui::kFocusRingWidth);
  if (ring.inner != 0) {
    const int ringWidth = ui::kFocusRingWidth;
    // Moved in by one ring width, so the second line touches the first without covering it.
    strokeCard(painter, card.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth),
               toQColor(ring.inner), ringWidth);
  }
}

}  // namespace qm::pages
