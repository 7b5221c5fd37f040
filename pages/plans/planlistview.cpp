/*
 * Shows a plan list at its full height and turns clicks and keys into the callbacks of Actions; it
 * changes no plan itself. Heights and hits come from the static functions of PlanRowDelegate, so
 * they match the drawing only while that delegate paints the rows. Callbacks get row numbers of
 * the current model, and one that is not set is skipped. currentChanged records the last valid
 * row, ensureCurrentRow goes back to it after the rows were replaced, and showCurrentRow scrolls
 * the page around the view.
 */
#include "pages/plans/planlistview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "pages/common/uimetrics.h"
#include "pages/plans/planlistmodel.h"
#include "pages/plans/planrowdelegate.h"

namespace qm::pages {

PlanListView::PlanListView(Actions actions, QWidget* parent)
    : ReorderListView(parent), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("planListView"));
  // A scroll bar would take width from the rows and so change how their text wraps.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Narrower rows wrap onto more lines, so the height a layout gives has to follow from the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

PlanListModel* PlanListView::planModel() const {
  return qobject_cast<PlanListModel*>(model());
}

void PlanListView::setReorderable(bool reorderable) {
  m_reorderable = reorderable;
}

int PlanListView::heightForWidth(int width) const {
  const PlanListModel* plans = planModel();
  if (!plans) {
    return 0;
  }
  // With a frame of 1 and a width of 400 the rows get 398, and the frame's 2 count again in the
  // height.
  const int inner = width - 2 * frameWidth();
  int height = 2 * frameWidth();
  for (int row = 0; row < plans->rowCount(); ++row) {
    height += PlanRowDelegate::rowHeight(plans->rowAt(row), inner);
  }
  return height;
}

QSize PlanListView::sizeHint() const {
  // Before the first layout the viewport can be very narrow; the lower bound keeps the texts from
  // wrapping, and the hint from growing, more than they will in use.
  const int width = std::max(viewport()->width(), ui::kDialogMinWidth);
  return {width, heightForWidth(width)};
}

bool PlanListView::showsActions(const QModelIndex& index) const {
  // Reads the cursor's position at the time of the call. That position alone could match a row
  // while another widget lies over the list, hence the underMouse test.
  return index.isValid() && index == indexAt(viewport()->mapFromGlobal(QCursor::pos())) &&
         viewport()->underMouse();
}

bool PlanListView::reorderAllowed() const {
  // keyPressEvent tests the same conditions for Ctrl+Up and Ctrl+Down without calling this, so a
  // new condition belongs in both places.
  return m_reorderable && planModel() && !planModel()->selectionMode();
}

void PlanListView::dropped(int row, int before) {
  if (m_actions.reorder) {
    m_actions.reorder(row, before);
  }
}

void PlanListView::rowClicked(const QModelIndex& index, const QPoint& point) {
  const PlanListModel* plans = planModel();
  if (!plans) {
    return;
  }
  const int pressed = index.row();
  // A reference into the model's rows, which setPlans and setChosen replace. Each branch below
  // calls its callback last and passes values, so a callback may change the model.
  const PlanListModel::Row& row = plans->rowAt(pressed);
  const PlanRowHit hit =
      PlanRowDelegate::hitTest(visualRect(index), row, showsActions(index), point);
  switch (hit.kind) {
    case PlanRowHit::Kind::none:
      break;
    case PlanRowHit::Kind::toggle:
      if (m_actions.toggle) {
        m_actions.toggle(pressed);
      }
      break;
    case PlanRowHit::Kind::action:
      if (m_actions.run && hit.action < row.state.actions.size()) {
        m_actions.run(pressed, row.state.actions[hit.action].action);
      }
      break;
    case PlanRowHit::Kind::card:
      if (m_actions.open) {
        m_actions.open(pressed);
      }
      break;
  }
}

void PlanListView::keyPressEvent(QKeyEvent* event) {
  const PlanListModel* plans = planModel();
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  // Keys of the number pad carry KeypadModifier, which would make the comparisons below fail.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (row < 0 || !plans) {
    QListView::keyPressEvent(event);
    return;
  }
  const auto take = [event](const std::function<void()>& action) {
    event->accept();
    action();
  };
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m_actions.open) {
        take([&] { m_actions.open(row); });
        return;
      }
      break;
    case Qt::Key_Space:
      if (modifiers == Qt::NoModifier && plans->selectionMode() && m_actions.toggle) {
        take([&] { m_actions.toggle(row); });
        return;
      }
      break;
    case Qt::Key_Delete:
      if (modifiers == Qt::NoModifier && m_actions.run &&
          !plans->rowAt(row).state.actions.empty()) {
        const engine::RowAction first = plans->rowAt(row).state.actions.front().action;
        take([&] { m_actions.run(row, first); });
        return;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (modifiers == Qt::ControlModifier) {
        // Accepted even when no move is possible: Ctrl+Up on the first row must not reach the base
        // view, which would treat it as navigation.
        event->accept();
        const bool up = event->key() == Qt::Key_Up;
        if (!m_reorderable || plans->selectionMode() || (up && row == 0) ||
            (!up && row + 1 >= plans->rowCount()) || !m_actions.reorder) {
          return;
        }
        // The target counts in the list before the move. In a list of five, row 2 moves up to 1,
        // and down to 4: before the old row 4 is just after row 3.
        m_actions.reorder(row, up ? row - 1 : row + 2);
        return;
      }
      break;
    case Qt::Key_Menu:
      if (m_actions.contextMenu && !plans->rowAt(row).state.actions.empty()) {
        take([&] {
          m_actions.contextMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        });
        return;
      }
      break;
    case Qt::Key_F10:
      if (modifiers == Qt::ShiftModifier && m_actions.contextMenu &&
          !plans->rowAt(row).state.actions.empty()) {
        take([&] {
          m_actions.contextMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        });
        return;
      }
      break;
    default:
      break;
  }
  QListView::keyPressEvent(event);
  showCurrentRow();
}

void PlanListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // showCurrentRow does nothing without a current row, so one is made first. A mouse press skips
  // the scrolling, which would pull the row from under the pointer.
  ensureCurrentRow();
  if (event->reason() != Qt::MouseFocusReason) {
    showCurrentRow();
  }
}

void PlanListView::ensureCurrentRow() {
  // Rows made anew lose the current row, and without one Enter and the arrows do nothing.
  if (!currentIndex().isValid() && model() && model()->rowCount() > 0) {
    // With m_lastRow 7 and five rows left, min(7, 4) picks the last row.
    const int row = m_lastRow >= 0 ? std::min(m_lastRow, model()->rowCount() - 1) : 0;
    setCurrentIndex(model()->index(row, 0));
  }
}

void PlanListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  // An invalid index leaves m_lastRow alone, since it is needed just when the current row was
  // lost.
  if (current.isValid()) {
    m_lastRow = current.row();
  }
}

void PlanListView::showCurrentRow() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    return;
  }
  // Takes the nearest scroll area whose content holds this view. The ancestor test is a
  // precondition of mapTo, which maps only to a parent of the viewport.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) {
      continue;
    }
    const QRect row = visualRect(current);
    const QPoint top = viewport()->mapTo(area->widget(), row.topLeft());
    const QPoint bottom =
        viewport()->mapTo(area->widget(), QPoint(row.left(), row.top() + row.height()));
    // Clear of the page's floating add button below, and the row's top wins in a short view.
    area->ensureVisible(bottom.x(), bottom.y(), 0, ui::kListRowHeight + ui::kGap16);
    area->ensureVisible(top.x(), top.y(), 0, ui::kGap8);
    return;
  }
}

void PlanListView::wheelEvent(QWheelEvent* event) {
  // As high as its rows: the page around it scrolls.
  event->ignore();
}

void PlanListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  const PlanListModel* plans = planModel();
  if (index.isValid() && plans && !plans->rowAt(index.row()).state.actions.empty() &&
      m_actions.contextMenu) {
    // Makes the clicked row current first, so that the keyboard goes on from the row the menu
    // belongs to.
    setCurrentIndex(index);
    m_actions.contextMenu(index.row(), event->globalPos());
    event->accept();
    return;
  }
  QListView::contextMenuEvent(event);
}

void PlanListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  // After the base class, so the line lies over the rows.
  paintDropLine(*this, dropRow());
}

void PlanListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The rows wrap anew at another width, and the list takes their new height.
  updateGeometry();
}

}  // namespace qm::pages
