#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "model/scheduler.h"
#include "pages/common/snackbarsink.h"

class QLabel;

namespace qm::pages {

// A layer over the whole of its host widget: a dim scrim and a panel. A click on the scrim or
// Escape (from anywhere inside, when nothing there takes the key) closes it with no result. The
// layer opened last lies on top and has the focus, so Escape closes the top one first.
class OverlayLayer : public QWidget {
  Q_OBJECT

 public:
  using Closed = std::function<void(std::optional<std::string>)>;

  bool isOpen() const { return m_content != nullptr; }
  QWidget* panel() const { return m_panel; }
  QWidget* content() const { return m_content; }

  // Shows the content in the panel (the layer owns it from now on) and calls onClosed once when
  // the layer closes. Opening an open layer first closes it with no result.
  void open(QWidget* content, Closed onClosed = {});
  // Closes with a result (a sheet's choice); the content goes with it.
  void closeWith(std::optional<std::string> result);
  // Closes with no result, as the scrim and Escape do.
  void dismiss() { closeWith(std::nullopt); }

 protected:
  OverlayLayer(QWidget* host, int scrimPercent);
  // Where the panel lies within the layer for the layer's current size.
  virtual QRect panelGeometry(const QSize& contentHint) const = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab goes round the panel's controls only: the page under the scrim is out of reach.
  bool focusNextPrevChild(bool next) override;
  // Places the layer over its host and the panel within it, for content that changed its size.
  void relayout();

 private:
  QPointer<QWidget> m_host;
  int m_scrimPercent;
  QWidget* m_panel;
  QWidget* m_content = nullptr;
  Closed m_onClosed;
  QPointer<QWidget> m_focusBefore;
};

// The panel at the bottom, centred, at most 560 wide, with a drag handle above the content.
class BottomSheet final : public OverlayLayer {
  Q_OBJECT

 public:
  explicit BottomSheet(QWidget* host);

 protected:
  QRect panelGeometry(const QSize& contentHint) const override;
};

// The panel at the left edge, 304 wide and as high as the host.
class SideDrawer final : public OverlayLayer {
  Q_OBJECT

 public:
  explicit SideDrawer(QWidget* host);

 protected:
  QRect panelGeometry(const QSize& contentHint) const override;
};

// Short messages at the bottom centre of the host, one at a time for 4 seconds each, in the
// order they were asked for. The host's clicks pass by everywhere but on the message itself.
class SnackbarHost final : public QWidget, public SnackbarSink {
  Q_OBJECT

 public:
  SnackbarHost(QWidget* host, model::Scheduler& scheduler);
  ~SnackbarHost() override;

  void showSnackbar(const std::string& text, SnackbarKind kind = SnackbarKind::info) override;

  // The text shown now, none when no message is shown.
  std::optional<std::string> currentText() const;
  std::size_t waitingCount() const { return m_waiting.size(); }
  // Room kept free below the message (the add-task bar).
  void setBottomOffset(int pixels) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Message {
    std::string text;
    SnackbarKind kind;
  };
  void showNext();
  void hideCurrent();
  void place();

  QPointer<QWidget> m_host;
  model::Scheduler& m_scheduler;
  QLabel* m_label;
  std::optional<Message> m_current;
  std::deque<Message> m_waiting;
  std::optional<model::Scheduler::TaskId> m_timer;
  int m_bottomOffset = 0;
};

}  // namespace qm::pages
