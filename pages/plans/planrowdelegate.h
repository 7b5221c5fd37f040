#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <cstddef>
#include <vector>

#include "pages/common/rowactionbutton.h"
#include "pages/plans/planlistmodel.h"

namespace qm::pages {

// Where the parts of a plan row lie within the row's rectangle.
struct PlanRowGeometry {
  // The card, with the gap of 8 below it.
  QRect card;
  // The check box of selection mode; empty otherwise.
  QRect check;
  // The buttons of the row's actions at its end (shown while the row is hovered).
  std::vector<QRect> actions;
  QRect title;
  QRect subtitle;
};

// What a point of a plan row lies on; its toggle is the check box of selection mode.
using PlanRowHit = CardRowHit;

// Draws the rows of a plan list as cards: the plan's text on up to two lines (struck through in
// the trash), then the time taken, the status and the tags on up to two more; on the plan's own
// colour with black or white text, everything at half strength while the plan is off; the check
// box at the start in selection mode, the actions at the end while hovered. The same geometry
// answers what a click hits.
class PlanRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The row's height for the width the list gives it.
  static int rowHeight(const PlanListModel::Row& row, int width);
  static PlanRowGeometry geometry(const QRect& rect, const PlanListModel::Row& row,
                                  bool showActions);
  static PlanRowHit hitTest(const QRect& rect, const PlanListModel::Row& row, bool showActions,
                            const QPoint& point);
};

}  // namespace qm::pages
