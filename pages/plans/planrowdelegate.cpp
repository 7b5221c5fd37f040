/*
 * Measures, draws and hit-tests the rows of a plan list as cards. Everything rests on layoutText,
 * which wraps the title and the subtitle for a text width and gives the height of both: rowHeight
 * makes the row high enough for it, geometry centres it in the card, and paint draws the same
 * lines again. textColumn supplies the width in each case, so measuring and drawing agree. Nothing
 * is cached, and each call works from the row and rectangle it is given.
 */
#include "pages/plans/planrowdelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

#include "pages/common/cardcolors.h"
#include "pages/common/cardrows.h"
#include "pages/common/colorscheme.h"
#include "pages/common/qtext.h"
#include "pages/common/rowactionbutton.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

constexpr int kMaxLines = 2;

// The second line's text after its icon: the time taken, the status and the tags, each only as
// far as the lines can show (a plan's tags may run to a megabyte).
QString subtitleText(const engine::PlanRowState& state, int width) {
  // The cut is made for the whole subtitle width, and each run may use all of it; wrappedLines
  // then limits the joined text to kMaxLines.
  const qsizetype shown = shownTextLength(width, kMaxLines);
  QStringList runs;
  if (state.durationText) {
    runs << qs(*state.durationText);
  }
  // The status is added without a test, so it stands first when there is no duration.
  runs << shownTextStart(state.status, shown);
  if (state.tagsText) {
    runs << shownTextStart(*state.tagsText, shown);
  }
  return runs.join(QStringLiteral("   "));
}

int subtitleIndent(const engine::PlanRowState& state) {
  // Room for the timer icon, which is drawn only with a duration. layoutText takes it off the
  // wrapping width and paint adds it to the left edge, for each subtitle line, so a second line
  // starts below the first.
  return state.durationText ? ui::kInlineIconSize + ui::kGap4 : 0;
}

// The card's left and right text edges for a row of the width.
struct TextColumn {
  int left;
  int width;
};

TextColumn textColumn(const QRect& card, const engine::PlanRowState& state) {
  const int left = cardTextLeft(card, state.selectionMode);
  const int right = card.right() - cardrow::kInset;
  // QRect::right() is the last pixel inside, hence the + 1: a left of 16 and a right of 115 give
  // 100. A card too narrow for its insets gives 0 and not a negative width.
  return {left, std::max(0, right - left + 1)};
}

struct TextBlock {
  QStringList title;
  QStringList subtitle;
  int height = 0;
};

TextBlock layoutText(const engine::PlanRowState& state, int width) {
  TextBlock block;
  const QFont titleFont = typeFont(TypeRole::body);
  const QFont subtitleFont = typeFont(TypeRole::caption);
  // The plan's text may be a description of 100,000 characters: only its start is laid out.
  block.title = wrappedLines(shownTextStart(state.title, shownTextLength(width, kMaxLines)),
                             titleFont, width, kMaxLines);
  const int subtitleWidth = width - subtitleIndent(state);
  block.subtitle =
      wrappedLines(subtitleText(state, subtitleWidth), subtitleFont, subtitleWidth, kMaxLines);
  // An empty text still counts as one line, so the height never collapses. Two title lines of 20
  // and one subtitle line of 16 make 56 plus kGap4.
  const int titleLines = std::max<int>(1, static_cast<int>(block.title.size()));
  const int subtitleLines = std::max<int>(1, static_cast<int>(block.subtitle.size()));
  block.height = titleLines * QFontMetrics(titleFont).lineSpacing() + ui::kGap4 +
                 subtitleLines * QFontMetrics(subtitleFont).lineSpacing();
  return block;
}

}  // namespace

int PlanRowDelegate::rowHeight(const PlanListModel::Row& row, int width) {
  // The slot's height is only nominal, as the real one is being worked out here; the card is
  // needed for its text width.
  const QRect card = cardInSlot(QRect(0, 0, width, ui::kListRowHeight + ui::kGap8));
  const TextBlock block = layoutText(row.state, textColumn(card, row.state).width);
  // Text that fits leaves the card at kListRowHeight, and taller text grows it with kGap12 above
  // and below. The last kGap8 is the space between this card and the next.
  return std::max(ui::kListRowHeight, block.height + 2 * ui::kGap12) + ui::kGap8;
}

PlanRowGeometry PlanRowDelegate::geometry(const QRect& rect, const PlanListModel::Row& row,
                                          bool showActions) {
  PlanRowGeometry g;
  g.card = cardInSlot(rect);
  const engine::PlanRowState& state = row.state;
  if (state.selectionMode) {
    g.check = cardToggleRect(g.card);
  }
  if (showActions) {
    QStringList labels;
    // Labels keep the order of state.actions, because paint and PlanListView::rowClicked use a
    // button's index to find its action.
    for (const engine::RowActionEntry& action : state.actions) {
      labels << qs(action.label);
    }
    g.actions = layoutRowActionButtons(cardActionsRight(g.card), g.card.center().y(), labels, true);
  }
  // The buttons take nothing from the text width, so hovering neither wraps the text anew nor
  // changes the row's height.
  const TextColumn column = textColumn(g.card, state);
  const TextBlock block = layoutText(state, column.width);
  // Must be computed as in layoutText: the subtitle gets what is left of block.height after this
  // and the gap.
  const int titleHeight = std::max<int>(1, static_cast<int>(block.title.size())) *
                          QFontMetrics(typeFont(TypeRole::body)).lineSpacing();
  // Centres the block: a card of 80 with a block of 60 leaves 10 above it.
  const int top = g.card.top() + (g.card.height() - block.height) / 2;
  g.title = QRect(column.left, top, column.width, titleHeight);
  g.subtitle = QRect(column.left, top + titleHeight + ui::kGap4, column.width,
                     block.height - titleHeight - ui::kGap4);
  return g;
}

PlanRowHit PlanRowDelegate::hitTest(const QRect& rect, const PlanListModel::Row& row,
                                    bool showActions, const QPoint& point) {
  // showActions has to match what is on screen, or a click could land on a button that is not
  // drawn, or miss one that is.
  const PlanRowGeometry g = geometry(rect, row, showActions);
  return hitCardRow(g.card, g.check, g.actions, point);
}

QSize PlanRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto* model = qobject_cast<const PlanListModel*>(index.model());
  int width = option.rect.width();
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    // The viewport's width is what the rows really get, and what PlanListView::heightForWidth
    // measures with; the option's rectangle serves only without a view.
    width = view->viewport()->width();
  }
  // rowAt throws on a row out of range. An invalid index has no model, so the first test catches
  // it.
  if (!model || index.row() >= model->rowCount()) {
    return {width, ui::kListRowHeight + ui::kGap8};
  }
  return {width, rowHeight(model->rowAt(index.row()), width)};
}

void PlanRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const auto* model = qobject_cast<const PlanListModel*>(index.model());
  if (!model || index.row() >= model->rowCount()) {
    return;
  }
  const PlanListModel::Row& row = model->rowAt(index.row());
  const engine::PlanRowState& state = row.state;
  const ColorScheme& s = activeColorScheme();
  const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
  const PlanRowGeometry g = geometry(option.rect, row, hovered && !state.actions.empty());

  const CardColors colours = planCardColors(s, state);
  const Argb background = colours.background;
  const Argb text = colours.text;
  const QColor textColour = toQColor(text);
  const QColor secondary = toQColor(colours.secondary);

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QPainterPath card = cardShape(g.card);
  if (!state.fill) {
    paintCardShadow(painter, card);
  }
  painter->fillPath(card, toQColor(background));
  paintCardStateLayer(painter, card, option, text);
  paintCardFocusRing(painter, g.card, option, colours.background);

  if (!g.check.isEmpty()) {
    painter->setFont(iconFont(ui::kRowIconSize));
    painter->setPen(toQColor(state.chosen ? colours.toggleOn : colours.toggleOff));
    painter->drawText(g.check, Qt::AlignCenter,
                      iconGlyph(state.chosen ? Icon::checkBox : Icon::checkBoxBlank));
  }

  // g.title has the width of the text column, so this gives the same lines that geometry placed.
  const TextBlock block = layoutText(state, g.title.width());
  const QFont titleFont = typeFont(TypeRole::body);
  const QFont subtitleFont = typeFont(TypeRole::caption);
  painter->setFont(titleFont);
  painter->setPen(textColour);
  int y = g.title.top();
  const int titleSpacing = QFontMetrics(titleFont).lineSpacing();
  // Drawn line by line and single-line, so the painter cannot break the text elsewhere than it was
  // measured.
  for (const QString& line : block.title) {
    drawRowText(painter, QRect(g.title.left(), y, g.title.width(), titleSpacing),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line, state.struckThrough);
    y += titleSpacing;
  }
  const int subtitleSpacing = QFontMetrics(subtitleFont).lineSpacing();
  const int indent = subtitleIndent(state);
  if (state.durationText) {
    painter->setFont(iconFont(ui::kInlineIconSize));
    painter->setPen(secondary);
    painter->drawText(
        QRect(g.subtitle.left(), g.subtitle.top(), ui::kInlineIconSize, subtitleSpacing),
        Qt::AlignCenter, iconGlyph(Icon::timer));
  }
  painter->setFont(subtitleFont);
  painter->setPen(secondary);
  y = g.subtitle.top();
  for (const QString& line : block.subtitle) {
    drawRowText(painter,
                QRect(g.subtitle.left() + indent, y, g.subtitle.width() - indent, subtitleSpacing),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line, state.struckThrough);
    y += subtitleSpacing;
  }

  // With a card from 0 to 399, a first button at 300 and a gap of 8, the band starts at 292 and is
  // 399 - 300 + 8 + 1 = 108 wide, ending with the card.
  if (!g.actions.empty()) {
    // The buttons lie on a band of the card's own colour, over the end of the text.
    const QRect band(g.actions.front().left() - ui::kGap8, g.card.top(),
                     g.card.right() - g.actions.front().left() + ui::kGap8 + 1, g.card.height());
    // The clip keeps the band within the card's shape; restoring drops it before the buttons are
    // drawn.
    painter->save();
    painter->setClipPath(card);
    painter->fillRect(band, toQColor(background));
    // Buttons appear on hover only, so the band gets a hover tint over the plain colour.
    painter->fillRect(band, withOpacity(text, ui::kHoverPercent));
    painter->restore();
  }
  for (std::size_t i = 0; i < g.actions.size() && i < state.actions.size(); ++i) {
    const engine::RowActionEntry& action = state.actions[i];
    paintRowActionButton(painter, g.actions[i], rowActionIcon(action.action), qs(action.label),
                         action.destructive, true);
  }
  painter->restore();
}

}  // namespace qm::pages
