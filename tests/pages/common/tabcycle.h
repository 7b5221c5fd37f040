#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QRect>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace qm::test {

// One lap of the Tab key round a window, from a start control and back, as a keyboard user
// takes it: the object names of the controls that got the focus, in order, and the stops a user
// could not see (hidden, disabled, covered, out of the window, or without a focus ring).
// Where a stop stands: in its window as shown when it had the focus, and in the content of the
// scroll area around it (none outside any) as laid out there.
struct StopPlace {
  QRect inWindow;
  const QObject* area = nullptr;
  QRect inArea;
};

struct TabCycle {
  // From the start (first) to the last stop before the start comes again.
  std::vector<std::string> forward;
  // The same walk with Shift+Tab, reversed: equal to forward when both ways agree.
  std::vector<std::string> backward;
  // Where each stop of forward stood when it had the focus.
  std::vector<StopPlace> places;
  // "name: why" for every stop that fails a user.
  std::vector<std::string> faults;
  // Whether each way came back to the start within the walk's limit.
  bool forwardCloses = false;
  bool backwardCloses = false;
};

namespace tabcycle_detail {

// How far outside a control its ring may be drawn (a row's card, a chip's pill).
inline constexpr int kRingRoom = 4;
// A pixel belongs to the ring when one channel moves at least this much with the focus: a
// hover-sized tint does not count.
inline constexpr int kChannelStep = 40;
// A ring is at least this wide and high, and covers this share of the middle of each side of
// the box it draws.
inline constexpr int kMinRingSide = 8;
inline constexpr int kSideCoverPercent = 50;

inline std::string nameOf(const QWidget* widget) {
  if (!widget) {
    return "(none)";
  }
  const QString name = widget->objectName();
  return name.isEmpty() ? std::string("(unnamed ") + widget->metaObject()->className() + ")"
                        : name.toStdString();
}

// The name with those of the named widgets around it, for a fault among controls of one name.
inline std::string pathOf(const QWidget* widget) {
  std::string path = nameOf(widget);
  int named = 0;
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w && named < 2;
       w = w->parentWidget()) {
    if (!w->objectName().isEmpty()) {
      path = w->objectName().toStdString() + "/" + path;
      ++named;
    }
  }
  return path;
}

// The part of the window a control takes, with room for a ring around it.
inline QRect areaOf(const QWidget* widget) {
  const QWidget* top = widget->window();
  const QRect own(widget->mapTo(top, QPoint(0, 0)), widget->size());
  return own.adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom).intersected(top->rect());
}

inline QImage look(const QWidget* widget, const QRect& area) {
  return const_cast<QWidget*>(widget->window())
      ->grab(area)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// True when what changed between the two pictures outlines a box: the ring (or a fill, which is
// as plain) rather than a text cursor or a few pixels of a tint.
inline bool outlinesABox(const QImage& focused, const QImage& unfocused) {
  if (focused.size() != unfocused.size() || focused.isNull()) {
    return false;
  }
  const auto differs = [&](int x, int y) {
    const QRgb a = focused.pixel(x, y);
    const QRgb b = unfocused.pixel(x, y);
    return std::abs(qRed(a) - qRed(b)) >= kChannelStep ||
           std::abs(qGreen(a) - qGreen(b)) >= kChannelStep ||
           std::abs(qBlue(a) - qBlue(b)) >= kChannelStep;
  };
  int left = focused.width();
  int top = focused.height();
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < focused.height(); ++y) {
    for (int x = 0; x < focused.width(); ++x) {
      if (differs(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right - left + 1 < kMinRingSide || bottom - top + 1 < kMinRingSide) {
    return false;
  }
  // Each side of the box, in its middle half (corners are rounded), within a band as wide as a
  // ring and its smoothing.
  const int band = 3;
  const auto sideCovered = [&](bool horizontal, int fixedFrom, int fixedTo) {
    const int from = horizontal ? left : top;
    const int to = horizontal ? right : bottom;
    const int quarter = (to - from) / 4;
    int covered = 0;
    int total = 0;
    for (int along = from + quarter; along <= to - quarter; ++along) {
      ++total;
      for (int across = fixedFrom; across <= fixedTo; ++across) {
        if (horizontal ? differs(along, across) : differs(across, along)) {
          ++covered;
          break;
        }
      }
    }
    return total > 0 && covered * 100 >= total * kSideCoverPercent;
  };
  return sideCovered(true, top, top + band) && sideCovered(true, bottom - band, bottom) &&
         sideCovered(false, left, left + band) && sideCovered(false, right - band, right);
}

// Why a focused control fails a user who looks for the focus; empty when it does not.
inline std::string faultOf(QWidget* widget, const QWidget* window) {
  if (!widget) {
    return "nothing has the focus";
  }
  if (widget->window() != window) {
    return "the focus left the window";
  }
  if (!widget->isVisible() || widget->visibleRegion().isEmpty()) {
    return "hidden";
  }
  if (!widget->isEnabled()) {
    return "disabled";
  }
  const QRect area = areaOf(widget);
  const QPoint middle = widget->mapTo(window, widget->rect().center());
  if (!window->rect().contains(middle)) {
    return "outside the window";
  }
  // A control under another one (a floating button over a row) cannot be seen.
  const QWidget* shown = window->childAt(middle);
  if (shown && shown != widget && !widget->isAncestorOf(shown) && !shown->isAncestorOf(widget)) {
    return "covered by " + nameOf(shown);
  }
  const QImage focused = look(widget, area);
  // The same moment without the focus: nothing else moves, so what changes is the ring.
  widget->clearFocus();
  const QImage unfocused = look(widget, area);
  widget->setFocus(Qt::TabFocusReason);
  if (!outlinesABox(focused, unfocused)) {
    // TABCYCLE_PICTURES=<folder> keeps the two pictures of each stop without a ring.
    if (const char* folder = std::getenv("TABCYCLE_PICTURES")) {
      const QString stem =
          QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromStdString(nameOf(widget));
      focused.save(stem + QStringLiteral("-focused.png"));
      unfocused.save(stem + QStringLiteral("-unfocused.png"));
    }
    return "no focus ring";
  }
  return {};
}

// Where the keyboard shows a stop: the control's box, or for a list the row that has the ring.
inline QRect ringBox(const QWidget* widget) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
    if (const QModelIndex current = view->currentIndex(); current.isValid()) {
      return view->visualRect(current).translated(view->viewport()->pos());
    }
  }
  return widget->rect();
}

inline StopPlace placeOf(const QWidget* widget) {
  StopPlace place;
  const QRect box = ringBox(widget);
  place.inWindow = QRect(widget->mapTo(widget->window(), box.topLeft()), box.size());
  // The outermost scroll area whose content holds the control.
  for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    if (const auto* scroll = qobject_cast<const QScrollArea*>(w);
        scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
      place.area = scroll;
      place.inArea = QRect(widget->mapTo(scroll->widget(), box.topLeft()), box.size());
    }
  }
  return place;
}

// Whether two boxes stand in one row: they share at least half the height of the lower one, so
// that a field and a shorter button beside it, or a title block's second line and the header's
// buttons, are one row.
inline bool inOneRow(const QRect& a, const QRect& b) {
  const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  return shared > 0 && shared * 2 >= std::min(a.height(), b.height());
}

// Whether `later` may come after `earlier` in screen order: top to bottom, left to right within
// a row. Two stops in one scroll area compare as laid out in it, whatever its scroll when each
// had the focus; others as the window showed them then.
inline bool comesInScreenOrder(const StopPlace& earlier, const StopPlace& later) {
  const bool oneArea = earlier.area && earlier.area == later.area;
  const QRect& a = oneArea ? earlier.inArea : earlier.inWindow;
  const QRect& b = oneArea ? later.inArea : later.inWindow;
  if (inOneRow(a, b)) {
    return a.left() <= b.left();
  }
  return a.top() <= b.top();
}

inline std::string boxText(const QRect& box) {
  return "(" + std::to_string(box.x()) + "," + std::to_string(box.y()) + " " +
         std::to_string(box.width()) + "x" + std::to_string(box.height()) + ")";
}

inline void press(bool forward) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
  QApplication::processEvents();
}

}  // namespace tabcycle_detail

// Walks Tab from the start until the start has the focus again (at most `limit` presses), then
// Shift+Tab the same way back, checking every stop on the way. The start gets the focus first.
inline TabCycle walkTabCycle(QWidget* start, int limit = 60) {
  using namespace tabcycle_detail;
  TabCycle cycle;
  if (!start) {
    cycle.faults.push_back("no start control");
    return cycle;
  }
  const QWidget* window = start->window();
  const auto walk = [&](bool forward, std::vector<std::string>& names, bool& closes) {
    start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < limit; ++i) {
      QWidget* focused = QApplication::focusWidget();
      if (i > 0 && focused == start) {
        closes = true;
        return;
      }
      names.push_back(nameOf(focused));
      if (forward) {
        cycle.places.push_back(focused ? placeOf(focused) : StopPlace{});
      }
      if (std::string why = faultOf(focused, window); !why.empty()) {
        const std::string fault = pathOf(focused) + ": " + why;
        if (std::find(cycle.faults.begin(), cycle.faults.end(), fault) == cycle.faults.end()) {
          cycle.faults.push_back(fault);
        }
      }
      if (!focused || focused->window() != window) {
        return;
      }
      press(forward);
    }
  };
  walk(true, cycle.forward, cycle.forwardCloses);
  walk(false, cycle.backward, cycle.backwardCloses);
  // Backwards the start comes first and the rest in reverse.
  if (!cycle.backward.empty()) {
    std::reverse(cycle.backward.begin() + 1, cycle.backward.end());
  }
  return cycle;
}

// The steps of the forward walk that go against screen order, "from -> to" each: empty when Tab
// reads the window as the eye does.
inline std::vector<std::string> screenOrderFaults(const TabCycle& cycle) {
  using namespace tabcycle_detail;
  std::vector<std::string> faults;
  for (std::size_t i = 1; i < cycle.places.size() && i < cycle.forward.size(); ++i) {
    const StopPlace& from = cycle.places[i - 1];
    const StopPlace& to = cycle.places[i];
    if (!comesInScreenOrder(from, to)) {
      faults.push_back(cycle.forward[i - 1] + " " + boxText(from.inWindow) + " -> " +
                       cycle.forward[i] + " " + boxText(to.inWindow));
    }
  }
  return faults;
}

}  // namespace qm::test
