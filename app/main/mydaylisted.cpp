#include "app/main/mydaylisted.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "pages/day/daytasklist.h"

namespace qm::app {

bool callWhenMyDayListed(QWidget& window, std::function<void(int)> onListed) {
  auto* page = window.findChild<QWidget*>(QStringLiteral("myDayPage"));
  auto* list = page ? page->findChild<pages::DayTaskList*>(QStringLiteral("dayTaskList")) : nullptr;
  if (list == nullptr) {
    return false;
  }
  auto pending = std::make_shared<std::function<void(int)>>(std::move(onListed));
  QObject::connect(list, &pages::DayTaskList::listed, list, [pending](int taskRows) {
    if (taskRows < 0 || !*pending) {
      return;
    }
    std::exchange(*pending, nullptr)(taskRows);
  });
  return true;
}

}  // namespace qm::app
