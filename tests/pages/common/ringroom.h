#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QModelIndex>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <ostream>

#include "pages/common/colorscheme.h"
#include "pages/common/uimetrics.h"

namespace qm::test {

// How much room a row's focus ring keeps from the edges of its list's viewport, read from the
// window's pixels: for each side the pixels between the edge and the ring, -1 when that side of
// the ring is not in view. `outside` is the colour just above the ring, what its top edge is seen
// against.
struct RingRoom {
  int top = -1;
  int bottom = -1;
  int left = -1;
  int right = -1;
  pages::Argb outside = 0;
};

inline std::ostream& operator<<(std::ostream& out, const RingRoom& room) {
  return out << "room top " << room.top << ", bottom " << room.bottom << ", left " << room.left
             << ", right " << room.right;
}

// Whether the ring is in view on every side with at least `least` pixels between it and the edge.
inline ::testing::AssertionResult hasRoomOnEverySide(const RingRoom& room, int least) {
  if (room.top >= least && room.bottom >= least && room.left >= least && room.right >= least) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << room << ", less than " << least << " somewhere";
}

// From the row's middle outward, so that what other rows show is never taken for the ring: up and
// down along its middle column, then left and right along a line just below the ring's rounded
// top corners (above a leading toggle, which may have the ring's colour).
inline RingRoom ringRoom(QAbstractItemView& view, const QModelIndex& index, pages::Argb ring) {
  QWidget* viewport = view.viewport();
  QWidget* window = viewport->window();
  const QImage image =
      window->grab(QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size())).toImage();
  const auto at = [&](int x, int y) { return image.pixel(x, y) | 0xFF000000U; };
  const QRect row = view.visualRect(index).intersected(image.rect());
  RingRoom room;
  if (row.isEmpty()) {
    return room;
  }
  const QPoint middle = row.center();
  // The ring's outer edge on the way from `from` in the step's direction; -1 when none.
  const auto edge = [&](QPoint from, QPoint step) {
    QPoint p = from;
    while (image.rect().contains(p) && at(p.x(), p.y()) != ring) {
      p += step;
    }
    if (!image.rect().contains(p)) {
      return QPoint(-1, -1);
    }
    while (image.rect().contains(p + step) && at(p.x() + step.x(), p.y() + step.y()) == ring) {
      p += step;
    }
    return p;
  };
  const QPoint top = edge(middle, QPoint(0, -1));
  const QPoint bottom = edge(middle, QPoint(0, 1));
  if (top.y() < 0) {
    return room;
  }
  room.top = top.y();
  room.outside = top.y() > 0 ? at(top.x(), top.y() - 1) : 0;
  if (bottom.y() >= 0) {
    room.bottom = image.height() - 1 - bottom.y();
  }
  const QPoint across(middle.x(), std::min(top.y() + pages::ui::kRadiusLarge + pages::ui::kGap4,
                                           image.height() - 1));
  const QPoint left = edge(across, QPoint(-1, 0));
  const QPoint right = edge(across, QPoint(1, 0));
  if (left.x() >= 0) {
    room.left = left.x();
  }
  if (right.x() >= 0) {
    room.right = image.width() - 1 - right.x();
  }
  return room;
}

}  // namespace qm::test
