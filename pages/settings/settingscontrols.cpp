/*
 * Provides the building blocks of the settings pages: a card with a heading, a row of segments of
 * which one is chosen, and a round colour swatch. The segments and swatches are checkable buttons
 * that paint themselves from the active colour scheme. SegmentedControl owns the choice: a click
 * goes through setSelected, which sets the checked state of each segment, and then to the caller's
 * callback. Arrow keys move the focus between segments without choosing, while Return and Enter
 * click the focused one.
 */
#include "pages/settings/settingscontrols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/qtext.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingsmetrics.h"

namespace qm::pages {
namespace {

// Luminance above which a colour takes black marks.
constexpr double kLightLuminance = 0.5;

// One segment of a SegmentedControl; the control draws the outline around all of them.
class SegmentButton final : public QAbstractButton {
 public:
  SegmentButton(const QString& text, bool first, bool last, QWidget* parent)
      : QAbstractButton(parent), m_first(first), m_last(last) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(typeFont(TypeRole::label));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
  }

  // The roomy width. The control's layout can shrink a segment from here down to minimumSizeHint,
  // which differs only in its side padding.
  QSize sizeHint() const override { return {textRoom() + 2 * ui::kGap16, ui::kControlHeight}; }
  // In a narrow window the padding gives way first; the text elides only when even that is
  // not enough.
  QSize minimumSizeHint() const override {
    return {textRoom() + 2 * ui::kGap4, ui::kControlHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& scheme = activeColorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside the widget and be cut
    // off. Moving the path in by that half keeps the whole outline visible.
    const qreal inset = ui::kBorderWidth / 2.0;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    const qreal radius = ui::kRadiusSmall;
    // Rounded only at the control's own ends.
    shape.addRoundedRect(area, radius, radius);
    // Starts from a shape rounded at all corners and covers the half facing a neighbour with a
    // plain rectangle, which squares that side. A middle segment gets both halves and ends up
    // square, while one that is both first and last gets none and stays round.
    QPainterPath square;
    if (!m_first) {
      square.addRect(QRectF(area.left(), area.top(), area.width() / 2, area.height()));
    }
    if (!m_last) {
      square.addRect(QRectF(area.center().x(), area.top(), area.width() / 2, area.height()));
    }
    shape = shape.united(square);
    const SegmentColors colours = segmentColors(scheme, isChecked());
    // Zero means no fill: the card behind shows through.
    if (colours.fill != 0) {
      painter.fillPath(shape, toQColor(colours.fill));
    }
    // The pressed tint comes first, as the pointer is normally over the button during a press and
    // both tints would otherwise apply.
    if (isDown()) {
      painter.fillPath(shape, withOpacity(colours.content, ui::kPressedPercent));
    } else if (underMouse()) {
      painter.fillPath(shape, withOpacity(colours.content, ui::kHoverPercent));
    }
    painter.setPen(QPen(toQColor(scheme.outline), ui::kBorderWidth));
    painter.drawPath(shape);
    if (hasFocus()) {
      // A line that stands apart from the card around the control, and on the chosen segment's
      // fill, where that line would vanish, a second one just inside it.
      const Argb under = scheme.surfaceContainer;
      const FocusRingColors ring =
          focusRingColors(scheme, colours.fill != 0 ? colours.fill : under, under);
      // The first ring lies half its width inside the edge and the second three halves inside, so
      // they touch without overlapping. With a width of 2, the first covers pixels 0 to 2 and the
      // second 2 to 4. The second ring's radius shrinks by its inset, to keep the corners
      // parallel.
      const qreal half = ui::kFocusRingWidth / 2.0;
      painter.setPen(QPen(toQColor(ring.outer), ui::kFocusRingWidth));
      painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
      if (ring.inner != 0) {
        const qreal inner = 3 * half;
        painter.setPen(QPen(toQColor(ring.inner), ui::kFocusRingWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner),
                                radius - inner, radius - inner);
      }
    }
    const QColor content = toQColor(colours.content);
    painter.setPen(content);
    const QFontMetrics metrics(font());
    const int mark = isChecked() ? ui::kRowIconSize + ui::kGap4 : 0;
    // Elides against the narrow padding that minimumSizeHint uses, less the check mark when there
    // is one. The clamp keeps the room from going negative in a very narrow segment.
    const int room = std::max(0, width() - 2 * ui::kGap4 - mark);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
    const int textWidth = metrics.horizontalAdvance(shown);
    // Centres the mark and the text as one group. In a width of 100 with a text of 40 and a mark
    // of 20, the group starts at 20, and the text runs from 40 to 80.
    const int left = (width() - textWidth - mark) / 2;
    if (isChecked()) {
      painter.setFont(iconFont(ui::kRowIconSize));
      painter.drawText(QRect(left, 0, ui::kRowIconSize, height()), Qt::AlignCenter,
                       iconGlyph(Icon::check));
    }
    painter.setFont(font());
    painter.drawText(QRect(left + mark, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  }

  // Return and the keypad's Enter click at once. Other keys, Space among them, keep the behaviour
  // of the base class.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  // The text with the check mark before it, which the chosen segment shows.
  int textRoom() const {
    // Rounded up, so that a fraction of a pixel does not cause the text to elide. The mark's room
    // is counted for unchosen segments too, so the size hints do not change with the choice.
    const int advance =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return advance + ui::kRowIconSize + ui::kGap4;
  }

  bool m_first;
  bool m_last;
};

}  // namespace

SettingsCard makeSettingsCard(const QString& heading, std::string_view objectName,
                              QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(qs(std::string(objectName)));
  // A plain QWidget needs this attribute to have its background painted from a style sheet.
  card->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(card, "floatingPanel");
  auto* body = new QVBoxLayout(card);
  body->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  body->setSpacing(ui::kGap16);
  QLabel* title = makeLabel(heading, TypeRole::subtitle, std::string(objectName) + "Heading", card);
  title->setWordWrap(true);
  QFont font = title->font();
  font.setWeight(static_cast<QFont::Weight>(ui::kWeightMedium));
  title->setFont(font);
  body->addWidget(title);
  // The pointers are for filling the card, not for deleting it: the layout and the heading belong
  // to the card, and the card to its parent if it has one.
  return SettingsCard{card, body, title};
}

SegmentedControl::SegmentedControl(std::vector<Segment> segments, std::string_view objectName,
                                   std::function<void(const std::string&)> onChosen,
                                   QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_onChosen(std::move(onChosen)) {
  setObjectName(qs(std::string(objectName)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The segments share their borders.
  row->setSpacing(-ui::kBorderWidth);
  for (std::size_t i = 0; i < m_segments.size(); ++i) {
    const Segment& segment = m_segments[i];
    auto* button = new SegmentButton(segment.label, i == 0, i + 1 == m_segments.size(), this);
    // An empty value would leave the name ending in a bare hyphen, so it is called "system": the
    // language control has "languageSegments-system" and "languageSegments-en".
    button->setObjectName(qs(std::string(objectName) + "-" +
                             (segment.value.empty() ? std::string("system") : segment.value)));
    // Sends the buttons' key presses through eventFilter first, which is where the arrow keys are
    // handled.
    button->installEventFilter(this);
    const std::string value = segment.value;
    connect(button, &QAbstractButton::clicked, this, [this, value] {
      runGuarded("Choosing a segment", [&] {
        // A click toggles a checkable button, so clicking the chosen segment would leave none
        // checked. setSelected checks it again and unchecks the others. The callback follows even
        // when the value is the one already chosen.
        setSelected(value);
        if (m_onChosen) {
          m_onChosen(value);
        }
      });
    });
    row->addWidget(button, 1);
    m_buttons.push_back(button);
  }
}

// setChecked does not emit clicked, so a caller can set the value from its own state without
// m_onChosen being called. A value that no segment has leaves them all unchecked.
void SegmentedControl::setSelected(const std::string& value) {
  m_selected = value;
  for (std::size_t i = 0; i < m_segments.size(); ++i) {
    // Relies on m_buttons having one entry for each segment, in the same order, as the constructor
    // builds it.
    m_buttons[i]->setChecked(m_segments[i].value == value);
  }
}

// Gives null when no segment has the value, so a caller has to test the result.
QAbstractButton* SegmentedControl::segment(const std::string& value) const {
  for (std::size_t i = 0; i < m_segments.size(); ++i) {
    if (m_segments[i].value == value) {
      return m_buttons[i];
    }
  }
  return nullptr;
}

bool SegmentedControl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] != watched) {
          continue;
        }
        // Stops at the ends instead of wrapping round: of three segments, Right goes from 0 to 1,
        // but from 2 it stays at 2.
        const std::size_t next =
            key == Qt::Key_Left ? (i == 0 ? i : i - 1) : (i + 1 < m_buttons.size() ? i + 1 : i);
        m_buttons[next]->setFocus(Qt::TabFocusReason);
        // Taken even when the focus stays where it is; otherwise the button's own arrow handling
        // could move the focus elsewhere.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

ColorSwatch::ColorSwatch(std::uint32_t argb, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_argb(argb) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(name);
  setToolTip(plainToolTip(name));
  // Within a constructor the call resolves to this class's own sizeHint, so an override in a
  // derived class would not change the fixed size.
  setFixedSize(sizeHint());
}

QSize ColorSwatch::sizeHint() const {
  return {ui::kSwatchSize, ui::kSwatchSize};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle = QRectF(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(m_argb));
  painter.drawEllipse(circle);
  if (isChecked()) {
    // Half the pen's width inwards, so that the ring of the chosen colour is not cut off at the
    // widget's edge.
    const qreal half = ui::kSwatchRingWidth / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(scheme.primary), ui::kSwatchRingWidth));
    painter.drawEllipse(circle.adjusted(half, half, -half, -half));
    // The mark lies on the swatch's own colour and not on the theme's, so black or white is chosen
    // by how light that colour is.
    const bool light = relativeLuminance(m_argb) > kLightLuminance;
    painter.setPen(light ? Qt::black : Qt::white);
    painter.setFont(iconFont(ui::kSwatchCheckSize));
    painter.drawText(rect(), Qt::AlignCenter, iconGlyph(Icon::check));
  }
  if (hasFocus()) {
    // Inside the ring of the chosen colour, so both stay visible: on the swatch's own colour
    // on both sides.
    const qreal inset = ui::kSwatchRingWidth + ui::kFocusRingWidth / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(toQColor(focusRingColors(scheme, m_argb, m_argb).outer), ui::kFocusRingWidth));
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
  }
}

// Makes a swatch answer the keyboard just as a segment does.
void ColorSwatch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace qm::pages
