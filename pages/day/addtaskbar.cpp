/*
 * Paints a one-line bar that mirrors the text of the shared new-task draft and opens the form
 * where that draft is typed. A subscription feeds changes of the draft to follow(), which rebuilds
 * the line that painting, sizing and the accessible name all read. Mouse and keyboard both end in
 * open(), which hands a new page with the bar's date to the sheet. Hover, press and focus change
 * nothing but the painting, so their handlers set a flag at most and ask for a repaint.
 */
#include "pages/day/addtaskbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "engine/providers.h"
#include "model/tempitemstate.h"
#include "pages/common/colorscheme.h"
#include "pages/common/overlays.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/tasks/newitempage.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {

// The callback uses this. Its subscription, m_draft, is the last member declared and so the first
// destroyed, while the content and line that the callback touches still exist; keep it last.
AddTaskBar::AddTaskBar(RouteContext& context, std::optional<model::DateTime> date, QWidget* parent)
    : QWidget(parent), m_context(context), m_date(std::move(date)) {
  setObjectName(QStringLiteral("addTaskBar"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Only the content matters here: a time or date picked in the form leaves the bar as it is.
  m_draft =
      context.container.listen(engine::tempTaskProvider, [this](const model::TempItemState& draft) {
        runGuarded("The add-task bar", [&] { follow(draft.content); });
      });
  // The draft may already hold text, so the first line comes from a read. m_content must match the
  // line shown, because follow() compares against it to decide whether anything changed.
  const model::TempItemState now = context.container.read(engine::tempTaskProvider);
  m_content = now.content;
  m_line = engine::addTaskBarLine(now, m_context.page.texts);
  setAccessibleName(qs(m_line.text));
  // The height is built from constants, not from the text, so it can be fixed once and stays right
  // when the line changes.
  setFixedHeight(sizeHint().height());
}

void AddTaskBar::follow(const std::string& content) {
  if (content == m_content) {
    return;
  }
  m_content = content;
  // The other fields of the state keep their defaults, so the new line depends on the content
  // alone.
  m_line = engine::addTaskBarLine(model::TempItemState{.content = content}, m_context.page.texts);
  setAccessibleName(qs(m_line.text));
  // A longer or shorter line changes the width sizeHint() asks for, so the layout has to ask
  // again; the repaint alone would not tell it.
  updateGeometry();
  update();
}

// The date is not painted, so no repaint is needed; open() reads it the next time it runs.
void AddTaskBar::setDate(std::optional<model::DateTime> date) {
  m_date = std::move(date);
}

void AddTaskBar::open() {
  const engine::NewTaskFormTexts texts = engine::newTaskFormTexts(m_context.page.texts);
  auto* page = new NewItemPage(m_context, texts.title, NewItemKind::task, m_date);
  // The page is put into the sheet first and asked to focus its text afterwards, so that the user
  // can type at once.
  m_context.sheet.open(page);
  page->focusText();
}

// Both sizeHint() and paintEvent() take the font from here, so the width is measured in the same
// slant the text is drawn in.
QFont AddTaskBar::lineFont() const {
  QFont font = typeFont(TypeRole::body);
  font.setItalic(m_line.typed);
  return font;
}

QSize AddTaskBar::sizeHint() const {
  // A field's height with a gap above and below; as wide as the icon and the whole line.
  const int height = ui::kFieldHeight + 2 * ui::kGap8;
  // These are the same insets paintEvent() takes off: a gap at both sides, the icon, and the gap
  // between icon and text. Change them together, or the text is cut too early or leaves room
  // unused.
  const int width = 2 * ui::kGap16 + ui::kBarIconSize + ui::kGap12 +
                    QFontMetrics(lineFont()).horizontalAdvance(qs(m_line.text));
  return {width, height};
}

QSize AddTaskBar::minimumSizeHint() const {
  // The bar may shrink down to its icon and side gaps, since the text is elided to whatever room
  // is left.
  return {2 * ui::kGap16 + ui::kBarIconSize, sizeHint().height()};
}

void AddTaskBar::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal ring = ui::kFocusRingWidth;
  // A pen draws half its width on either side of the path. With a ring 2 wide the box is inset by
  // 1, so the stroke covers 0 to 2 and is not clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
  painter.setPen(Qt::NoPen);
  // The cards' shadow, one pixel down, so the bar reads as lying over the list.
  painter.setBrush(
      withOpacity(0xFF000000U, scheme.dark ? ui::kShadowPercentDark : ui::kShadowPercent));
  // The inset leaves exactly this half ring free below the box, so the shifted shadow still ends
  // inside the widget.
  painter.drawRoundedRect(box.translated(0, ring / 2), ui::kRadiusLarge, ui::kRadiusLarge);
  painter.setBrush(toQColor(scheme.primaryContainer));
  painter.drawRoundedRect(box, ui::kRadiusLarge, ui::kRadiusLarge);
  // A pressed bar is usually hovered too; the pressed tint takes precedence and the two are not
  // added up.
  if (m_pressed || m_hovered) {
    painter.setBrush(withOpacity(scheme.onPrimaryContainer,
                                 m_pressed ? ui::kPressedPercent : ui::kHoverPercent));
    painter.drawRoundedRect(box, ui::kRadiusLarge, ui::kRadiusLarge);
  }
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(scheme.primary), ring));
    // Without this the last brush would fill the box again and cover the colours below.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, ui::kRadiusLarge, ui::kRadiusLarge);
  }

  painter.setPen(toQColor(scheme.onPrimaryContainer));
  const QRect inner = rect().adjusted(ui::kGap16, 0, -ui::kGap16, 0);
  painter.setFont(iconFont(ui::kBarIconSize));
  const QRect iconArea(inner.left(), inner.top(), ui::kBarIconSize, inner.height());
  painter.drawText(iconArea, Qt::AlignCenter, iconGlyph(icon()));

  const QFont font = lineFont();
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QRect textArea = inner.adjusted(ui::kBarIconSize + ui::kGap12, 0, 0, 0);
  // One line: the breaks of a draft typed on several lines read as spaces here.
  QString text = qs(m_line.text);
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(text, Qt::ElideRight, textArea.width()));
}

void AddTaskBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_pressed = true;
    update();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void AddTaskBar::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts when its press began here. Letting go outside the bar clears the pressed look
  // but opens nothing, so a click can be cancelled by dragging away.
  if (event->button() == Qt::LeftButton && m_pressed) {
    m_pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint())) {
      runGuarded("Opening the new-task form", [this] { open(); });
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void AddTaskBar::keyPressEvent(QKeyEvent* event) {
  // The Enter key of the number pad arrives with the keypad modifier, which must not count as a
  // modifier here. Real ones, as in Ctrl+Enter, still pass to the base class.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
       event->key() == Qt::Key_Space)) {
    event->accept();
    runGuarded("Opening the new-task form", [this] { open(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void AddTaskBar::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QWidget::enterEvent(event);
}

void AddTaskBar::leaveEvent(QEvent* event) {
  m_hovered = false;
  // The press is forgotten as well, so a release that comes later does not open the form.
  m_pressed = false;
  update();
  QWidget::leaveEvent(event);
}

void AddTaskBar::focusInEvent(QFocusEvent* event) {
  // The focus ring is painted from hasFocus(), so gaining or losing the focus needs a repaint.
  update();
  QWidget::focusInEvent(event);
}

void AddTaskBar::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace qm::pages
