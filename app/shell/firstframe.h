#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace qm::app {

// Calls back once, after the window has put its first frame on the screen: it waits for the
// window's first exposure or paint and then posts the callback, which runs once the drawing
// of that frame is done. Used for the work that must not delay the first frame (the start-up
// maintenance) and by the start-time benchmark.
// A window that starts hidden (started in the background) draws no frame until it is asked
// for: for it, a watcher calls back on the event loop's next turn instead.
class FirstFrameWatcher final : public QObject {
 public:
  FirstFrameWatcher(QWidget& window, std::function<void()> afterFirstFrame,
                    QObject* parent = nullptr);
  ~FirstFrameWatcher() override;

  bool hasFired() const { return m_seen; }

  // Marks the window as started hidden: watchers made for it from now on do not wait for a frame.
  static void startsHidden(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool belongsToWindow(QObject* object) const;
  void callBackSoon();

  QPointer<QWidget> m_window;
  std::function<void()> m_afterFirstFrame;
  bool m_seen = false;
  bool m_filtering = false;
};

}  // namespace qm::app
