/*
 * A timer advances the start angle of a three-quarter arc and asks for a repaint; showing and
 * hiding the widget start and stop that timer, so a hidden indicator costs no ticks and its arc
 * goes on from the angle where it stopped.
 */
#include "pages/common/busyindicator.h"

#include <QPainter>
#include <QTimer>

#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// About 30 steps a second, a twelfth of a turn each.
constexpr int kStepMs = 33;
constexpr int kStepDegrees = 30;
constexpr int kArcDegrees = 270;
constexpr int kFullTurn = 360;
constexpr int kQtAngleUnits = 16;

}  // namespace

BusyIndicator::BusyIndicator(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("busyIndicator"));
  setFixedSize(size, size);
  m_timer->setInterval(kStepMs);
  connect(m_timer, &QTimer::timeout, this, [this] {
    // Twelve steps make a turn: 330 + 30 wraps to 0.
    m_angle = (m_angle + kStepDegrees) % kFullTurn;
    update();
  });
}

QSize BusyIndicator::sizeHint() const {
  return {m_size, m_size};
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int pen = std::max(ui::kFocusRingWidth, m_size / ui::kGap12);
  painter.setPen(QPen(toQColor(activeColorScheme().primary), pen, Qt::SolidLine, Qt::RoundCap));
  const QRectF arc = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated angle turns
  // the arc clockwise: at 30 degrees it starts at -480.
  painter.drawArc(arc, -m_angle * kQtAngleUnits, kArcDegrees * kQtAngleUnits);
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  m_timer->stop();
  QWidget::hideEvent(event);
}

}  // namespace qm::pages
