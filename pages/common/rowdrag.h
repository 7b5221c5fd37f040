#pragma once

#include <QPoint>
#include <functional>

class QListView;
class QModelIndex;

namespace qm::pages {

// Dragging a row of a list to a new place: a left press on a row that may move, then a move of
// the toolkit's drag distance starts the drag; the row it would land before follows the pointer;
// the release ends it. The list views that reorder their rows keep one each.
class RowDrag {
 public:
  struct Release {
    // The row pressed, -1 when the press was on no row that moves.
    int row = -1;
    bool dragged = false;
  };

  // A press: the row that may move, or -1.
  void press(int row, const QPoint& point);
  // A move with the left button held: true while dragging. The drag starts only when allowed.
  bool move(const QPoint& point, bool allowed);
  void setDropRow(int row) { m_dropRow = row; }
  // Ends the press, dragged or not.
  Release release();

  bool isDragging() const { return m_dragging; }
  // The row a dragged row would be dropped before; -1 while nothing is dragged.
  int dropRow() const { return m_dragging ? m_dropRow : -1; }

 private:
  int m_row = -1;
  QPoint m_start;
  bool m_dragging = false;
  int m_dropRow = -1;
};

// The row a row dropped at the point goes before: the row under it when the point is in its
// upper half, the next one in its lower half; before a row that does not move; past the last row
// after all of them.
int dropRowBefore(const QListView& view, const QPoint& point,
                  const std::function<bool(const QModelIndex&)>& moves);

// The drop line of a drag in the primary colour, along the top of the row it goes before or the
// bottom of the last row: between two cards, as each slot holds half the gap (cardInSlot).
void paintDropLine(QListView& view, int dropRow);

}  // namespace qm::pages
