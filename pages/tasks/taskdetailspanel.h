#pragma once

#include <QWidget>

#include "model/subscription.h"
#include "pages/common/leaveeditor.h"

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class PTaskEditController;
class TaskEditController;
}  // namespace qm::engine

namespace qm::pages {

class ExpandableSection;
class ListRow;

// The "More" section at the end of the task and potential-task pages, closed at first: the plan
// of the item (opened in the plan editor, or, for a task without plan, a new plan made from the
// task), then the potential task's day, or the task's update and creation times.
class TaskDetailsPanel final : public QWidget {
  Q_OBJECT

 public:
  TaskDetailsPanel(RouteContext& context, engine::TaskEditController& controller, LeaveEditor leave,
                   QWidget* parent = nullptr);
  TaskDetailsPanel(RouteContext& context, engine::PTaskEditController& controller,
                   LeaveEditor leave, QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  ListRow* planRow() const { return m_plan; }
  // None on the potential-task page.
  ListRow* updatedRow() const { return m_updated; }
  ListRow* createdRow() const { return m_created; }
  // None on the task page.
  ListRow* dayRow() const { return m_day; }

 private:
  TaskDetailsPanel(RouteContext& context, LeaveEditor leave, QWidget* parent);
  void refreshTask();
  void openPlan();
  void createPlan();

  RouteContext& m_context;
  LeaveEditor m_leave;
  engine::TaskEditController* m_task = nullptr;
  engine::PTaskEditController* m_pTask = nullptr;
  ExpandableSection* m_section;
  ListRow* m_plan;
  ListRow* m_updated = nullptr;
  ListRow* m_created = nullptr;
  ListRow* m_day = nullptr;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
