#include "pages/common/growingscrollarea.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>

#include "pages/common/uimetrics.h"

namespace qm::pages {

GrowingScrollArea::GrowingScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int GrowingScrollArea::wantedHeight() const {
  const QWidget* inner = widget();
  if (inner == nullptr) {
    return 0;
  }
  const int width = isVisible() ? viewport()->width() : inner->sizeHint().width();
  const int height = inner->hasHeightForWidth() && width > 0 ? inner->heightForWidth(width)
                                                             : inner->sizeHint().height();
  return std::max(height, inner->minimumSizeHint().height()) + 2 * frameWidth();
}

QSize GrowingScrollArea::sizeHint() const {
  const QSize hinted = QScrollArea::sizeHint();
  return {hinted.width(), std::min(wantedHeight(), m_cap)};
}

QSize GrowingScrollArea::minimumSizeHint() const {
  return {QScrollArea::minimumSizeHint().width(), std::min(wantedHeight(), m_cap)};
}

QWidget* GrowingScrollArea::host() const {
  const QWidget* holder = window();
  if (holder == this || holder->parentWidget() == nullptr) {
    return nullptr;
  }
  return holder->parentWidget()->window();
}

void GrowingScrollArea::watch(QWidget* host) {
  if (widget() != m_watchedContent) {
    if (m_watchedContent) {
      m_watchedContent->removeEventFilter(this);
    }
    m_watchedContent = widget();
    if (m_watchedContent) {
      m_watchedContent->installEventFilter(this);
    }
  }
  if (host != m_watchedHost) {
    if (m_watchedHost) {
      m_watchedHost->removeEventFilter(this);
    }
    m_watchedHost = host;
    if (m_watchedHost && m_watchedHost != window()) {
      m_watchedHost->installEventFilter(this);
    }
  }
}

void GrowingScrollArea::askAgain() {
  // Every widget between the area and its window forgets the size it asked for, so that the
  // window's size hint is the new one now rather than after the posted layout requests.
  for (QWidget* w = this; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    w->updateGeometry();
  }
}

void GrowingScrollArea::fit() {
  fitDialog(true);
}

void GrowingScrollArea::fitDialog(bool placed) {
  if (m_fitting) {
    return;
  }
  m_fitting = true;
  QWidget* const holder = window();
  QWidget* const room = host();
  watch(room);
  // Only a dialog of its own is resized; inside a page or a sheet the layout around decides.
  const bool ownDialog = holder != this && holder->layout() != nullptr &&
                         (room != nullptr || qobject_cast<QDialog*>(holder) != nullptr);
  askAgain();
  if (ownDialog) {
    int roomHeight = 0;
    if (room != nullptr) {
      roomHeight = room->height() - 2 * ui::kGap24;
    } else if (const QScreen* screen = holder->screen()) {
      roomHeight = screen->availableGeometry().height() - 2 * ui::kGap24;
    }
    // What the dialog needs besides the area: its title, the messages and the buttons.
    const int others = holder->sizeHint().height() - sizeHint().height();
    m_cap = std::max(ui::kDialogRowHeight, roomHeight - others);
  } else {
    m_cap = QWIDGETSIZE_MAX;
  }
  askAgain();
  if (ownDialog && holder->isVisible()) {
    holder->layout()->activate();
    const int middle = holder->frameGeometry().center().y();
    holder->resize(holder->width(), std::max(holder->sizeHint().height(), holder->minimumHeight()));
    // A move before the dialog's own placement would keep it from being centred on the window.
    if (placed && room != nullptr) {
      // A dialog that has grown keeps its middle and stays inside its window.
      const QRect bounds = room->geometry();
      QRect frame = holder->frameGeometry();
      frame.moveCenter(QPoint(frame.center().x(), middle));
      if (frame.bottom() > bounds.bottom()) {
        frame.moveBottom(bounds.bottom());
      }
      if (frame.top() < bounds.top()) {
        frame.moveTop(bounds.top());
      }
      if (frame.topLeft() != holder->frameGeometry().topLeft()) {
        holder->move(frame.topLeft());
      }
    }
  }
  m_fitting = false;
}

bool GrowingScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_watchedContent && event->type() == QEvent::LayoutRequest) ||
      (watched == m_watchedHost && event->type() == QEvent::Resize)) {
    QMetaObject::invokeMethod(this, &GrowingScrollArea::fit, Qt::QueuedConnection);
  }
  return QScrollArea::eventFilter(watched, event);
}

void GrowingScrollArea::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // The area is shown before its dialog places itself: the size only.
  fitDialog(false);
}

}  // namespace qm::pages
