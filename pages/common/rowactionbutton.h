#pragma once

#include <QRect>
#include <QString>

#include "pages/common/typography.h"

class QPainter;

namespace qm::pages {

// The buttons a list row shows at its end while hovered (Delete, Copy, Restore, ...): an icon,
// then the label when labels are shown; a destructive one outlined in the error colour, the
// others tonal.
int rowActionButtonWidth(const QString& label, bool withLabel);
void paintRowActionButton(QPainter* painter, const QRect& button, Icon icon, const QString& label,
                          bool destructive, bool withLabel);

}  // namespace qm::pages
