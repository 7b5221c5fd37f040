/*
 * Lays panels and short messages over a host widget without opening windows. OverlayLayer covers
 * the host with a scrim, takes one content widget at a time through open, keeps Tab inside the
 * panel and hands the result to a callback in closeWith; BottomSheet and SideDrawer add the
 * decoration and the panel's place. SnackbarHost queues messages and shows them one after another,
 * driven by a scheduler timer. Both watch the host through an event filter, because a child widget
 * outside a layout isn't resized with its parent.
 */
#include "pages/common/overlays.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

OverlayLayer::OverlayLayer(QWidget* host, int scrimPercent)
    : QWidget(host), m_host(host), m_scrimPercent(scrimPercent), m_panel(new QWidget(this)) {
  setFocusPolicy(Qt::StrongFocus);
  m_panel->setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The content sits at the top of a panel higher than it (the drawer).
  layout->addStretch(1);
  hide();
  if (host) {
    host->installEventFilter(this);
  }
}

void OverlayLayer::open(QWidget* content, Closed onClosed) {
  if (isOpen()) {
    dismiss();
  }
  // Read after an earlier overlay has been dismissed, so that it names the control to return to
  // and not one inside the content that has just closed.
  m_focusBefore = QApplication::focusWidget();
  m_content = content;
  m_onClosed = std::move(onClosed);
  // The panel becomes the parent and so the owner. Changing the parent hides a widget, which is
  // why show follows below.
  content->setParent(m_panel);
  auto* layout = static_cast<QVBoxLayout*>(m_panel->layout());
  // The last item is the stretch, and the content goes just before it. In a bottom sheet the
  // handle and the stretch make a count of 2, so the content gets index 1, below the handle.
  layout->insertWidget(layout->count() - 1, content);
  content->show();
  relayout();
  show();
  raise();
  // The first control of the content takes the focus; without one the layer does, for Escape.
  setFocus(Qt::OtherFocusReason);
  // Content that names where the user starts (a wheel before the buttons above it) gets that.
  if (QWidget* start = content->focusProxy(); start && start->isEnabled()) {
    start->setFocus(Qt::TabFocusReason);
    return;
  }
  // Walks the focus chain from the content and stops at the first widget outside it, so a control
  // of the page beneath can't be picked.
  for (QWidget* w = content; w; w = w->nextInFocusChain()) {
    if (!content->isAncestorOf(w) && w != content) {
      break;
    }
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void OverlayLayer::closeWith(std::optional<std::string> result) {
  if (!isOpen()) {
    return;
  }
  // The members are emptied before anything else happens, and the callback runs last. It can then
  // open another overlay without its content or callback being overwritten here.
  QWidget* content = std::exchange(m_content, nullptr);
  Closed onClosed = std::exchange(m_onClosed, nullptr);
  hide();
  content->hide();
  m_panel->layout()->removeWidget(content);
  // Deleted later because the close often starts in a click handler of a button inside the
  // content, which is still running.
  content->deleteLater();
  if (m_focusBefore) {
    m_focusBefore->setFocus(Qt::OtherFocusReason);
  }
  if (onClosed) {
    runGuarded("Closing an overlay", [&] { onClosed(std::move(result)); });
  }
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_host && event->type() == QEvent::Resize && isOpen()) {
    relayout();
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayLayer::relayout() {
  if (m_host) {
    setGeometry(m_host->rect());
  }
  // The subclass decides the place, given the size the panel would like.
  m_panel->setGeometry(panelGeometry(m_panel->sizeHint()));
}

void OverlayLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor scrim(Qt::black);
  scrim.setAlphaF(static_cast<float>(m_scrimPercent) / 100.0F);
  painter.fillRect(rect(), scrim);
}

void OverlayLayer::mousePressEvent(QMouseEvent* event) {
  // Both the position and the panel's geometry are in the layer's coordinates. A press on an empty
  // part of the panel falls through to the base class and closes nothing.
  if (!m_panel->geometry().contains(event->position().toPoint())) {
    event->accept();
    dismiss();
    return;
  }
  QWidget::mousePressEvent(event);
}

void OverlayLayer::keyPressEvent(QKeyEvent* event) {
  // Escape arrives here from a focused control too, as Qt passes a key that the control ignores up
  // through its parents.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool OverlayLayer::focusNextPrevChild(bool next) {
  const auto reachable = [this](QWidget* w) {
    return w && m_panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 &&
           w->isEnabled() && w->isVisibleTo(this);
  };
  QWidget* from = QApplication::focusWidget();
  // With the focus outside the overlay the search starts at the panel, so Tab leads into it.
  if (!from || !(from == this || m_panel->isAncestorOf(from))) {
    from = m_panel;
  }
  // One lap of the chain at most; the chain is a ring.
  QWidget* w = from;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (reachable(w)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  } while (w && w != from);
  // True even when no control can take the focus: false would let Qt look for the next widget
  // outside the overlay.
  return true;
}

BottomSheet::BottomSheet(QWidget* host) : OverlayLayer(host, ui::kScrimAlphaPercent) {
  setObjectName(QStringLiteral("bottomSheet"));
  panel()->setObjectName(QStringLiteral("bottomSheetPanel"));
  setStyleRole(panel(), "sheet");
  auto* handle = new QWidget(panel());
  handle->setObjectName(QStringLiteral("bottomSheetHandle"));
  handle->setAttribute(Qt::WA_StyledBackground);
  handle->setFixedSize(ui::kSheetHandleWidth, ui::kSheetHandleHeight);
  setStyleRole(handle, "sheetHandle");
  auto* layout = static_cast<QVBoxLayout*>(panel()->layout());
  layout->setContentsMargins(0, ui::kGap12, 0, ui::kGap16);
  layout->setSpacing(ui::kGap12);
  layout->insertWidget(0, handle, 0, Qt::AlignHCenter);
}

QRect BottomSheet::panelGeometry(const QSize& contentHint) const {
  const int width = std::min(this->width(), ui::kSheetMaxWidth);
  // The sheet is as high as its content, up to a share of the layer. It multiplies before dividing
  // because integer division first would lose the fraction.
  const int height =
      std::min(contentHint.height(), this->height() * ui::kSheetMaxHeightPercent / 100);
  // Centred and resting on the bottom edge: a panel 600 wide in a layer 1000 wide starts at 200.
  return QRect((this->width() - width) / 2, this->height() - height, width, height);
}

SideDrawer::SideDrawer(QWidget* host) : OverlayLayer(host, ui::kScrimAlphaPercent) {
  setObjectName(QStringLiteral("sideDrawer"));
  panel()->setObjectName(QStringLiteral("sideDrawerPanel"));
  setStyleRole(panel(), "drawer");
  panel()->layout()->setContentsMargins(0, ui::kGap16, 0, ui::kGap16);
}

// The content's size is ignored, since the drawer takes the full height and the stretch below the
// content fills the rest.
QRect SideDrawer::panelGeometry(const QSize&) const {
  return QRect(0, 0, std::min(ui::kDrawerWidth, width()), height());
}

SnackbarHost::SnackbarHost(QWidget* host, model::Scheduler& scheduler)
    : QWidget(host), m_host(host), m_scheduler(scheduler), m_label(new QLabel(this)) {
  setObjectName(QStringLiteral("snackbarHost"));
  m_label->setObjectName(QStringLiteral("snackbarText"));
  m_label->setTextFormat(Qt::PlainText);
  m_label->setWordWrap(true);
  setTypeRole(m_label, TypeRole::body);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_label);
  hide();
  if (host) {
    host->installEventFilter(this);
  }
}

SnackbarHost::~SnackbarHost() {
  // A message still on show leaves a task with the scheduler, which is withdrawn here.
  if (m_timer) {
    m_scheduler.cancel(*m_timer);
  }
}

void SnackbarHost::showSnackbar(const std::string& text, SnackbarKind kind) {
  m_waiting.push_back(Message{text, kind});
  // While a message is on show the new one just waits; hideCurrent brings it up when the time of
  // the one before is over.
  if (!m_current) {
    showNext();
  }
}

std::optional<std::string> SnackbarHost::currentText() const {
  if (!m_current) {
    return std::nullopt;
  }
  return m_current->text;
}

void SnackbarHost::setBottomOffset(int pixels) {
  m_bottomOffset = std::max(0, pixels);
  // Nothing shown, nothing to move: the next message is placed as it is shown. Placing the empty
  // label measured its wrapped text before the window's first frame.
  if (m_current) {
    place();
  }
}

bool SnackbarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_host && event->type() == QEvent::Resize && m_current) {
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void SnackbarHost::showNext() {
  if (m_waiting.empty()) {
    return;
  }
  m_current = std::move(m_waiting.front());
  m_waiting.pop_front();
  m_label->setText(qs(m_current->text));
  setStyleRole(m_label, m_current->kind == SnackbarKind::error ? "snackbarError" : "snackbar");
  place();
  show();
  raise();
  QPointer<SnackbarHost> self(this);
  m_timer = m_scheduler.postDelayed(ui::kSnackbarDurationMs, [self] {
    if (self) {
      // Reset before hideCurrent, which may start the next message and store a new timer.
      // Resetting afterwards would lose that timer, and the destructor couldn't cancel it.
      self->m_timer.reset();
      self->hideCurrent();
    }
  });
}

void SnackbarHost::hideCurrent() {
  m_current.reset();
  hide();
  showNext();
}

void SnackbarHost::place() {
  if (!m_host) {
    return;
  }
  // The style sheet's padding counts in the height.
  m_label->ensurePolished();
  const QRect area = m_host->rect();
  const int width = std::min(ui::kSnackbarMaxWidth, area.width() - 2 * ui::kPageMargin);
  // A label that gives no height for the width falls back to its size hint.
  const int height = m_label->heightForWidth(width) > 0 ? m_label->heightForWidth(width)
                                                        : m_label->sizeHint().height();
  // Measured up from the host's bottom edge: with a host 800 high, a margin of 16, an offset of 56
  // and a label of 48, the top is at 680.
  setGeometry((area.width() - width) / 2,
              area.height() - ui::kSnackbarBottomMargin - m_bottomOffset - height, width, height);
}

}  // namespace qm::pages
