#include "pages/common/rowactionbutton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

int rowActionButtonWidth(const QString& label, bool withLabel) {
  int width = ui::kGap8 + ui::kRowIconSize + ui::kGap8;
  if (withLabel) {
    width += QFontMetrics(typeFont(TypeRole::label)).horizontalAdvance(label) + ui::kGap4;
  }
  return width;
}

void paintRowActionButton(QPainter* painter, const QRect& button, Icon icon, const QString& label,
                          bool destructive, bool withLabel) {
  const ColorScheme& s = activeColorScheme();
  QPainterPath shape;
  shape.addRoundedRect(QRectF(button), ui::kRadiusSmall, ui::kRadiusSmall);
  Argb content = s.onPrimaryContainer;
  if (destructive) {
    painter->fillPath(shape, toQColor(s.surface));
    painter->setPen(QPen(toQColor(s.error), ui::kBorderWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape);
    content = s.error;
  } else {
    painter->fillPath(shape, toQColor(s.primaryContainer));
  }
  const QRect iconArea(button.left() + ui::kGap8, button.top(), ui::kRowIconSize, button.height());
  painter->setFont(iconFont(ui::kRowIconSize));
  painter->setPen(toQColor(content));
  painter->drawText(iconArea, Qt::AlignCenter, iconGlyph(icon));
  if (withLabel) {
    painter->setFont(typeFont(TypeRole::label));
    painter->drawText(QRect(iconArea.right() + 1 + ui::kGap4, button.top(),
                            button.right() - iconArea.right() - ui::kGap4, button.height()),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
  }
}

}  // namespace qm::pages
