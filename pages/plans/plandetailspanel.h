#pragma once

#include <QWidget>

#include "model/plan.h"
#include "pages/common/leaveeditor.h"

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

class ExpandableSection;
class ListRow;

// The "More" section at the end of the plan editor, closed at first: "View Related Tasks" (a
// click opens the search for the plan's tasks, the current search query with the plan as its
// plan criterion; a long press, the context menu key or a right click asks whether to create a
// task for today from the plan and opens it), the plan's active flag when it has one, and its
// update and creation times. `leave` is the editor's way out to a related page, which asks
// about unsaved changes first.
class PlanDetailsPanel final : public QWidget {
  Q_OBJECT

 public:
  PlanDetailsPanel(RouteContext& context, const model::Plan& plan, LeaveEditor leave,
                   QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  ListRow* relatedRow() const { return m_related; }
  // None when the plan has no active flag.
  ListRow* activeRow() const { return m_active; }
  ListRow* updatedRow() const { return m_updated; }
  ListRow* createdRow() const { return m_created; }

  // The related row's click and its long press.
  void viewRelatedTasks();
  void createTodayTask();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void storeTodayTask();
  void expectMenuKeyEcho();

  RouteContext& m_context;
  model::Plan m_plan;
  LeaveEditor m_leave;
  ExpandableSection* m_section;
  ListRow* m_related;
  ListRow* m_active = nullptr;
  ListRow* m_updated;
  ListRow* m_created;
  // When the left button went down on the related row, by the event's clock.
  qint64 m_pressedAt = -1;
  // The Menu key has just asked; its second event (a key press after a context-menu event, or
  // the other way round) may still come in this turn of the event loop.
  bool m_menuKeyEcho = false;
};

}  // namespace qm::pages
