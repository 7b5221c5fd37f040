/*
 * Places the main window at start and keeps its geometry in the preferences afterwards.
 * showMainWindow gives it a default size and place and posts the ready callback; onMainWindowReady
 * then applies the stored values and shows the window, even when restoring fails. From then on
 * WindowGeometryKeeper watches the window's events, gathers moves and resizes into one posted
 * write, and saves once more on close. Stored sizes and positions describe the normal state, with
 * the maximised flag kept apart, so leaving the maximised state can return to them.
 */
#include "app/shell/windowgeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "model/logger.h"
#include "services/preferencesstore.h"

namespace qm::app {
namespace {

// Far beyond any screen: a larger stored value did not come from a window.
constexpr double kLargestPlausible = 100000;

// Rejects a missing value, NaN, infinities and anything beyond the limit before rounding, since
// lround has no defined result for a value that does not fit. 812.5 gives 813.
std::optional<int> pixels(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value) || std::fabs(*value) > kLargestPlausible) {
    return std::nullopt;
  }
  return static_cast<int>(std::lround(*value));
}

// A value of the wrong type is logged and then treated as absent, so one bad entry does not stop
// the others from being restored.
std::optional<double> readDouble(const services::PreferencesStore& store, std::string_view key) {
  try {
    return store.getDouble(key);
  } catch (const std::exception& e) {
    model::logWarning("The stored " + std::string(key) + " is not a number: " + e.what());
    return std::nullopt;
  }
}

// Call this only from inside a catch block: it rethrows the current exception to find its type,
// and a bare throw with no exception in flight ends the program.
void logFailure(const char* what) {
  try {
    throw;
  } catch (const std::exception& e) {
    model::logWarning(std::string(what) + ": " + e.what());
  } catch (...) {
    model::logWarning(std::string(what) + ": unknown error");
  }
}

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

}  // namespace

std::optional<bool> readWindowMaximized(const services::PreferencesStore& store) {
  try {
    return store.getBool(kWindowMaximizedKey);
  } catch (const std::exception& e) {
    model::logWarning(std::string("The stored window_maximized is not a flag: ") + e.what());
    return std::nullopt;
  }
}

// A failure is logged and returned as false, so std::exceptions from the store do not reach the
// caller.
bool writeWindowMaximized(services::PreferencesStore& store, bool maximized) {
  try {
    store.setBool(kWindowMaximizedKey, maximized);
    return true;
  } catch (const std::exception& e) {
    model::logWarning(std::string("window_maximized could not be stored: ") + e.what());
    return false;
  }
}

QPoint centredPosition(const QWidget& window, const QSize& size) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    return QPoint(0, 0);
  }
  const QRect area = screen->availableGeometry();
  // The area's own origin is added so that the result also holds on a second screen. For a 1000 by
  // 700 window in an area of 1920 by 1040 starting at x 1920, this gives (2380, 170). A window
  // larger than the area starts before its edge.
  return QPoint(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

// Enough of the frame must show on one single screen; parts on two screens are not added up. A
// frame smaller than the minimum must show in full along that side, and the isEmpty test rejects a
// frame without area, whose required size would be zero.
bool liesOnAScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect common = frame.intersected(screen->geometry());
    if (common.width() >= std::min(kMinimumVisiblePart, frame.width()) &&
        common.height() >= std::min(kMinimumVisiblePart, frame.height()) && !common.isEmpty()) {
      return true;
    }
  }
  return false;
}

void showMainWindow(QWidget& window, model::Scheduler& scheduler, std::function<void()> onReady) {
  // A window made anew is in none of these states; the order is that of the options.
  if (window.isFullScreen()) {
    window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
  }
  if (window.isMaximized()) {
    window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
  }
  if (window.isMinimized()) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  }
  const QSize size(kDefaultWindowWidth, kDefaultWindowHeight);
  window.resize(size);
  window.move(centredPosition(window, size));
  window.setWindowTitle(QStringLiteral("Quillmor"));
  // The window is not shown here; that is left to the callback, which runs from the scheduler.
  scheduler.post(std::move(onReady));
}

void restoreWindowGeometry(QWidget& window, const services::PreferencesStore& store) {
  const std::optional<int> width = pixels(readDouble(store, kWindowWidthKey));
  const std::optional<int> height = pixels(readDouble(store, kWindowHeightKey));
  const std::optional<double> x = readDouble(store, kWindowXKey);
  const std::optional<double> y = readDouble(store, kWindowYKey);
  const bool maximized = readWindowMaximized(store).value_or(false);

  // Width and height count only as a pair: if one is missing or not positive, the present size
  // stays.
  if (width && height && *width > 0 && *height > 0) {
    window.resize(*width, *height);
  }
  if (x && y && *x >= kLowestSavedPosition && *y >= kLowestSavedPosition) {
    const std::optional<int> left = pixels(x);
    const std::optional<int> top = pixels(y);
    // This uses the size just restored, so the resize has to come before the check.
    if (left && top && liesOnAScreen(QRect(QPoint(*left, *top), window.size()))) {
      window.move(*left, *top);
    }
  }
  // Set after the resize and move, so that the stored geometry is in place as the normal one
  // before the window is maximised.
  if (maximized) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  }
  window.show();
}

void onMainWindowReady(QWidget& window, const StoreAccess& store) {
  try {
    const std::shared_ptr<services::PreferencesStore> preferences = store();
    if (preferences) {
      restoreWindowGeometry(window, *preferences);
    } else {
      // Without a store, the window opens with the size and place it already has.
      window.show();
    }
  } catch (...) {
    logFailure("The window geometry could not be restored");
    window.show();
  }
  window.raise();
  window.activateWindow();
}

// The window is the parent and so deletes the keeper. The scheduler is held by reference and must
// outlive it, as the destructor may still cancel a task there.
WindowGeometryKeeper::WindowGeometryKeeper(QWidget& window, StoreAccess store,
                                           model::Scheduler& scheduler)
    : QObject(&window), m_window(&window), m_store(std::move(store)), m_scheduler(scheduler) {
  window.installEventFilter(this);
}

WindowGeometryKeeper::~WindowGeometryKeeper() {
  // The posted task captures this, so it must not run once the keeper is gone.
  if (m_pending) {
    m_scheduler.cancel(*m_pending);
  }
}

bool WindowGeometryKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window) {
    return false;
  }
  // Exceptions are stopped here because they must not travel through Qt's event delivery. The
  // filter returns false on each path, so the window still handles its events.
  try {
    switch (event->type()) {
      case QEvent::Move:
        schedule(true);
        break;
      case QEvent::Resize:
        schedule(false);
        break;
      case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool was = change->oldState().testFlag(Qt::WindowMaximized);
        const bool is = m_window->windowState().testFlag(Qt::WindowMaximized);
        // Minimising or entering full screen also sends this event; the flag is written only when
        // the maximised bit itself has changed.
        if (was != is) {
          if (const auto store = m_store()) {
            writeWindowMaximized(*store, is);
          }
        }
        break;
      }
      case QEvent::Close:
        saveOnClose();
        break;
      default:
        break;
    }
  } catch (...) {
    logFailure("The window geometry could not be stored");
  }
  return false;
}

bool WindowGeometryKeeper::inNormalState() const {
  return m_window && (m_window->windowState() & kNotNormal) == 0;
}

void WindowGeometryKeeper::schedule(bool position) {
  // A move or resize of a maximised window is the maximised geometry, never the one to keep.
  if (!inNormalState()) {
    return;
  }
  (position ? m_positionChanged : m_sizeChanged) = true;
  if (m_pending) {
    return;
  }
  m_pending = m_scheduler.post([this] {
    // Cleared first, so that an event arriving during the flush can post a new task.
    m_pending.reset();
    try {
      flush();
    } catch (...) {
      logFailure("The window geometry could not be stored");
    }
  });
}

void WindowGeometryKeeper::flush() {
  // Both flags are taken and cleared before the early returns, so a change dropped there is not
  // written later.
  const bool position = std::exchange(m_positionChanged, false);
  const bool size = std::exchange(m_sizeChanged, false);
  // Read afresh: the window may have been maximised since the event.
  if (!inNormalState()) {
    return;
  }
  const std::shared_ptr<services::PreferencesStore> store = m_store();
  if (!store) {
    return;
  }
  store->writeTogether([&] {
    // x and y include the window frame while width and height do not, which matches what move and
    // resize expect on restoring.
    if (position) {
      store->setDouble(kWindowXKey, m_window->x());
      store->setDouble(kWindowYKey, m_window->y());
    }
    if (size) {
      store->setDouble(kWindowWidthKey, m_window->width());
      store->setDouble(kWindowHeightKey, m_window->height());
    }
  });
}

void WindowGeometryKeeper::saveOnClose() {
  if (!m_window) {
    return;
  }
  // The waiting write is dropped because everything it would store is handled below.
  if (m_pending) {
    m_scheduler.cancel(*m_pending);
    m_pending.reset();
  }
  m_positionChanged = m_sizeChanged = false;
  const std::shared_ptr<services::PreferencesStore> store = m_store();
  if (!store) {
    return;
  }
  const bool maximized = m_window->isMaximized();
  store->writeTogether([&] {
    // A maximised, minimised or full-screen window leaves the last stored normal geometry alone;
    // the flag after this block is written in any case.
    if (!maximized && inNormalState()) {
      store->setDouble(kWindowWidthKey, m_window->width());
      store->setDouble(kWindowHeightKey, m_window->height());
      store->setDouble(kWindowXKey, m_window->x());
      store->setDouble(kWindowYKey, m_window->y());
    }
    store->setBool(kWindowMaximizedKey, maximized);
  });
}

}  // namespace qm::app
