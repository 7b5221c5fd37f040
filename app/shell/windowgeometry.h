#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "model/scheduler.h"

class QWidget;

namespace qm::services {
class PreferencesStore;
}

namespace qm::app {

// The window's geometry in the preferences store, written and read only here.
inline constexpr std::string_view kWindowWidthKey = "window_width";
inline constexpr std::string_view kWindowHeightKey = "window_height";
inline constexpr std::string_view kWindowXKey = "window_x";
inline constexpr std::string_view kWindowYKey = "window_y";
inline constexpr std::string_view kWindowMaximizedKey = "window_maximized";

// The window options: the size the window opens at, centred, before the saved geometry.
inline constexpr int kDefaultWindowWidth = 1150;
inline constexpr int kDefaultWindowHeight = 750;
// A saved position further left or up than this is not applied (a minimised window's position
// on some platforms).
inline constexpr double kLowestSavedPosition = -1000;
// How much of the window must lie on one screen for a saved position to be applied, in each
// direction, so that the window can still be grabbed and moved back.
inline constexpr int kMinimumVisiblePart = 48;

// The one preferences store of the process, opened on first request.
using StoreAccess = std::function<std::shared_ptr<services::PreferencesStore>()>;

// The stored "window_maximized", or none.
std::optional<bool> readWindowMaximized(const services::PreferencesStore& store);
// Stores it; false when the store could not keep it.
bool writeWindowMaximized(services::PreferencesStore& store, bool maximized);

// The top-left corner that centres a window of the size on the screen it will appear on.
QPoint centredPosition(const QWidget& window, const QSize& size);
// Whether enough of a window with that frame lies on one of the screens.
bool liesOnAScreen(const QRect& frame);

// Applies the window options (out of full screen, maximised and minimised; 1150 by 750,
// centred; the title "Quillmor") and then posts onReady to the scheduler without waiting for it,
// so that start-up goes on while the window is restored and shown.
void showMainWindow(QWidget& window, model::Scheduler& scheduler, std::function<void()> onReady);

// Applies the saved geometry and shows the window: the size when both width and height are
// saved; the position when both are saved, each at least -1000, and the window at it lies on a
// screen (else the centred default stays); maximised when so saved. Values that are not finite
// or not plausible window sizes count as absent.
void restoreWindowGeometry(QWidget& window, const services::PreferencesStore& store);

// What the ready callback of showMainWindow does: restores the saved geometry (which shows the
// window), then focuses it. A failure is logged and goes no further.
void onMainWindowReady(QWidget& window, const StoreAccess& store);

// Keeps the window's geometry in the store: its position after a move and its size after a
// resize (only while it is neither maximised, full screen nor minimised, read afresh on the
// scheduler's next turn so that a burst of moves is one write), the maximised flag when it
// changes, and everything at once in the close event, synchronously, before the window goes.
// While the window is maximised its last normal geometry stays stored.
class WindowGeometryKeeper final : public QObject {
 public:
  WindowGeometryKeeper(QWidget& window, StoreAccess store, model::Scheduler& scheduler);
  ~WindowGeometryKeeper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schedule(bool position);
  void flush();
  void saveOnClose();
  bool inNormalState() const;

  QPointer<QWidget> m_window;
  StoreAccess m_store;
  model::Scheduler& m_scheduler;
  std::optional<model::Scheduler::TaskId> m_pending;
  bool m_positionChanged = false;
  bool m_sizeChanged = false;
};

}  // namespace qm::app
