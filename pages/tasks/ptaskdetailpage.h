#pragma once

#include <QWidget>
#include <memory>

#include "model/plan.h"
#include "model/ptask.h"
#include "model/subscription.h"

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class PTaskEditController;
}

namespace qm::pages {

class ContentField;
class ConvertNotice;
class DateField;
class DurationField;
class EntityEditor;
class StartTimeField;
class SubTaskList;
class TaskDetailsPanel;

// "Task Details": a potential task of a future day in the common editor frame. Only its content
// and start time can change (written on Save); the duration and day are shown as its plan makes
// them. A potential task without parent offers to become a real task, which closes the page once
// it is stored; its potential sub-tasks are listed under the fields.
class PTaskDetailPage final : public QWidget {
  Q_OBJECT

 public:
  PTaskDetailPage(RouteContext& context, model::PTask pTask, model::Plan plan,
                  QWidget* parent = nullptr);
  ~PTaskDetailPage() override;

  EntityEditor* editor() const { return m_editor; }
  engine::PTaskEditController& controller() const { return *m_controller; }

  // None for a potential sub-task.
  ConvertNotice* convertNotice() const { return m_convert; }
  ContentField* contentField() const { return m_content; }
  StartTimeField* startTimeField() const { return m_startTime; }
  DurationField* durationField() const { return m_duration; }
  DateField* dateField() const { return m_date; }
  SubTaskList* subTasks() const { return m_subTasks; }
  TaskDetailsPanel* detailsPanel() const { return m_panel; }

  // Stores a real task made from the edited potential task (unsaved edits included) and closes
  // the page; a failure keeps the page with the failure shown.
  void convert();

 private:
  QWidget* buildBody();
  void refresh();

  RouteContext& m_context;
  std::unique_ptr<engine::PTaskEditController> m_controller;
  EntityEditor* m_editor = nullptr;
  ConvertNotice* m_convert = nullptr;
  ContentField* m_content = nullptr;
  StartTimeField* m_startTime = nullptr;
  DurationField* m_duration = nullptr;
  DateField* m_date = nullptr;
  SubTaskList* m_subTasks = nullptr;
  TaskDetailsPanel* m_panel = nullptr;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
