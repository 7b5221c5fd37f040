#include "pages/common/popupmenu.h"

#include <QAction>
#include <QMenu>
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
  menu->popup(globalPosition);
}

}  // namespace qm::pages
