/*
 * Lays out, measures and paints the rows of the day list. One geometry function gives the
 * rectangles for both painting and hit testing, so a click matches what was drawn as long as both
 * pass the same rectangle, row and showActions. The layout works inwards: card, toggle, action
 * buttons, then the text in the width left over. Painting branches on the row kind; filter banner
 * and footer rows get only a height here, because widgets fill them.
 */
#include "pages/tasks/taskrowdelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "pages/common/cardcolors.h"
#include "pages/common/cardrows.h"
#include "pages/common/colorscheme.h"
#include "pages/common/icons.h"
#include "pages/common/qtext.h"
#include "pages/common/rowactionbutton.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// Icons are glyphs of a font, so this leaves the painter's font and pen changed; a caller that
// draws text next must set both again.
void drawIcon(QPainter* painter, Icon icon, const QRect& area, int size, Argb colour) {
  painter->setFont(iconFont(size));
  painter->setPen(toQColor(colour));
  painter->drawText(area, Qt::AlignCenter, iconGlyph(icon));
}

}  // namespace

TaskRowGeometry TaskRowDelegate::geometry(const QRect& rect, const DayListModel::Row& row,
                                          bool showActions) {
  TaskRowGeometry g;
  const int indent = row.state.indented ? ui::kIndentStep : 0;
  // Only the top left corner and the width of the rectangle count. The height is rebuilt from the
  // same sum that sizeHint returns for a task row, so the two must change together.
  g.card = cardInSlot(QRect(rect.topLeft(), QSize(rect.width(), ui::kDayRowHeight + cardrow::kGap)),
                      indent);
  if (row.state.leading != engine::RowLeading::none) {
    g.toggle = cardToggleRect(g.card);
  }
  // A potential task has no toggle; its text still lines up with the real tasks' text.
  const int left =
      cardTextLeft(g.card, row.state.leading != engine::RowLeading::none || row.state.faded);
  // The last pixel the content may use, inclusive, as QRect::right() counts; it moves left as the
  // buttons take their room.
  int right = cardActionsRight(g.card);
  if (showActions) {
    QStringList labels;
    for (const engine::RowActionEntry& action : row.state.swipe) {
      labels << qs(action.label);
    }
    g.actions = layoutRowActionButtons(right, g.card.center().y(), labels, row.state.swipeLabels);
    if (!g.actions.empty()) {
      // Ends the text one gap before the first button: a button starting at 300 with a gap of 4
      // gives 295, leaving 296 to 299 free.
      right = g.actions.front().left() - ui::kGap4 - 1;
    }
    right -= ui::kGap4;
  }
  // Both edges are inclusive, hence the 1: left 50 and right 249 make 200 pixels. On a narrow card
  // the buttons can push right past left, and the width then stays at 0.
  const int textWidth = std::max(0, right - left + 1);
  const int titleHeight = QFontMetrics(typeFont(TypeRole::body)).height();
  // The subtitle line holds icons as well as text, so the taller of the two sets its height.
  const int subtitleHeight =
      std::max(QFontMetrics(typeFont(TypeRole::caption)).height(), ui::kInlineIconSize);
  if (row.state.hasSubtitle) {
    // Centres both lines and the gap between them as one block. In a card 80 high, with heights of
    // 20 and 16 and a gap of 4, 40 pixels remain, so the title starts 20 below the card's top and
    // the subtitle 44 below it.
    const int top = g.card.top() + (g.card.height() - titleHeight - ui::kGap4 - subtitleHeight) / 2;
    g.title = QRect(left, top, textWidth, titleHeight);
    g.subtitle = QRect(left, top + titleHeight + ui::kGap4, textWidth, subtitleHeight);
  } else {
    g.title =
        QRect(left, g.card.top() + (g.card.height() - titleHeight) / 2, textWidth, titleHeight);
  }
  return g;
}

// The caller must pass the showActions the row was painted with; otherwise the text width and the
// buttons tested differ from those on screen. Rows of other kinds give a default hit, since they
// have no card parts.
TaskRowHit TaskRowDelegate::hitTest(const QRect& rect, const DayListModel::Row& row,
                                    bool showActions, const QPoint& point) {
  if (row.kind != engine::DayListRowKind::task) {
    return {};
  }
  const TaskRowGeometry g = geometry(rect, row, showActions);
  return hitCardRow(g.card, g.toggle, g.actions, point);
}

// Task and banner heights include the gap below the card, because the painting code places the
// card inside a slot of that full height.
QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto kind = static_cast<engine::DayListRowKind>(index.data(DayListModel::KindRole).toInt());
  // No width of its own: the list makes every row as wide as its viewport. A row that asked for
  // the width it was laid out at would keep the rows that wide when the window narrows.
  constexpr int width = 0;
  switch (kind) {
    case engine::DayListRowKind::task:
      return {width, ui::kDayRowHeight + cardrow::kGap};
    case engine::DayListRowKind::banner:
      return {width, ui::kControlHeight + cardrow::kGap};
    case engine::DayListRowKind::filterBanner:
    case engine::DayListRowKind::footer:
      break;
  }
  // The rows of widgets are as high as their widget wants.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    if (const QWidget* widget = view->indexWidget(index)) {
      // A wrapped line of the widget takes more lines in a narrower list.
      const int inner = view->viewport()->width();
      // The height for a width is asked for only once the viewport has a width; before that the
      // widget's own size hint has to do.
      return {width, widget->hasHeightForWidth() && inner > 0 ? widget->heightForWidth(inner)
                                                              : widget->sizeHint().height()};
    }
  }
  return {width, ui::kListRowHeight};
}

// Reads the row straight from the model by its number, so the view must use a DayListModel
// directly; with a proxy model in between, the cast fails and nothing is painted.
void TaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const auto* model = qobject_cast<const DayListModel*>(index.model());
  if (!model) {
    return;
  }
  const DayListModel::Row& row = model->rowAt(index.row());
  switch (row.kind) {
    case engine::DayListRowKind::task:
      paintTask(painter, option, row);
      break;
    case engine::DayListRowKind::banner:
      paintBanner(painter, option, row);
      break;
    case engine::DayListRowKind::filterBanner:
    case engine::DayListRowKind::footer:
      break;
  }
}

void TaskRowDelegate::paintBanner(QPainter* painter, const QStyleOptionViewItem& option,
                                  const DayListModel::Row& row) const {
  const ColorScheme& s = activeColorScheme();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // In its slot as the cards are: clear of the header above the first one.
  const QRect line = cardInSlot(
      QRect(option.rect.topLeft(), QSize(option.rect.width(), ui::kControlHeight + cardrow::kGap)));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(line), ui::kRadiusSmall, ui::kRadiusSmall);
  painter->fillPath(shape, toQColor(s.primaryContainer));
  const QRect icon(line.left() + ui::kGap12, line.top(), ui::kRowIconSize, line.height());
  drawIcon(painter, icons::kBanner, icon, ui::kRowIconSize, s.onPrimaryContainer);
  // Starts one gap after the icon and ends 12 before the line's right edge. With gaps of 8 and 12,
  // an icon ending at 35 and a line ending at 399, the text starts at 44, is 344 wide and ends at
  // 387.
  const QRect text(icon.right() + 1 + ui::kGap8, line.top(),
                   std::max(0, line.right() - ui::kGap12 - icon.right() - ui::kGap8),
                   line.height());
  const QFont font = typeFont(TypeRole::body);
  painter->setFont(font);
  painter->setPen(toQColor(s.onPrimaryContainer));
  drawRowText(painter, text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
              elidedLine(row.title, QFontMetrics(font), text.width()), row.state.struckThrough);
  painter->restore();
}

// Paints from back to front: shadow, background, outline, colour bar, state layer and focus ring,
// then the toggle, texts and buttons. Moving the state layer later would tint the content as well.
void TaskRowDelegate::paintTask(QPainter* painter, const QStyleOptionViewItem& option,
                                const DayListModel::Row& row) const {
  const ColorScheme& s = activeColorScheme();
  const engine::TaskRowState& state = row.state;
  const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
  // The keyboard reaches the actions through Delete and the row's menu; the buttons are the
  // pointer's.
  const bool showActions = hovered && !state.swipe.empty();
  const TaskRowGeometry g = geometry(option.rect, row, showActions);

  // A row may have no item, so the pointer is tested first; such a row counts as not done.
  const CardColors colours = taskCardColors(s, state, row.item && row.item->isDone());
  const Argb text = colours.text;
  const Argb secondary = colours.secondary;

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QPainterPath card = cardShape(g.card);
  if (!state.faded) {
    paintCardShadow(painter, card);
  }
  painter->fillPath(card, toQColor(colours.background));
  // A colour of 0 stands for no outline; the bar below follows the same convention.
  if (colours.outline != 0) {
    strokeCard(painter, g.card, toQColor(colours.outline), ui::kBorderWidth);
  }
  if (colours.bar != 0) {
    // The bar is a plain rectangle cut to the card's shape by the clip. The inner save and restore
    // end the clip here, so it does not cut what is drawn afterwards.
    painter->save();
    painter->setClipPath(card);
    painter->fillRect(QRect(g.card.left(), g.card.top(), ui::kColorBarWidth, g.card.height()),
                      toQColor(colours.bar));
    painter->restore();
  }
  paintCardStateLayer(painter, card, option, text);
  paintCardFocusRing(painter, g.card, option, colours.background);

  if (!g.toggle.isEmpty()) {
    const bool on = state.checked;
    const Argb colour = on ? colours.toggleOn : colours.toggleOff;
    drawIcon(painter, on ? icons::kChecked : icons::kUnchecked, g.toggle, ui::kRowIconSize, colour);
  }

  // Font and pen are set again because drawing the toggle may have changed both.
  const QFont titleFont = typeFont(TypeRole::body);
  painter->setFont(titleFont);
  painter->setPen(toQColor(text));
  drawRowText(painter, g.title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
              elidedLine(row.title, QFontMetrics(titleFont), g.title.width()), state.struckThrough);

  if (state.hasSubtitle) {
    const QFont captionFont = typeFont(TypeRole::caption);
    const QFontMetrics metrics(captionFont);
    int x = g.subtitle.left();
    // Draws one icon with its text at x and moves x on for the next. An icon that does not fit
    // whole is skipped with its text, leaving x as it was. An icon that just fits can leave no
    // room for text: if it ends at 195 in a subtitle ending at 199, a gap of 4 starts the text at
    // 200 with width 0.
    const auto span = [&](Icon icon, const std::string& value) {
      const QRect iconArea(x, g.subtitle.top(), ui::kInlineIconSize, g.subtitle.height());
      if (iconArea.right() > g.subtitle.right()) {
        return;
      }
      drawIcon(painter, icon, iconArea, ui::kInlineIconSize, secondary);
      x = iconArea.right() + 1 + ui::kGap4;
      const QString shown =
          metrics.elidedText(qs(value), Qt::ElideRight, std::max(0, g.subtitle.right() - x + 1));
      painter->setFont(captionFont);
      painter->setPen(toQColor(secondary));
      const QRect textArea(x, g.subtitle.top(), std::max(0, g.subtitle.right() - x + 1),
                           g.subtitle.height());
      drawRowText(painter, textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown,
                  state.struckThrough);
      // Advances by the text as shown, after eliding, so the next icon follows what is really
      // drawn.
      x += metrics.horizontalAdvance(shown) + ui::kGap12;
    };
    if (state.durationText) {
      span(Icon::timer, *state.durationText);
    }
    if (state.startText) {
      span(state.reminderClock ? Icon::alarmOn : Icon::schedule, *state.startText);
    }
  }

  // The rectangles were laid out from the labels in swipe order, so one index serves both lists.
  // Without hover there are no rectangles and the loop does nothing.
  for (std::size_t i = 0; i < g.actions.size() && i < state.swipe.size(); ++i) {
    const engine::RowActionEntry& action = state.swipe[i];
    paintRowActionButton(painter, g.actions[i], rowActionIcon(action.action), qs(action.label),
                         action.destructive, state.swipeLabels);
  }
  painter->restore();
}

}  // namespace qm::pages
