#pragma once

#include <QListView>
#include <functional>

#include "engine/planlistitems.h"
#include "pages/common/reorderlistview.h"

namespace qm::pages {

class PlanListModel;

// The view of one plan list, as high as its rows (the page around it scrolls). A click on a
// row's check box or action runs it, a click elsewhere on the card opens the plan; pressing a
// card and moving it drags it while the list may be reordered, with a line where it will land.
// Keyboard: Enter opens, Space ticks the check box in selection mode, Delete runs the row's
// first action (Delete, or Del Forever in the trash), Ctrl+Up and Ctrl+Down move the plan, the
// menu key (or Shift+F10) opens the row's actions. The list that receives the focus has a
// current row, and the page around it scrolls that row into view.
class PlanListView final : public ReorderListView {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(int row)> open;
    std::function<void(int row)> toggle;
    // A row's action, from a click on its button or the Delete key (the first action).
    std::function<void(int row, engine::RowAction action)> run;
    // The toolkit's convention: newIndex counts in the list as it was before the move.
    std::function<void(int oldIndex, int newIndex)> reorder;
    std::function<void(int row, const QPoint& globalPosition)> contextMenu;
  };

  PlanListView(Actions actions, QWidget* parent = nullptr);

  PlanListModel* planModel() const;
  void setReorderable(bool reorderable);
  bool isReorderable() const { return m_reorderable; }
  // Gives the list a current row when it has rows but none is current: the row the keyboard was
  // last on, else the first.
  void ensureCurrentRow();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool reorderAllowed() const override;
  void dropped(int row, int before) override;
  void rowClicked(const QModelIndex& index, const QPoint& point) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool showsActions(const QModelIndex& index) const;
  // The view is as high as its rows, so the scroll area around it brings the current row in.
  void showCurrentRow();

  Actions m_actions;
  bool m_reorderable = false;
  // The row the keyboard was last on, for when the focus comes back after the rows were made anew.
  int m_lastRow = -1;
};

}  // namespace qm::pages
