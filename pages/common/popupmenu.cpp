#include "pages/common/popupmenu.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "pages/common/widgets.h"

namespace qm::pages {

void popupMenu(QWidget* owner, QPointer<QMenu>& current, const QString& objectName,
               const std::vector<PopupMenuEntry>& entries, const QPoint& globalPosition,
               std::function<void(std::size_t index)> choose) {
  if (current) {
    current->close();
  }
  auto* menu = new QMenu(owner);
  menu->setObjectName(objectName);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(choose));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    QAction* action = menu->addAction(literalMnemonics(entries[i].label));
    action->setObjectName(entries[i].objectName);
    QObject::connect(action, &QAction::triggered, owner, [shared, i] { (*shared)(i); });
  }
  current = menu;
  menu->popup(insideWindow(owner, menu->sizeHint(), globalPosition));
}

namespace {

// Moves a menu that a tool button places (below the button, kept only inside the screen) into
// the window as it shows.
class InsideWindowKeeper final : public QObject {
 public:
  InsideWindowKeeper(QMenu* menu, QWidget* owner) : QObject(menu), m_owner(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && m_owner) {
      auto* menu = static_cast<QMenu*>(watched);
      const QPoint inside = insideWindow(m_owner, menu->size(), menu->pos());
      if (inside != menu->pos()) {
        menu->move(inside);
      }
    }
    return false;
  }

 private:
  QPointer<QWidget> m_owner;
};

}  // namespace

void keepInsideWindow(QMenu* menu, QWidget* owner) {
  menu->installEventFilter(new InsideWindowKeeper(menu, owner));
}

QPoint insideWindow(const QWidget* owner, const QSize& size, const QPoint& globalPosition) {
  if (owner == nullptr) {
    return globalPosition;
  }
  const QWidget* window = owner->window();
  const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
  // A menu opened at a button near the right edge shifts left, one near the bottom up; in a
  // window too small for it, its top left corner stays inside.
  const int x =
      std::max(room.left(), std::min(globalPosition.x(), room.right() + 1 - size.width()));
  const int y =
      std::max(room.top(), std::min(globalPosition.y(), room.bottom() + 1 - size.height()));
  return {x, y};
}

}  // namespace qm::pages
