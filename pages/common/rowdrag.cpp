/*
 * Tracks the press, drag and release of a list row, and works out and paints where it would land.
 * RowDrag keeps the state alone; dropRowBefore turns a point into a row that setDropRow can hold,
 * and paintDropLine draws the line for it.
 */
#include "pages/common/rowdrag.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPen>

#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

void RowDrag::press(int row, const QPoint& point) {
  m_row = row;
  m_start = point;
  m_dragging = false;
  m_dropRow = -1;
}

bool RowDrag::move(const QPoint& point, bool allowed) {
  if (m_row < 0) {
    return false;
  }
  // Once begun, the drag goes on until release or a new press, even if a later move passes allowed
  // as false.
  if (!m_dragging && allowed &&
      (point - m_start).manhattanLength() >= QApplication::startDragDistance()) {
    m_dragging = true;
  }
  return m_dragging;
}

RowDrag::Release RowDrag::release() {
  const Release released{m_row, m_dragging};
  m_row = -1;
  m_dragging = false;
  m_dropRow = -1;
  return released;
}

int dropRowBefore(const QListView& view, const QPoint& point,
                  const std::function<bool(const QModelIndex&)>& moves) {
  const QModelIndex index = view.indexAt(point);
  if (!index.isValid()) {
    // Outside the rows: before the first above them, after the last below them.
    return point.y() < 0 || !view.model() ? 0 : view.model()->rowCount();
  }
  if (moves && !moves(index)) {
    return index.row();
  }
  const QRect rect = view.visualRect(index);
  // The result counts the dragged row as still in place: the upper half of row 2 gives 2, its
  // lower half 3.
  return point.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void paintDropLine(QListView& view, int dropRow) {
  if (dropRow < 0 || !view.model()) {
    return;
  }
  const int count = view.model()->rowCount();
  int y = 0;
  if (dropRow < count) {
    y = view.visualRect(view.model()->index(dropRow, 0)).top();
  } else if (count > 0) {
    y = view.visualRect(view.model()->index(count - 1, 0)).bottom();
  }
  // Qt lets a widget be painted only during its paint event, so this must be called while the
  // viewport's paint event is handled.
  QPainter painter(view.viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(toQColor(activeColorScheme().primary), ui::kFocusRingWidth));
  painter.drawLine(ui::kPageMargin, y, view.viewport()->width() - ui::kPageMargin, y);
}

}  // namespace qm::pages
