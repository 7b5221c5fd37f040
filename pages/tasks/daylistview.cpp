/*
 * Turns pointer, wheel and key input on the day's rows into calls on DayTaskList, which carries
 * out the actions; the view itself changes only the current row, the scroll position and its drag
 * state. Row kinds are read through the model's roles, so the banner and footer are passed over
 * wherever a task row is wanted. During a drag, dragMoved() stores the pointer position that the
 * scroll timer and the drop line both work from. Escape sets a flag that mutes the drag until the
 * mouse button is released, when it is cleared.
 */
#include "pages/tasks/daylistview.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/daytaskrows.h"
#include "model/uuidbytes.h"
#include "pages/common/rowdrag.h"
#include "pages/common/uimetrics.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/taskrowdelegate.h"

namespace qm::pages {
namespace {

// Three notches of the wheel beyond the top, within a second of each other, pull.
constexpr int kPullDistance = 3 * 120;
constexpr qint64 kPullWindowMs = 1000;
// How near the edge a dragged row scrolls the list, how often, and how far per tick: faster the
// deeper the pointer goes into the edge (or past it).
constexpr int kDragScrollMargin = ui::kDayRowHeight / 2;
constexpr std::int64_t kDragScrollTickMs = 16;
constexpr int kDragScrollMinStep = ui::kGap4;
constexpr int kDragScrollMaxStep = 2 * ui::kGap16;

// False for an invalid index as well, so the results of indexAt() and currentIndex() can be passed
// in unchecked.
bool isTaskRow(const QModelIndex& index) {
  return index.isValid() &&
         static_cast<engine::DayListRowKind>(index.data(DayListModel::KindRole).toInt()) ==
             engine::DayListRowKind::task;
}

}  // namespace

// DayTaskList creates this view before its model, so the constructor may only store the reference
// and not call into the list. Until setModel() has run, model() is null, which several methods
// below check for.
DayListView::DayListView(DayTaskList& list, model::Scheduler& scheduler, QWidget* parent)
    : ReorderListView(parent), m_list(list), m_scheduler(scheduler) {
  setObjectName(QStringLiteral("dayTaskListView"));
  // Per-pixel mode makes the scroll bar count pixels, which the drag's scroll steps rely on; in
  // per-item mode the same numbers would skip whole rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSpacing(0);
}

// A tick may still be waiting in the scheduler, which is only referenced here; cancelling it
// leaves no task behind for a view that is gone.
DayListView::~DayListView() {
  stopAutoScroll();
}

void DayListView::reserveBottom(int height) {
  if (height != m_reserved) {
    m_reserved = height;
    setViewportMargins(0, 0, 0, height);
  }
}

bool DayListView::ensureCurrentRow() {
  if (!model() || isTaskRow(currentIndex())) {
    return model() != nullptr;
  }
  // Three attempts in order, each made only while chosen is still -1: the item acted on last, the
  // first task not done, the first task at all. An item that is no longer listed gives -1 from
  // rowOfItem() and so falls through to the next attempt.
  int chosen = -1;
  if (const std::optional<model::UuidBytes>& last = m_list.lastActed()) {
    chosen = m_list.model()->rowOfItem(*last);
  }
  for (int row = 0; chosen < 0 && row < model()->rowCount(); ++row) {
    const QModelIndex index = model()->index(row, 0);
    if (isTaskRow(index) && !index.data(DayListModel::DoneRole).toBool()) {
      chosen = row;
    }
  }
  for (int row = 0; chosen < 0 && row < model()->rowCount(); ++row) {
    if (isTaskRow(model()->index(row, 0))) {
      chosen = row;
    }
  }
  if (chosen >= 0) {
    // Only the current row moves: the scroll position stays where the user left it.
    selectionModel()->setCurrentIndex(model()->index(chosen, 0), QItemSelectionModel::NoUpdate);
  }
  return chosen >= 0;
}

// Unlike ensureCurrentRow(), this only looks and leaves the current row alone, so DayTaskList can
// ask it while it works out the tab order.
bool DayListView::hasRowForFocus() const {
  for (int row = 0; model() && row < model()->rowCount(); ++row) {
    if (isTaskRow(model()->index(row, 0))) {
      return true;
    }
  }
  return false;
}

void DayListView::focusInEvent(QFocusEvent* event) {
  // Without a task row the base hands the focus on (to the footer's controls).
  ensureCurrentRow();
  ReorderListView::focusInEvent(event);
}

// The current row counts as well as the hovered one, so keyboard users see the actions too.
// rowClicked() passes this same answer to the hit test.
bool DayListView::showsActions(const QModelIndex& index) const {
  const bool hovered =
      index == indexAt(viewport()->mapFromGlobal(QCursor::pos())) && viewport()->underMouse();
  return hovered || index == currentIndex();
}

bool DayListView::rowMoves(const QModelIndex& index) const {
  return isTaskRow(index);
}

bool DayListView::reorderAllowed() const {
  return m_list.model()->layout().reorderable;
}

void DayListView::dragMoved(const QPoint& point) {
  m_dragPoint = point;
  if (autoScrollStep(point) == 0) {
    stopAutoScroll();
  } else if (!m_autoScroll) {
    // Started only when no tick is pending: otherwise each pointer move inside the edge would add
    // another chain of ticks and the list would scroll ever faster.
    scheduleAutoScroll();
  }
}

int DayListView::autoScrollStep(const QPoint& point) const {
  // The viewport ends above what is reserved below it, so the lower edge is above that too.
  int depth = 0;
  int sign = 0;
  if (point.y() < kDragScrollMargin) {
    depth = kDragScrollMargin - point.y();
    sign = -1;
  } else if (point.y() > viewport()->height() - kDragScrollMargin) {
    depth = point.y() - (viewport()->height() - kDragScrollMargin);
    sign = 1;
  }
  if (sign == 0) {
    return 0;
  }
  const int span = kDragScrollMaxStep - kDragScrollMinStep;
  // Multiplied before dividing, as integer division first would drop the fraction. Half the margin
  // deep gives the minimum step plus about half the span; from the full margin on, also with the
  // pointer outside the viewport, the cap holds it at the maximum step.
  const int step =
      kDragScrollMinStep + std::min(depth, kDragScrollMargin) * span / kDragScrollMargin;
  return sign * step;
}

// Posts a single tick, which posts the next one itself while the drag goes on and the pointer
// stays in an edge. When the chain ends, the next dragMoved() in an edge starts a new one.
void DayListView::scheduleAutoScroll() {
  QPointer<DayListView> self(this);
  m_autoScroll = m_scheduler.postDelayed(kDragScrollTickMs, [self] {
    if (!self) {
      return;
    }
    // This task has run, so its id is dropped before any return; a stale id would keep dragMoved()
    // from starting the scroll again.
    self->m_autoScroll.reset();
    if (!self->isDragging() || self->m_dragCancelled) {
      return;
    }
    const int step = self->autoScrollStep(self->m_dragPoint);
    if (step == 0) {
      return;
    }
    QScrollBar* bar = self->verticalScrollBar();
    bar->setValue(bar->value() + step);
    // The drop line follows the rows that pass under the pointer.
    self->viewport()->update();
    self->scheduleAutoScroll();
  });
}

void DayListView::stopAutoScroll() {
  if (m_autoScroll) {
    m_scheduler.cancel(*m_autoScroll);
    m_autoScroll.reset();
  }
}

// Only mutes the drag: isDragging() may stay true until the release, so the code that moves, drops
// or paints checks the flag too.
void DayListView::cancelDrag() {
  m_dragCancelled = true;
  stopAutoScroll();
  viewport()->update();
}

void DayListView::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragCancelled && (event->buttons() & Qt::LeftButton) != 0) {
    event->accept();
    return;
  }
  ReorderListView::mouseMoveEvent(event);
}

void DayListView::mouseReleaseEvent(QMouseEvent* event) {
  // The timer stops before the base handles the release, and the flag is cleared after it, so a
  // dropped() called from there still sees a cancelled drag and moves nothing.
  stopAutoScroll();
  ReorderListView::mouseReleaseEvent(event);
  m_dragCancelled = false;
}

bool DayListView::event(QEvent* event) {
  // Escape ends a drag here before the window's shortcuts close an overlay with it.
  if (event->type() == QEvent::ShortcutOverride && isDragging() && !m_dragCancelled &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Accepting the override makes Qt deliver Escape as an ordinary key press, and keyPressEvent()
    // then cancels the drag.
    event->accept();
    return true;
  }
  return ReorderListView::event(event);
}

void DayListView::dropped(int row, int before) {
  if (m_dragCancelled) {
    return;
  }
  m_list.drop(row, before);
}

// Each branch makes its call into the list last, because that call may replace the rows and leave
// the row reference dangling.
void DayListView::rowClicked(const QModelIndex& index, const QPoint& point) {
  const int pressed = index.row();
  const DayListModel::Row& row = m_list.model()->rowAt(pressed);
  const TaskRowHit hit =
      TaskRowDelegate::hitTest(visualRect(index), row, showsActions(index), point);
  switch (hit.kind) {
    case TaskRowHit::Kind::none:
      break;
    case TaskRowHit::Kind::toggle:
      m_list.toggle(pressed);
      break;
    case TaskRowHit::Kind::action:
      if (hit.action < row.state.swipe.size()) {
        m_list.runAction(pressed, row.state.swipe[hit.action].action);
      }
      break;
    case TaskRowHit::Kind::card:
      m_list.open(pressed);
      break;
  }
}

void DayListView::keyPressEvent(QKeyEvent* event) {
  // -1 stands for no current task row; the row keys then fall through to the base class.
  const int row = currentIndex().isValid() && isTaskRow(currentIndex()) ? currentIndex().row() : -1;
  // The keypad flag is removed so that keypad keys pass the exact modifier comparisons below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && isDragging() && !m_dragCancelled) {
    cancelDrag();
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (modifiers == Qt::ControlModifier || m_list.fitsRows()) {
        // The page changes the day, or scrolls the list that is as high as its rows.
        event->ignore();
        return;
      }
      if (modifiers == Qt::NoModifier) {
        pageBy(event->key() == Qt::Key_PageDown ? 1 : -1);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Space:
      if (row >= 0 && modifiers == Qt::NoModifier) {
        m_list.toggle(row);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Delete:
      if (row >= 0 && modifiers == Qt::NoModifier) {
        m_list.pressDelete(row);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (row >= 0 && modifiers == Qt::ControlModifier) {
        m_list.moveBy(row, event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0) {
        m_list.open(row);
        event->accept();
        return;
      }
      break;
    case Qt::Key_Menu:
      if (row >= 0) {
        m_list.showContextMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        event->accept();
        return;
      }
      break;
    case Qt::Key_F10:
      if (row >= 0 && modifiers == Qt::ShiftModifier) {
        m_list.showContextMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  // Plain Up, Down, Home and End arrive here, and the base class asks moveCursor() for the row to
  // go to.
  QListView::keyPressEvent(event);
}

// pages must be 1 or -1, as it also serves as the row step of the search below.
void DayListView::pageBy(int pages) {
  QScrollBar* bar = verticalScrollBar();
  const int before = bar->value();
  // Where the current row was on the screen, the row now there becomes current.
  const QRect shown = currentIndex().isValid() ? visualRect(currentIndex()) : QRect();
  // A current row scrolled out of sight is clamped to the nearer edge of the viewport; without
  // one, the top is used.
  const int y = std::clamp(shown.isValid() ? shown.center().y() : 0, 0, viewport()->height() - 1);
  bar->setValue(before + pages * bar->pageStep());
  QModelIndex next;
  // The scroll bar limits the value to its range, so an unchanged value means there was nothing
  // left to scroll.
  if (bar->value() == before) {
    // At the end already: the last (or first) task row.
    next = moveCursor(pages > 0 ? MoveEnd : MoveHome, Qt::NoModifier);
  } else {
    const QModelIndex under = indexAt(QPoint(viewport()->width() / 2, y));
    const int count = model()->rowCount();
    const int from = under.isValid() ? under.row() : (pages > 0 ? count - 1 : 0);
    // Searches in the paging direction first, then back. Paging down onto a footer finds no task
    // below it, so the second pass takes the nearest task above.
    for (const int step : {pages, -pages}) {
      for (int row = from; !next.isValid() && row >= 0 && row < count; row += step) {
        if (isTaskRow(model()->index(row, 0))) {
          next = model()->index(row, 0);
        }
      }
    }
  }
  if (next.isValid()) {
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    scrollTo(next);
  }
}

QModelIndex DayListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (!model() || (cursorAction != MoveUp && cursorAction != MoveDown && cursorAction != MoveHome &&
                   cursorAction != MoveEnd)) {
    return QListView::moveCursor(cursorAction, modifiers);
  }
  const int count = model()->rowCount();
  const int step = cursorAction == MoveUp || cursorAction == MoveEnd ? -1 : 1;
  // Starts one place outside the rows when nothing is current: with 5 rows, Down starts at -1 and
  // looks at row 0 first, Up starts at 5 and looks at row 4 first. Home and End use the same
  // starts.
  int row = currentIndex().isValid() ? currentIndex().row() : (step > 0 ? -1 : count);
  if (cursorAction == MoveHome) {
    row = -1;
  } else if (cursorAction == MoveEnd) {
    row = count;
  }
  for (row += step; row >= 0 && row < count; row += step) {
    const QModelIndex next = model()->index(row, 0);
    if (isTaskRow(next)) {
      return next;
    }
  }
  // No task row lies further that way, so the current one stays.
  return currentIndex();
}

void DayListView::wheelEvent(QWheelEvent* event) {
  if (m_list.fitsRows()) {
    event->ignore();
    return;
  }
  const int delta = event->angleDelta().y();
  QScrollBar* bar = verticalScrollBar();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (delta > 0 && bar->value() == bar->minimum()) {
    // The gap is measured from the previous turn, not the first: notches at 0, 900 and 1800 ms add
    // up to 120, 240 and 360, and the third one pulls.
    if (now - m_lastPullMs > kPullWindowMs) {
      m_pull = 0;
    }
    m_lastPullMs = now;
    m_pull += delta;
    if (m_pull >= kPullDistance) {
      m_pull = 0;
      m_list.pullDown();
    }
    event->accept();
    return;
  }
  // Any other turn of the wheel, such as one down, discards a pull that was begun.
  m_pull = 0;
  QListView::wheelEvent(event);
}

void DayListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (isTaskRow(index)) {
    // The row becomes current first, so the keyboard carries on from the row whose menu was
    // opened.
    setCurrentIndex(index);
    m_list.showContextMenu(index.row(), event->globalPos());
    event->accept();
    return;
  }
  QListView::contextMenuEvent(event);
}

void DayListView::paintEvent(QPaintEvent* event) {
  // The rows are painted first so that the drop line lies on top of them.
  QListView::paintEvent(event);
  if (!isDragging() || m_dragCancelled) {
    return;
  }
  // The line where the row would land: in the gap above the row it goes before, or below the
  // last; at the held pointer, as the rows scroll under it too.
  paintDropLine(*this, dropRowAt(m_dragPoint));
}

void DayListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  // The row under the pointer is another one now.
  viewport()->update();
}

}  // namespace qm::pages
