#pragma once

#include <QListView>

#include "pages/common/rowdrag.h"

class QMouseEvent;

namespace qm::pages {

// A list view whose rows are dragged to a new place with the left button: the press, the drag
// and the release, with the drop row kept for painting. A left press and release on one row that
// did not drag is a click on that row. Its rows are cards on the page's own background: no frame,
// no selection of the toolkit's, no horizontal scrolling, a hover state and the keyboard focus.
class ReorderListView : public QListView {
  Q_OBJECT

 public:
  explicit ReorderListView(QWidget* parent = nullptr);

  bool isDragging() const { return m_drag.isDragging(); }
  // The row a dragged row would be dropped before; -1 while nothing is dragged.
  int dropRow() const { return m_drag.dropRow(); }
  // Where a drop at the point goes: before that row.
  int dropRowAt(const QPoint& point) const;
  // Whether a row can carry the focus ring; a list without one hands the focus on when it gets
  // it, so the keyboard never rests where no ring can be seen.
  virtual bool hasRowForFocus() const { return model() && model()->rowCount(rootIndex()) > 0; }

 protected:
  // Whether the row may be dragged, and a drop may land right below it.
  virtual bool rowMoves(const QModelIndex& index) const { return index.isValid(); }
  // Whether a press that moves far enough starts a drag now.
  virtual bool reorderAllowed() const { return true; }
  // Each move of a drag, before the drop row follows the pointer.
  virtual void dragMoved(const QPoint& /*point*/) {}
  // A dragged row let go before the row `before`.
  virtual void dropped(int row, int before) = 0;
  // A left click on a row, pressed and released on it without a drag.
  virtual void rowClicked(const QModelIndex& index, const QPoint& point) = 0;

  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  RowDrag m_drag;
};

}  // namespace qm::pages
