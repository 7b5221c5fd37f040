#pragma once

#include <QFrame>
#include <functional>

#include "model/taskwrapper.h"
#include "model/uuidbytes.h"
#include "pages/common/pagecontext.h"

class QLabel;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class DayTaskList;

// The sub-items of a task item in a bordered box under the heading "Sub Tasks": compact rows that
// are ticked, opened and used through their menu like the rows of the day list. Nothing at all
// while they load, after a failure and while there are none.
class SubTaskList final : public QFrame {
  Q_OBJECT

 public:
  SubTaskList(PageContext context, state::ProviderContainer& container, bool potential,
              const model::UuidBytes& parentId,
              std::function<void(const model::TaskWrapper&)> openItem, QWidget* parent = nullptr);

  DayTaskList* list() const { return m_list; }
  QLabel* heading() const { return m_heading; }

 private:
  QLabel* m_heading;
  DayTaskList* m_list;
};

}  // namespace qm::pages
