/*
 * Lays out and paints list rows: an icon, a title over a line-limited subtitle, and widgets added
 * at the end or below the text. A row is passive until setAction() gives it an action; then a left
 * click, Enter and Space all meet in activate(), which runs it guarded. SwitchRow builds on this
 * by making the row's action a click on its ToggleSwitch, so a click on the row and one on the
 * switch report through the same signal.
 */
#include "pages/common/listrow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {
namespace {

// Wraps its text over at most maxLines lines and cuts the last one with "…"; the whole text
// stays in the tooltip when it is cut.
class LineLimitedLabel final : public QLabel {
 public:
  // The ignored width policy keeps a long text from widening the row: the label takes the width
  // the layout gives and wraps or cuts its text to it.
  explicit LineLimitedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  // Zero or a negative count becomes one line. The limit affects both the height and the drawn
  // text, hence a new layout as well as a repaint.
  void setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
  }

  bool hasHeightForWidth() const override { return true; }
  // Counts the lines with the same layoutLines() that paintEvent() draws, so height and text
  // agree. With a line spacing of 16 and no margins, two lines give 32.
  int heightForWidth(int width) const override {
    const QMargins margins = contentsMargins();
    const int lines = lineCount(width - margins.left() - margins.right());
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
  }
  // The preferred width is that of the whole text unwrapped.
  QSize sizeHint() const override {
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
  }
  QSize minimumSizeHint() const override {
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3,
                 fontMetrics().lineSpacing() + margins.top() + margins.bottom());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = layoutLines(area.width());
    int y = area.top();
    for (const QString& line : lines) {
      painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
      y += metrics.lineSpacing();
    }
    // A cut shows only in the last line: it ends with "…" while the text does not. A text that
    // ends with "…" itself therefore gets no tooltip. This is settled while painting because it
    // depends on the width the label really has.
    const bool cut = !lines.isEmpty() && lines.back().endsWith(QStringLiteral("…")) &&
                     !text().endsWith(QStringLiteral("…"));
    setToolTip(cut ? plainToolTip(text()) : QString());
  }

 private:
  // At least one, so an empty text still takes the height of a line.
  int lineCount(int width) const {
    return std::max<int>(1, static_cast<int>(layoutLines(width).size()));
  }

  QStringList layoutLines(int width) const {
    return wrappedLines(text(), font(), width, m_maxLines);
  }

  int m_maxLines = 1;
};

}  // namespace

// Takes the focus only from text inputs; a focused button or row keeps it. With no focused widget
// the casts give null and nothing happens.
void releaseTextFocus() {
  QWidget* focused = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
      qobject_cast<QTextEdit*>(focused)) {
    focused->clearFocus();
  }
}

ListRow::ListRow(std::optional<Icon> icon, const QString& title, std::string_view objectName,
                 QWidget* parent)
    : QWidget(parent),
      m_icon(makeIconLabel(Icon::add, ui::kBarIconSize, "listRowIcon", this)),
      m_title(makeLabel(title, TypeRole::body, "listRowTitle", this)),
      m_subtitle(new LineLimitedLabel(this)),
      m_text(new QVBoxLayout()),
      m_row(new QHBoxLayout(this)) {
  setObjectName(qs(objectName));
  setMinimumHeight(ui::kListRowHeight);
  m_row->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap8);
  m_row->setSpacing(ui::kGap16);
  // One width for every glyph, so the titles of rows with icons start at the same place.
  m_icon->setFixedWidth(ui::kBarIconSize);
  setStyleRole(m_icon, "muted");
  m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
  setIcon(icon);

  m_text->setContentsMargins(0, 0, 0, 0);
  m_text->setSpacing(ui::kGap4 / 2);
  m_title->setWordWrap(true);
  m_text->addWidget(m_title);
  m_subtitle->setObjectName(QStringLiteral("listRowSubtitle"));
  setTypeRole(m_subtitle, TypeRole::subtitle);
  setStyleRole(m_subtitle, "muted");
  m_subtitle->hide();
  m_text->addWidget(m_subtitle);
  m_row->addLayout(m_text, 1);
}

// Without an icon the label keeps its old glyph but is hidden, and the layout gives its room to
// the text.
void ListRow::setIcon(std::optional<Icon> icon) {
  if (icon) {
    m_icon->setText(iconGlyph(*icon));
  }
  m_icon->setVisible(icon.has_value());
}

void ListRow::setTitle(const QString& title) {
  m_title->setText(title);
}

// No value hides the line, while an empty string shows it blank and one line high.
void ListRow::setSubtitle(const std::optional<QString>& text) {
  m_subtitle->setText(text.value_or(QString()));
  m_subtitle->setVisible(text.has_value());
  m_subtitle->updateGeometry();
}

std::optional<QString> ListRow::subtitle() const {
  // isHidden() asks about the label's own state; isVisible() would also be false while the row or
  // its window is not shown yet.
  if (m_subtitle->isHidden()) {
    return std::nullopt;
  }
  return m_subtitle->text();
}

void ListRow::setSubtitleLines(int lines) {
  // The cast holds because the constructor makes m_subtitle as a LineLimitedLabel, a class known
  // only in this file.
  static_cast<LineLimitedLabel*>(m_subtitle)->setMaxLines(lines);
}

// Widgets line up in the order of the calls. The text column has the only stretch, so it takes the
// spare width and pushes them to the row's end.
void ListRow::addTrailing(QWidget* widget) {
  widget->setParent(this);
  m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

// Goes into the text column, so the widget lines up with the title and not with the icon. Each
// call adds its own gap first.
void ListRow::addBelow(QWidget* widget) {
  widget->setParent(this);
  m_text->addSpacing(ui::kGap8);
  m_text->addWidget(widget);
}

// An empty action turns the row passive again, without focus, hand cursor or hover. The focus
// policy is overwritten on each call, so a subclass that wants another one must set it afterwards.
void ListRow::setAction(std::function<void()> action) {
  m_action = std::move(action);
  setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAttribute(Qt::WA_Hover, static_cast<bool>(m_action));
  update();
}

void ListRow::activate() {
  if (!m_action) {
    return;
  }
  // A copy: the action may replace the row's action, or the row itself.
  const auto action = m_action;
  // The name is copied out before the action runs, and no member is touched after it, since the
  // row may be gone by then. The event handlers return straight after activate() for the same
  // reason.
  const std::string context = objectName().isEmpty() ? std::string("A row") : toStd(objectName());
  runGuarded(context, action);
}

void ListRow::paintEvent(QPaintEvent*) {
  if (!m_action) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = activeColorScheme();
  // Pulled in by one pixel so that the ring's stroke is not cut off at the widget's edge.
  const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (m_hovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(scheme.onSurface, ui::kHoverPercent));
    painter.drawRoundedRect(area, ui::kRadiusSmall, ui::kRadiusSmall);
  }
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(scheme.primary), ui::kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, ui::kRadiusSmall, ui::kRadiusSmall);
  }
}

// The release must still lie inside the row, so dragging off it before letting go cancels the
// click.
void ListRow::mouseReleaseEvent(QMouseEvent* event) {
  if (m_action && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    event->accept();
    activate();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Without an action the key goes to the base class, which leaves it for the parent widget.
void ListRow::keyPressEvent(QKeyEvent* event) {
  if (m_action && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                   event->key() == Qt::Key_Space)) {
    event->accept();
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Tracked even without an action, so a row that gets one while the pointer is on it paints its
// hover at once.
void ListRow::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QWidget::enterEvent(event);
}

void ListRow::leaveEvent(QEvent* event) {
  m_hovered = false;
  update();
  QWidget::leaveEvent(event);
}

void ListRow::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void ListRow::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// Being checkable, the button keeps the state itself and paintEvent() only reads it.
ToggleSwitch::ToggleSwitch(std::string_view objectName, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(qs(objectName));
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const {
  // A track a little wider than a control is high, with room for the focus ring.
  return QSize(ui::kControlHeight + ui::kGap16 + 2 * ui::kFocusRingWidth,
               ui::kChipHeight + 2 * ui::kFocusRingWidth);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = activeColorScheme();
  const int ring = ui::kFocusRingWidth;
  // Leaves a margin as wide as the focus ring, which is drawn there at the end without covering
  // the track.
  const QRectF track = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
  // Half the height makes both ends of the track full half circles.
  const qreal radius = track.height() / 2;
  const bool on = isChecked();
  const int opacity = isEnabled() ? 100 : ui::kDisabledPercent;
  painter.setPen(on ? Qt::NoPen : QPen(withOpacity(scheme.outline, opacity), ui::kBorderWidth * 2));
  painter.setBrush(on ? withOpacity(scheme.primary, opacity)
                      : withOpacity(scheme.surfaceVariant, opacity));
  painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // The thumb: large and in the on-primary colour while on, smaller and in the outline colour
  // while off.
  const qreal thumb = on ? track.height() - 2 * ui::kGap4 : track.height() - 3 * ui::kGap4;
  // Both thumbs are centred half a track height from their end. For a track 32 high and a gap of
  // 4, the on thumb is 24 wide and starts 28 before the right end, leaving 4 free; the off thumb
  // is 20 wide and starts 6 after the left end.
  const qreal x = on ? track.right() - (track.height() + thumb) / 2
                     : track.left() + (track.height() - thumb) / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? withOpacity(scheme.onPrimary, opacity)
                      : withOpacity(scheme.outline, opacity));
  painter.drawEllipse(QRectF(x, track.center().y() - thumb / 2, thumb, thumb));
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(scheme.primary), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius + ring, radius + ring);
  }
}

SwitchRow::SwitchRow(std::optional<Icon> icon, const QString& title, bool checked,
                     std::function<void(bool)> onChanged, std::string_view objectName,
                     QWidget* parent)
    : ListRow(icon, title, objectName, parent),
      m_switch(new ToggleSwitch(std::string(objectName) + "Switch", this)),
      m_onChanged(std::move(onChanged)) {
  m_switch->setChecked(checked);
  m_switch->setAccessibleName(title);
  addTrailing(m_switch);
  // The switch is the row's one stop on the keyboard path.
  m_switch->setFocusPolicy(Qt::StrongFocus);
  // clicked, unlike toggled, is not sent by setChecked(), so only a press or a click() call
  // reaches m_onChanged.
  connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
    runGuarded("A switch", [&] {
      if (m_onChanged) {
        m_onChanged(on);
      }
    });
  });
  // Going through click() flips the switch and reports it in one step. An Enter the focused switch
  // leaves alone also ends up here, by way of the row's keyPressEvent().
  setAction([this] { m_switch->click(); });
  // Must follow setAction(), which has just made the row focusable; otherwise Tab would stop
  // twice, on the row and on its switch.
  setFocusPolicy(Qt::NoFocus);
}

bool SwitchRow::isChecked() const {
  return m_switch->isChecked();
}

// Does not call m_onChanged, so an owner can bring the switch in line with a stored value without
// hearing its own change back.
void SwitchRow::setChecked(bool checked) {
  m_switch->setChecked(checked);
}

}  // namespace qm::pages
