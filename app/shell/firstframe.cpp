#include "app/shell/firstframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "pages/common/uiguard.h"

namespace qm::app {
namespace {

constexpr const char* kStartsHidden = "quillmorStartsHidden";

}  // namespace

void FirstFrameWatcher::startsHidden(QWidget& window) {
  window.setProperty(kStartsHidden, true);
}

FirstFrameWatcher::FirstFrameWatcher(QWidget& window, std::function<void()> afterFirstFrame,
                                     QObject* parent)
    : QObject(parent), m_window(&window), m_afterFirstFrame(std::move(afterFirstFrame)) {
  if (window.property(kStartsHidden).toBool()) {
    m_seen = true;
    callBackSoon();
    return;
  }
  // Application-wide until the first frame: the paint may go to any widget of the window, and
  // the window's platform window does not exist before it is shown.
  QCoreApplication::instance()->installEventFilter(this);
  m_filtering = true;
}

FirstFrameWatcher::~FirstFrameWatcher() {
  if (m_filtering && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

bool FirstFrameWatcher::belongsToWindow(QObject* object) const {
  if (!m_window) {
    return false;
  }
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    return widget->window() == m_window;
  }
  if (auto* window = qobject_cast<QWindow*>(object)) {
    // An expose event also says when the window stops being visible.
    return window == m_window->windowHandle() && window->isExposed();
  }
  return false;
}

bool FirstFrameWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (m_seen || (event->type() != QEvent::Paint && event->type() != QEvent::Expose)) {
    return false;
  }
  if (!belongsToWindow(watched)) {
    return false;
  }
  m_seen = true;
  QCoreApplication::instance()->removeEventFilter(this);
  m_filtering = false;
  // Queued: it runs after the frame being drawn now has been handed to the screen.
  callBackSoon();
  return false;
}

void FirstFrameWatcher::callBackSoon() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        pages::runGuarded("After the first frame", [this] {
          if (auto callback = std::exchange(m_afterFirstFrame, nullptr)) {
            callback();
          }
        });
      },
      Qt::QueuedConnection);
}

}  // namespace qm::app
