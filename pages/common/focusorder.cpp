#include "pages/common/focusorder.h"

#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QWidget>
#include <vector>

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
    if (isTabStop(widget)) {
      m_stops.push_back(widget);
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
      // What a scroll area shows is its widget; the rest are its own parts.
      if (scroll->widget()) {
        this->widget(scroll->widget());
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
      // The viewport's place is the scroll area's.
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

}  // namespace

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
