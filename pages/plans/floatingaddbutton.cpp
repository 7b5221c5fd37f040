/*
 * Paints a fixed-size button with rounded corners by hand, in layers from the shadow up to the add
 * glyph, taking its colours from the active scheme at each paint. QAbstractButton keeps the
 * pressed state and handles the mouse and Space; the key handler adds Return and Enter.
 */
#include "pages/plans/floatingaddbutton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {

FloatingAddButton::FloatingAddButton(const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent) {
  setToolTip(plainToolTip(toolTip));
  setAccessibleName(toolTip);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the button when the pointer enters or leaves; without it the hover tint could
  // appear late or linger.
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
}

QSize FloatingAddButton::sizeHint() const {
  return {ui::kListRowHeight, ui::kListRowHeight};
}

void FloatingAddButton::paintEvent(QPaintEvent*) {
  const ColorScheme& s = activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal ring = ui::kFocusRingWidth;
  // The inset leaves room for the focus outline, whose pen is centred on the edge, and for the
  // shadow. With a ring of 2 the box starts at 2 and the outline reaches out to 1.
  const QRectF box = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
  QPainterPath shape;
  shape.addRoundedRect(box, ui::kRadiusLarge, ui::kRadiusLarge);
  painter.fillPath(shape.translated(0, ring / 2),
                   withOpacity(0xFF000000U, s.dark ? ui::kShadowPercentDark : ui::kShadowPercent));
  painter.fillPath(shape, toQColor(s.primaryContainer));
  if (isDown()) {
    painter.fillPath(shape, withOpacity(s.onPrimaryContainer, ui::kPressedPercent));
  } else if (underMouse()) {
    painter.fillPath(shape, withOpacity(s.onPrimaryContainer, ui::kHoverPercent));
  }
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(s.primary), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
  painter.setFont(iconFont(ui::kBarIconSize));
  painter.setPen(toQColor(s.onPrimaryContainer));
  painter.drawText(rect(), Qt::AlignCenter, iconGlyph(Icon::add));
}

void FloatingAddButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    // Shows the pressed state for a moment before the click, as a mouse press would.
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace qm::pages
