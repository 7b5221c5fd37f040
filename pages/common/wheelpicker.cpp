#include "pages/common/wheelpicker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "model/clock.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// One notch of a mouse wheel.
constexpr int kWheelStep = 120;
constexpr int kPageRows = 5;
// Digits typed within this time of each other make one number, as in a spin box.
constexpr std::int64_t kTypingWindowMillis = 1000;
constexpr int kTypedDigitsMax = 2;

// The number a text starts with and whether the text is that number alone; -1 without one.
std::pair<int, bool> leadingNumber(const QString& text) {
  int value = -1;
  qsizetype i = 0;
  for (; i < text.size() && text.at(i).digitValue() >= 0; ++i) {
    // Wheels show at most a few digits; a long run is no number a key press can reach.
    if (i >= 6) {
      return {-1, false};
    }
    value = (value < 0 ? 0 : value * 10) + text.at(i).digitValue();
  }
  return {value, value >= 0 && i == text.size()};
}

}  // namespace

WheelPicker::WheelPicker(QStringList texts, int selectedIndex, int width,
                         Changed onSelectedItemChanged, QWidget* parent)
    : QWidget(parent),
      m_texts(std::move(texts)),
      m_given(selectedIndex),
      m_width(width),
      m_onChanged(std::move(onSelectedItemChanged)) {
  setObjectName(QStringLiteral("wheelPicker"));
  m_current = m_texts.isEmpty() ? 0 : std::clamp(selectedIndex, 0, lastIndex());
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(m_width, ui::kWheelHeight);
  setTypeRole(this, TypeRole::body);
  setAccessibleName(m_texts.value(m_current));
}

QSize WheelPicker::sizeHint() const {
  return QSize(m_width, ui::kWheelHeight);
}

int WheelPicker::lastIndex() const {
  return static_cast<int>(m_texts.size()) - 1;
}

void WheelPicker::setSelectedIndex(int index) {
  const int previous = std::exchange(m_given, index);
  if (index == previous || index == m_current || index < 0 || index > lastIndex()) {
    return;
  }
  // The jump waits for the frame being drawn; a wheel that is gone by then does nothing.
  QTimer::singleShot(0, this, [this, index] {
    if (index <= lastIndex()) {
      turnTo(index);
    }
  });
}

void WheelPicker::turnTo(int index) {
  if (m_texts.isEmpty()) {
    return;
  }
  index = std::clamp(index, 0, lastIndex());
  if (index == m_current) {
    return;
  }
  m_current = index;
  setAccessibleName(m_texts.value(m_current));
  update();
  if (m_onChanged) {
    runGuarded("Turning a wheel", [&] { m_onChanged(index); });
  }
}

void WheelPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = activeColorScheme();
  const int middle = (height() - ui::kWheelRowHeight) / 2;
  const QRect band(0, middle, width(), ui::kWheelRowHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(scheme.primary, ui::kSelectedTintPercent));
  painter.drawRoundedRect(band, ui::kRadiusSmall, ui::kRadiusSmall);
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(scheme.primary), ui::kFocusRingWidth));
    painter.drawRoundedRect(band.adjusted(1, 1, -1, -1), ui::kRadiusSmall, ui::kRadiusSmall);
  }
  painter.setFont(font());
  const int rowsAround = middle / ui::kWheelRowHeight + 1;
  for (int offset = -rowsAround; offset <= rowsAround; ++offset) {
    const int index = m_current + offset;
    if (index < 0 || index >= m_texts.size()) {
      continue;
    }
    const QRect row(ui::kGap8, middle + offset * ui::kWheelRowHeight, width() - 2 * ui::kGap8,
                    ui::kWheelRowHeight);
    painter.setPen(toQColor(offset == 0 ? scheme.onSurface : scheme.onSurfaceVariant));
    const QString text =
        painter.fontMetrics().elidedText(m_texts.at(index), Qt::ElideRight, row.width());
    painter.drawText(row, Qt::AlignCenter, text);
  }
}

void WheelPicker::wheelEvent(QWheelEvent* event) {
  m_wheelRemainder += event->angleDelta().y();
  const int rows = m_wheelRemainder / kWheelStep;
  m_wheelRemainder -= rows * kWheelStep;
  if (rows != 0) {
    turnTo(m_current - rows);
  }
  event->accept();
}

void WheelPicker::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Shift stays allowed: some keyboard layouts need it for the digits.
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9') &&
      modifiers == Qt::NoModifier) {
    typeDigit(text.at(0).digitValue());
    event->accept();
    return;
  }
  const int key = event->key();
  if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) {
    // Any other key ends the number being typed.
    m_typedDigits = 0;
  }
  switch (key) {
    case Qt::Key_Up:
      turnTo(m_current - 1);
      break;
    case Qt::Key_Down:
      turnTo(m_current + 1);
      break;
    case Qt::Key_PageUp:
      turnTo(m_current - kPageRows);
      break;
    case Qt::Key_PageDown:
      turnTo(m_current + kPageRows);
      break;
    case Qt::Key_Home:
      turnTo(0);
      break;
    case Qt::Key_End:
      turnTo(lastIndex());
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void WheelPicker::typeDigit(int digit) {
  const std::int64_t now = model::nowMillis();
  const bool continues = m_typedDigits > 0 && m_typedDigits < kTypedDigitsMax &&
                         now - m_typedAtMillis <= kTypingWindowMillis;
  m_typed = continues ? m_typed * 10 + digit : digit;
  m_typedDigits = continues ? m_typedDigits + 1 : 1;
  m_typedAtMillis = now;
  const int index = itemOfNumber(m_typed);
  if (index >= 0) {
    turnTo(index);
  }
}

int WheelPicker::itemOfNumber(int number) const {
  // The item that is the number ("09" for 9 on a clock wheel) wins over one that starts with it
  // ("3月" beside "3" on a wheel of months and intervals); a number followed by more digits is
  // another number.
  int startsWith = -1;
  for (int i = 0; i <= lastIndex(); ++i) {
    const auto [value, alone] = leadingNumber(m_texts.at(i));
    if (value != number) {
      continue;
    }
    if (alone) {
      return i;
    }
    if (startsWith < 0) {
      startsWith = i;
    }
  }
  return startsWith;
}

void WheelPicker::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  m_dragStartY = static_cast<int>(event->position().y());
  m_dragStartIndex = m_current;
  m_dragged = false;
  event->accept();
}

void WheelPicker::mouseMoveEvent(QMouseEvent* event) {
  const int moved = m_dragStartY - static_cast<int>(event->position().y());
  if (std::abs(moved) >= ui::kWheelRowHeight / 2) {
    m_dragged = true;
  }
  if (m_dragged) {
    turnTo(m_dragStartIndex + moved / ui::kWheelRowHeight);
  }
  event->accept();
}

void WheelPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_dragged) {
    // A click on a row above or below the middle turns the wheel to it.
    const int middle = (height() - ui::kWheelRowHeight) / 2;
    const int y = static_cast<int>(event->position().y()) - middle;
    const int offset =
        y < 0 ? -((-y + ui::kWheelRowHeight - 1) / ui::kWheelRowHeight) : y / ui::kWheelRowHeight;
    turnTo(m_current + offset);
  }
  m_dragged = false;
  event->accept();
}

}  // namespace qm::pages
