#pragma once

#include <QWidget>

#include "model/plan.h"
#include "pages/day/taskdetailspanel.h"

namespace qm::app {
struct RouteContext;
}

namespace qm::pages {

class ExpandableSection;

// The "More" section at the end of the plan editor, closed at first: the plan's bookkeeping and
// the ways from the plan to its tasks. `leave` is the editor's way out to a related page, which
// asks about unsaved changes first.
class PlanDetailsPanel final : public QWidget {
  Q_OBJECT

 public:
  PlanDetailsPanel(app::RouteContext& context, const model::Plan& plan, LeaveEditor leave,
                   QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }

 private:
  app::RouteContext& m_context;
  model::Plan m_plan;
  LeaveEditor m_leave;
  ExpandableSection* m_section;
};

}  // namespace qm::pages
