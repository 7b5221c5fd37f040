/*
 * Paints the states of a plain list row on a rounded tile inset from the row's edges. The tint,
 * the hover layer and the focus ring go over each other in that order, so a row can show all three
 * at once.
 */
#include "pages/common/rowtile.h"

#include <QPainter>
#include <QPainterPath>

#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

QRect rowTile(const QRect& row) {
  return row.adjusted(ui::kGap8, ui::kGap4, -ui::kGap8, -ui::kGap4);
}

void paintRowTile(QPainter* painter, const QRect& row, QStyle::State state, bool chosen) {
  const ColorScheme& scheme = activeColorScheme();
  const QRectF tile(rowTile(row));
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(tile, ui::kRadiusSmall, ui::kRadiusSmall);
  if (chosen) {
    painter->fillPath(shape, withOpacity(scheme.primary, ui::kSelectedTintPercent));
  }
  if ((state & QStyle::State_MouseOver) != 0) {
    painter->fillPath(shape, withOpacity(scheme.onSurface, ui::kHoverPercent));
  }
  if ((state & QStyle::State_HasFocus) != 0) {
    painter->setPen(QPen(toQColor(scheme.primary), ui::kFocusRingWidth));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the pen's width keeps the whole
    // ring inside the tile: a ring 2 wide is inset by 1.
    const qreal inset = ui::kFocusRingWidth / 2.0;
    painter->drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), ui::kRadiusSmall - inset,
                             ui::kRadiusSmall - inset);
  }
  painter->restore();
}

}  // namespace qm::pages
