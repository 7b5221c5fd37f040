#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/subscription.h"
#include "model/task.h"

class QLabel;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class TaskEditController;
}
namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class ContentField;
class DateField;
class DurationField;
class EntityEditor;
class ListRow;
class ReminderSwitch;
class StartTimeField;
class SwitchRow;
class TaskDetailsPanel;

// The muted block under the reminder switch that says why the task will not remind; hidden while
// nothing stands in the way.
class ReminderDiagnostics final : public QWidget {
  Q_OBJECT

 public:
  explicit ReminderDiagnostics(QWidget* parent = nullptr);

  void setReasons(const services::AppLocalizations& texts, const std::vector<std::string>& reasons);
  QLabel* label() const { return m_label; }

 private:
  QLabel* m_label;
};

// "Edit Task": every field of a real task in the common editor frame, written only on Save. A
// sub-task follows its parent: no reminder, no start time, its date read-only.
class TaskDetailPage final : public QWidget {
  Q_OBJECT

 public:
  TaskDetailPage(RouteContext& context, model::Task task, QWidget* parent = nullptr);
  ~TaskDetailPage() override;

  EntityEditor* editor() const { return m_editor; }
  engine::TaskEditController& controller() const { return *m_controller; }

  ContentField* contentField() const { return m_content; }
  SwitchRow* completedRow() const { return m_completed; }
  // None for a sub-task.
  ReminderSwitch* reminderSwitch() const { return m_reminder; }
  ReminderDiagnostics* diagnostics() const { return m_diagnostics; }
  StartTimeField* startTimeField() const { return m_startTime; }
  DurationField* durationField() const { return m_duration; }
  DateField* dateField() const { return m_date; }
  ListRow* completedAtRow() const { return m_completedAt; }
  TaskDetailsPanel* detailsPanel() const { return m_panel; }

  // The "Completed at" row: a clock at the completion time; the picked hour and minute replace
  // those of the edited completion time.
  void pickCompletedAtTime();

 private:
  QWidget* buildBody();
  void refresh();
  bool hasParent() const;

  RouteContext& m_context;
  std::unique_ptr<engine::TaskEditController> m_controller;
  EntityEditor* m_editor = nullptr;
  ContentField* m_content = nullptr;
  SwitchRow* m_completed = nullptr;
  ReminderSwitch* m_reminder = nullptr;
  ReminderDiagnostics* m_diagnostics = nullptr;
  StartTimeField* m_startTime = nullptr;
  DurationField* m_duration = nullptr;
  DateField* m_date = nullptr;
  ListRow* m_completedAt = nullptr;
  TaskDetailsPanel* m_panel = nullptr;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
