#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QtGlobal>
#include <optional>

#include "model/scheduler.h"
#include "pages/common/reorderlistview.h"

namespace qm::pages {

class DayTaskList;

// The list view of the day's rows. A click on a row's toggle or action runs it, a click elsewhere
// on the card opens the item; pressing a card and moving it drags it, with a line where it will
// land; the wheel turned further up at the top of the list is the pull-down. Keyboard: Up and
// Down skip to the next task row, Space toggles, Delete deletes, Ctrl+Up and Ctrl+Down move the
// task, Enter opens it, the menu key (or Shift+F10) opens its menu, Page Up and Page Down scroll
// by a page. Ctrl+Page Up and Ctrl+Page Down are left to the page, which changes the day. A row
// held near an edge scrolls the list on a timer; Escape cancels the drag.
class DayListView final : public ReorderListView {
  Q_OBJECT

 public:
  DayListView(DayTaskList& list, model::Scheduler& scheduler, QWidget* parent = nullptr);
  ~DayListView() override;

  // Keeps the bottom of the view free of rows (for what floats over it): the rows scroll above.
  void reserveBottom(int height);
  int reservedBottom() const { return m_reserved; }
  // Gives the view a current task row when it has none: the row acted on last, or the first
  // open task, or the first task. False when there is no task row to give.
  bool ensureCurrentRow();
  // Hands the keyboard on to the next control in the tab order.
  void passFocusOn() { focusNextPrevChild(true); }
  // Only a task row carries the ring: the footer and the banner have controls of their own.
  bool hasRowForFocus() const override;

 protected:
  bool rowMoves(const QModelIndex& index) const override;
  bool reorderAllowed() const override;
  void dragMoved(const QPoint& point) override;
  void dropped(int row, int before) override;
  void rowClicked(const QModelIndex& index, const QPoint& point) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool showsActions(const QModelIndex& index) const;
  // Scrolls a page down (1) or up (-1); the current row follows to the rows now shown.
  void pageBy(int pages);
  // The pixels the list scrolls per tick with the dragged row at the point; 0 outside the edges.
  int autoScrollStep(const QPoint& point) const;
  void scheduleAutoScroll();
  void stopAutoScroll();
  void cancelDrag();

  DayTaskList& m_list;
  model::Scheduler& m_scheduler;
  int m_reserved = 0;
  // Where the pointer holds the dragged row, in the viewport.
  QPoint m_dragPoint;
  std::optional<model::Scheduler::TaskId> m_autoScroll;
  // Escape during a drag: the rest of it, up to the release, does nothing.
  bool m_dragCancelled = false;
  // The wheel turned up while already at the top, in eighths of a degree.
  int m_pull = 0;
  qint64 m_lastPullMs = 0;
};

}  // namespace qm::pages
