#include "app/main/mydaylisted.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "pages/tasks/daytasklist.h"

namespace qm::app {

bool callWhenMyDayListed(QWidget& window, std::function<void(int)> onListed) {
  auto* page = window.findChild<QWidget*>(QStringLiteral("myDayPage"));
  auto* list = page ? page->findChild<pages::DayTaskList*>(QStringLiteral("dayTaskList")) : nullptr;
  if (list == nullptr) {
    return false;
  }
  auto pending = std::make_shared<std::function<void(int)>>(std::move(onListed));
  QObject::connect(list, &pages::DayTaskList::listed, list, [list, pending](int taskRows) {
    if (taskRows < 0 || !*pending) {
      return;
    }
    // Drawn now rather than on the next frame: the call comes once the rows are on the screen.
    list->repaint();
    std::exchange(*pending, nullptr)(taskRows);
  });
  return true;
}

}  // namespace qm::app
