#include "pages/common/focusorder.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace qm::pages {
namespace {

bool isTabStop(const QWidget* widget) {
  // A widget that hands its focus on is no stop itself; its proxy is found among its children.
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// The Tab stops of a layout in the order it shows them, up to (without) the widget `until`.
class StopCollector {
 public:
  explicit StopCollector(const QWidget* until = nullptr) : m_until(until) {}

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
    if (widget == m_until) {
      m_reached = true;
      return;
    }
    if (isTabStop(widget)) {
      m_stops.push_back(widget);
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(widget); scroll && scroll->widget()) {
      this->widget(scroll->widget());
    } else if (widget->layout()) {
      layout(widget->layout());
    }
  }

  const std::vector<QWidget*>& stops() const { return m_stops; }
  bool reached() const { return m_reached; }

 private:
  const QWidget* m_until;
  std::vector<QWidget*> m_stops;
  bool m_reached = false;
};

// Where root's stops go: after the last Tab stop that the layouts of its ancestors show before
// root, or, when none is, at the window's start (the window itself). Null while root is not laid
// out yet: then the order it is made in is the order it is shown in.
QWidget* anchorOf(QWidget* root) {
  // The walk ends at root's window: a dialog's chain is its own, whatever its parent.
  for (const QWidget* child = root; !child->isWindow(); child = child->parentWidget()) {
    QWidget* parent = child->parentWidget();
    if (!parent) {
      break;
    }
    if (!parent->layout()) {
      // A scroll area's viewport or a widget placed by hand: its place is its parent's.
      continue;
    }
    StopCollector before(child);
    before.layout(parent->layout());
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
  if (!root || !root->layout()) {
    return;
  }
  StopCollector inside;
  inside.layout(root->layout());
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
