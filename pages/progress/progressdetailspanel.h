#pragma once

#include <QWidget>

#include "model/subscription.h"
#include "pages/common/leaveeditor.h"

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class ProgressEditController;
}

namespace qm::pages {

class ExpandableSection;
class ListRow;

// The "More" section at the end of the account editor, closed at first: the way to the search
// for the account's tasks (the current search query with the account as its account criterion;
// the editor asks about unsaved changes first), then the draft's creation and update times.
class ProgressDetailsPanel final : public QWidget {
  Q_OBJECT

 public:
  ProgressDetailsPanel(RouteContext& context, engine::ProgressEditController& controller,
                       LeaveEditor leave, QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  ListRow* relatedRow() const { return m_related; }
  ListRow* createdRow() const { return m_created; }
  ListRow* updatedRow() const { return m_updated; }

  // What "View Related Things" does.
  void viewRelated();

 private:
  void refresh();

  RouteContext& m_context;
  engine::ProgressEditController& m_controller;
  LeaveEditor m_leave;
  ExpandableSection* m_section;
  ListRow* m_related;
  ListRow* m_created;
  ListRow* m_updated;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
