#include "pages/common/focusorder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWidget>
#include <vector>

#include "pages/common/firstfield.h"
#include "pages/common/reorderlistview.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

bool isTabStop(const QWidget* widget) {
  // A widget that hands its focus on is no stop itself; its proxy is found among its children.
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// The Tab stops inside a widget in the order it shows them, up to (without) the widget `until`:
// those its layouts place in the layouts' order, then those placed by hand in the order they
// were made.
class StopCollector {
 public:
  explicit StopCollector(const QWidget* until = nullptr) : m_until(until) {}

  void contents(const QWidget* widget) {
    if (const QLayout* layout = widget->layout()) {
      this->layout(layout);
    }
    for (QObject* object : widget->children()) {
      if (m_reached) {
        return;
      }
      auto* child = qobject_cast<QWidget*>(object);
      if (child && !child->isWindow() && !m_seen.contains(child)) {
        this->widget(child);
      }
    }
  }

  const std::vector<QWidget*>& stops() const { return m_stops; }
  bool reached() const { return m_reached; }

 private:
  void layout(const QLayout* layout) {
    for (int i = 0; i < layout->count() && !m_reached; ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (QWidget* widget = item->widget()) {
        this->widget(widget);
      } else if (const QLayout* inner = item->layout()) {
        this->layout(inner);
      }
    }
  }

  void widget(QWidget* widget) {
    if (m_reached) {
      return;
    }
    m_seen.insert(widget);
    if (widget == m_until) {
      m_reached = true;
      return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (isTabStop(widget) && !view) {
      m_stops.push_back(widget);
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
      // What a scroll area shows is its widget; the rest are its own parts.
      if (scroll->widget()) {
        this->widget(scroll->widget());
      }
      return;
    }
    if (view) {
      // A list shows its row widgets in the order of the rows, whenever each was made, and
      // itself where its first row of its own stands (a banner above the rows comes first).
      bool placed = !isTabStop(view);
      if (const QAbstractItemModel* model = view->model()) {
        for (int row = 0; row < model->rowCount(view->rootIndex()) && !m_reached; ++row) {
          QWidget* shown = view->indexWidget(model->index(row, 0, view->rootIndex()));
          if (shown) {
            this->widget(shown);
          } else if (!placed) {
            m_stops.push_back(view);
            placed = true;
          }
        }
      }
      if (!placed && !m_reached) {
        m_stops.push_back(view);
      }
      return;
    }
    contents(widget);
  }

  const QWidget* m_until;
  std::vector<QWidget*> m_stops;
  QSet<const QWidget*> m_seen;
  bool m_reached = false;
};

// Where root's stops go: after the last Tab stop that its ancestors show before root, or, when
// none is, at the window's start (the window itself); null if root is not found there.
QWidget* anchorOf(QWidget* root) {
  // The walk ends at root's window: a dialog's chain is its own, whatever its parent.
  for (const QWidget* child = root; !child->isWindow(); child = child->parentWidget()) {
    QWidget* parent = child->parentWidget();
    if (!parent) {
      break;
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent);
        area && area->viewport() == child) {
      // The viewport's place is the scroll area's: a list's row widgets come after the list.
      if (isTabStop(area) && qobject_cast<QAbstractItemView*>(area)) {
        return area;
      }
      continue;
    }
    StopCollector before(child);
    before.contents(parent);
    if (!before.reached()) {
      return nullptr;
    }
    if (!before.stops().empty()) {
      return before.stops().back();
    }
    if (isTabStop(parent)) {
      return parent;
    }
  }
  return root->window();
}

// A named start may be a frame that hands its focus on by itself (the editor frame): it need
// not be a stop, but a list among them needs a row.
bool canStartOn(const QWidget* widget) {
  if (!widget || !widget->isEnabled() || !widget->isVisibleTo(widget->window())) {
    return false;
  }
  if (qobject_cast<const QAbstractItemView*>(widget)) {
    return canShowFocus(widget);
  }
  return true;
}

// The scroll that brings [from, to) into [0, room) with a margin, from the value now.
int scrolledTo(int value, int from, int to, int room) {
  if (from < 0) {
    return value + from - ui::kGap16;
  }
  if (to > room) {
    return value + to - room + ui::kGap16;
  }
  return value;
}

// Scrolls the areas around a control that got the focus until all of it shows, when it fits.
// The area's own ensureWidgetVisible shows a field's text cursor only, not the field's ring.
void reveal(QWidget* focused) {
  for (QWidget* w = focused->parentWidget(); w; w = w->parentWidget()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(w);
        view && view->model() && view->viewport()->isAncestorOf(focused)) {
      // A control on a row (the list's footer) is in view with its row.
      for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        QWidget* shown = view->indexWidget(index);
        if (shown && (shown == focused || shown->isAncestorOf(focused))) {
          view->scrollTo(index);
          break;
        }
      }
      continue;
    }
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(focused)) {
      continue;
    }
    const QRect shown(focused->mapTo(area->viewport(), QPoint(0, 0)), focused->size());
    const QRect room = area->viewport()->rect();
    // A control higher or wider than the area scrolls its own inside (a list reveals its row).
    if (room.contains(shown) || shown.height() > room.height() || shown.width() > room.width()) {
      continue;
    }
    QScrollBar* down = area->verticalScrollBar();
    down->setValue(scrolledTo(down->value(), shown.top(), shown.bottom() + 1, room.height()));
    QScrollBar* across = area->horizontalScrollBar();
    across->setValue(scrolledTo(across->value(), shown.left(), shown.right() + 1, room.width()));
  }
}

// Hands the focus a page gets on to the page's start.
class StartForwarder final : public QObject {
 public:
  explicit StartForwarder(QWidget* page) : QObject(page), m_page(page) {
    page->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_page && event->type() == QEvent::FocusIn && m_page->hasFocus()) {
      if (QWidget* start = startControlOf(m_page); start && start != m_page) {
        start->setFocus(static_cast<QFocusEvent*>(event)->reason());
      }
    }
    return false;
  }

 private:
  QWidget* m_page;
};

}  // namespace

QWidget* proxied(QWidget* widget) {
  while (widget && widget->focusProxy()) {
    widget = widget->focusProxy();
  }
  return widget;
}

void startFocusOn(QWidget* page, QWidget* control) {
  if (!page) {
    return;
  }
  nameFirstField(page, control);
  static constexpr const char* kForwarded = "quillmorStartForwarded";
  if (!page->property(kForwarded).toBool()) {
    page->setProperty(kForwarded, true);
    new StartForwarder(page);
  }
}

bool canShowFocus(const QWidget* widget) {
  if (!widget || !widget->isEnabled() || !widget->isVisibleTo(widget->window()) ||
      (widget->focusPolicy() & Qt::TabFocus) == 0 || widget->focusProxy()) {
    return false;
  }
  if (const auto* list = qobject_cast<const ReorderListView*>(widget)) {
    return list->hasRowForFocus();
  }
  if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
    return view->model() && view->model()->rowCount(view->rootIndex()) > 0;
  }
  return true;
}

QWidget* startControlOf(QWidget* page) {
  if (!page) {
    return nullptr;
  }
  QWidget* named = namedFirstField(page);
  if (!named) {
    named = page->focusProxy();
  }
  if (named && canStartOn(proxied(named))) {
    return named;
  }
  // The chain starts at the window: stops ordered as laid out may stand before the page itself.
  QWidget* window = page->window();
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (page->isAncestorOf(w) && canShowFocus(w)) {
      return w;
    }
  }
  return nullptr;
}

bool focusNextStop(QWidget* window, bool next) {
  if (!window) {
    return false;
  }
  QWidget* from = QApplication::focusWidget();
  if (!from || from->window() != window) {
    from = window;
  }
  // One lap of the chain at most; the chain is a ring.
  for (QWidget* w = from;;) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) {
      return false;
    }
    if (w->window() == window && canShowFocus(w)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
}

void scrollFocusIntoView() {
  static bool following = false;
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (following || !application) {
    return;
  }
  following = true;
  QObject::connect(application, &QApplication::focusChanged, application,
                   [](QWidget*, QWidget* now) {
                     if (now) {
                       reveal(now);
                     }
                   });
}

void orderTabsAsLaidOut(QWidget* root) {
  if (!root) {
    return;
  }
  StopCollector inside;
  inside.contents(root);
  if (inside.stops().empty()) {
    return;
  }
  QWidget* previous = anchorOf(root);
  if (!previous) {
    return;
  }
  // setTabOrder moves only widgets that take the focus: an anchor that does not (the window)
  // takes it for a moment.
  const Qt::FocusPolicy anchorPolicy = previous->focusPolicy();
  const bool borrowed = (anchorPolicy & Qt::TabFocus) == 0;
  QWidget* anchor = previous;
  if (borrowed) {
    anchor->setFocusPolicy(Qt::TabFocus);
  }
  for (QWidget* stop : inside.stops()) {
    QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
  if (borrowed) {
    anchor->setFocusPolicy(anchorPolicy);
  }
}

}  // namespace qm::pages
