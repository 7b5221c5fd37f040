#pragma once

#include <QRect>
#include <QStyle>

class QPainter;

namespace qm::pages {

// Where a plain list's row (a dialog's choices, the zones, the licences) shows its states: a
// rounded tile inset in the row, so that the ring of the first and the last row keeps clear of
// the list's ends and of what lies beyond them (a header in the ring's own colour, the edge of a
// dialog or of the window). The row's text starts inside it.
QRect rowTile(const QRect& row);

// The chosen tint, the pointer's layer and the keyboard's ring on the row's tile, as the state
// says.
void paintRowTile(QPainter* painter, const QRect& row, QStyle::State state, bool chosen);

}  // namespace qm::pages
