/*
 * Measures, places and paints the small action buttons at the end of a list row, and tells which
 * part of the row a point falls on. layoutRowActionButtons sizes its rectangles with
 * rowActionButtonWidth, and paintRowActionButton relies on the same gaps and label font, so a
 * change to one needs the other. The rectangles can go straight to hitCardRow, whose action index
 * then follows the order of the labels.
 */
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
    // QRect::right() is the last column inside, hence the + 1 to step past the icon. The width
    // runs to the button's last column, so a button sized by rowActionButtonWidth leaves kGap8
    // free after its label.
    painter->drawText(QRect(iconArea.right() + 1 + ui::kGap4, button.top(),
                            button.right() - iconArea.right() - ui::kGap4, button.height()),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
  }
}

std::vector<QRect> layoutRowActionButtons(int right, int centreY, const QStringList& labels,
                                          bool withLabels) {
  // An action button is a little lower than a control, so that it sits inside the card.
  constexpr int kHeight = ui::kControlHeight - ui::kGap4;
  std::vector<QRect> buttons(static_cast<std::size_t>(labels.size()));
  for (qsizetype i = labels.size() - 1; i >= 0; --i) {
    const int width = rowActionButtonWidth(labels[i], withLabels);
    // `right` is the last column used: with right 199 and a width of 40 the button covers 160 to
    // 199, and the next one to its left ends at 159 - kGap4.
    buttons[static_cast<std::size_t>(i)] =
        QRect(right - width + 1, centreY - kHeight / 2 + 1, width, kHeight);
    right = buttons[static_cast<std::size_t>(i)].left() - ui::kGap4 - 1;
  }
  return buttons;
}

CardRowHit hitCardRow(const QRect& card, const QRect& toggle, const std::vector<QRect>& actions,
                      const QPoint& point) {
  // A point outside the card hits nothing, even where a button's rectangle reaches beyond it;
  // inside, the toggle wins over an action it overlaps.
  if (!card.contains(point)) {
    return {};
  }
  if (!toggle.isEmpty() && toggle.contains(point)) {
    return {CardRowHit::Kind::toggle, 0};
  }
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].contains(point)) {
      return {CardRowHit::Kind::action, i};
    }
  }
  return {CardRowHit::Kind::card, 0};
}

}  // namespace qm::pages
