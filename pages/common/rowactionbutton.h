#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "pages/common/typography.h"

class QPainter;

namespace qm::pages {

// The buttons a list row shows at its end while hovered (Delete, Copy, Restore, ...): an icon,
// then the label when labels are shown; a destructive one outlined in the error colour, the
// others tonal.
int rowActionButtonWidth(const QString& label, bool withLabel);
void paintRowActionButton(QPainter* painter, const QRect& button, Icon icon, const QString& label,
                          bool destructive, bool withLabel);

// The buttons of a row's actions laid out leftwards from `right`, centred on centreY, in the
// order of the labels (the first one leftmost).
std::vector<QRect> layoutRowActionButtons(int right, int centreY, const QStringList& labels,
                                          bool withLabels);

// What a point of a card row of a list lies on: the card, its leading toggle (a check or a
// check box), one of its action buttons, or nothing.
struct CardRowHit {
  enum class Kind { none, card, toggle, action };
  Kind kind = Kind::none;
  // The index into the row's actions for an action.
  std::size_t action = 0;
};
CardRowHit hitCardRow(const QRect& card, const QRect& toggle, const std::vector<QRect>& actions,
                      const QPoint& point);

}  // namespace qm::pages
