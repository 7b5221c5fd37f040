#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <cstddef>
#include <vector>

#include "pages/common/rowactionbutton.h"
#include "pages/tasks/daylistmodel.h"

namespace qm::pages {

// Where the parts of a task row lie within the row's rectangle.
struct TaskRowGeometry {
  // The card: 80 high, the gap of 8 below it, indented one step for a sub-item.
  QRect card;
  // The done or selection toggle; empty when the row has none.
  QRect toggle;
  // The buttons of the row's actions at its end (shown while the row is hovered or current).
  std::vector<QRect> actions;
  QRect title;
  QRect subtitle;
};

// What a point of a task row lies on.
using TaskRowHit = CardRowHit;

// Draws the rows of a day task list: task rows as cards (content on the first line, the duration
// and start on the second, the check at the start, the actions at the end while hovered or
// current), banner rows as tinted lines, and room for the widgets of the filter banner and footer
// rows. The same geometry answers what a click hits.
class TaskRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static TaskRowGeometry geometry(const QRect& rect, const DayListModel::Row& row,
                                  bool showActions);
  static TaskRowHit hitTest(const QRect& rect, const DayListModel::Row& row, bool showActions,
                            const QPoint& point);

 private:
  void paintTask(QPainter* painter, const QStyleOptionViewItem& option,
                 const DayListModel::Row& row) const;
  void paintBanner(QPainter* painter, const QStyleOptionViewItem& option,
                   const DayListModel::Row& row) const;
};

}  // namespace qm::pages
