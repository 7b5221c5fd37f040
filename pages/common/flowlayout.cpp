/*
 * Places items in rows from left to right, starting a new row when the next item would pass the
 * right edge. Measuring and placing share one pass, place(), so the height reported for a width
 * matches the rows later set for it. The layout owns its items in insertion order and deletes
 * those left at its end.
 */
#include "pages/common/flowlayout.h"

#include <QWidget>
#include <algorithm>

namespace qm::pages {

FlowLayout::FlowLayout(QWidget* parent, int gap) : QLayout(parent), m_gap(gap) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  // takeAt gives null once the list is empty, which ends the loop.
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void FlowLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

int FlowLayout::count() const {
  return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
  return {};
}

bool FlowLayout::hasHeightForWidth() const {
  return true;
}

int FlowLayout::heightForWidth(int width) const {
  return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items) {
    size = size.expandedTo(item->minimumSize());
  }
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything; the height for the real width comes from heightForWidth.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : m_items) {
    width += item->sizeHint().width() + (width > 0 ? m_gap : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return QSize(width, height).expandedTo(minimumSize());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : m_items) {
    // A hidden widget takes neither room nor gap; asking relative to the parent lets rows be
    // measured before the window shows.
    if (item->widget() && !item->widget()->isVisibleTo(parentWidget())) {
      continue;
    }
    const QSize hint = item->sizeHint();
    const int width = std::min(hint.width(), area.width());
    // QRect's right() is the last column inside, hence the + 1: in a width of 100 with gap 8, two
    // items of 46 end at exactly 100 and share a row.
    if (x > area.x() && x + width > area.right() + 1) {
      x = area.x();
      y += rowHeight + m_gap;
      rowHeight = 0;
    }
    if (apply) {
      item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
    }
    x += width + m_gap;
    rowHeight = std::max(rowHeight, hint.height());
  }
  // Subtracting rect.y() turns the position into a height that already includes the top margin.
  return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace qm::pages
