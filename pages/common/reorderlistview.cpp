#include "pages/common/reorderlistview.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace qm::pages {

ReorderListView::ReorderListView(QWidget* parent) : QListView(parent) {
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(false);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  // Transparent through the application's style sheet: a sheet of its own made the view and its
  // scroll bars be styled twice over as it was made, before the window's first frame.
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
}

int ReorderListView::dropRowAt(const QPoint& point) const {
  return dropRowBefore(*this, point, [this](const QModelIndex& index) { return rowMoves(index); });
}

void ReorderListView::focusInEvent(QFocusEvent* event) {
  if (!hasRowForFocus()) {
    focusNextPrevChild(event->reason() != Qt::BacktabFocusReason);
    return;
  }
  QListView::focusInEvent(event);
}

void ReorderListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // A list flowing down lays its rows out again only when its height changes; rows as wide as
  // the list, and as high as their wrapped lines make them at that width, follow its width too.
  if (event->size().width() != event->oldSize().width() && model() != nullptr) {
    scheduleDelayedItemsLayout();
  }
}

void ReorderListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  m_drag.press(event->button() == Qt::LeftButton && rowMoves(index) ? index.row() : -1,
               event->position().toPoint());
  QListView::mousePressEvent(event);
}

void ReorderListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) != 0 && m_drag.move(point, reorderAllowed())) {
    dragMoved(point);
    m_drag.setDropRow(dropRowAt(point));
    viewport()->update();
    event->accept();
    return;
  }
  QListView::mouseMoveEvent(event);
}

void ReorderListView::mouseReleaseEvent(QMouseEvent* event) {
  const RowDrag::Release released = m_drag.release();
  const QPoint point = event->position().toPoint();
  if (released.dragged) {
    viewport()->update();
    event->accept();
    dropped(released.row, dropRowAt(point));
    return;
  }
  QListView::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(point);
  if (event->button() == Qt::LeftButton && released.row >= 0 && index.isValid() &&
      index.row() == released.row) {
    rowClicked(index, point);
  }
}

}  // namespace qm::pages
