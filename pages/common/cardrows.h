#pragma once

#include <QRect>
#include <QString>

#include "engine/rowactions.h"
#include "pages/common/colorscheme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

class QPainter;
class QPainterPath;
class QStyleOptionViewItem;

// What the card rows of the task lists and the plan lists share: where a card's parts sit, the
// icon of each row action, the row fonts and the card's own drawing.
namespace qm::pages {

namespace cardrow {
// The leading toggle's glyph and, without one, the text start this far into the card.
inline constexpr int kInset = ui::kGap16;
// The action buttons end this far before the card's end.
inline constexpr int kActionsInset = ui::kGap12;
// The hit area of the leading toggle around its glyph.
inline constexpr int kToggleArea = ui::kControlHeight;
// Between two cards of a list; each row's slot holds half of it above its card and half below.
inline constexpr int kGap = ui::kDayRowGap;
}  // namespace cardrow

// The card in a row's slot: the page margin at both sides (and the indent at the start), half
// the gap between cards above it and half below. So the focus ring of the first and the last
// card keeps that room from the list's ends and from what lies beyond them (a header in the
// primary colour, the ring's own).
QRect cardInSlot(const QRect& slot, int indent = 0);

// The leading toggle's hit area (a check or a check box), its glyph at the card's inset.
QRect cardToggleRect(const QRect& card);
// Where the text starts: after the toggle's glyph when the row has one (or lines up as if it
// had), else at the inset.
int cardTextLeft(const QRect& card, bool afterToggle);
// The right edge the action buttons are laid out from.
int cardActionsRight(const QRect& card);

Icon rowActionIcon(engine::RowAction action);
// One line of a row's text in the painter's font and pen, placed by the flags in the area. A
// struck-through text gets its line drawn here, not by the font: QFont's line is one pixel thin
// and runs along the middle strokes of Chinese glyphs, where it can hardly be seen.
void drawRowText(QPainter* painter, const QRect& area, int flags, const QString& text,
                 bool struckThrough);

// The card's rounded shape.
QPainterPath cardShape(const QRect& card);
// The soft shadow a card casts one pixel down, stronger on the dark scheme.
void paintCardShadow(QPainter* painter, const QPainterPath& shape);
// The pressed or hovered layer in the content colour, as the option's state says.
void paintCardStateLayer(QPainter* painter, const QPainterPath& shape,
                         const QStyleOptionViewItem& option, Argb content);
// A line of the width along the inside of the card's edge.
void strokeCard(QPainter* painter, const QRect& card, const QColor& colour, int width);
// The focus ring of the current row while its list has the focus, on a card of the given fill:
// a second line inside where the ring's own would vanish on the fill (focusRingColors).
void paintCardFocusRing(QPainter* painter, const QRect& card, const QStyleOptionViewItem& option,
                        Argb fill);

}  // namespace qm::pages
