#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "engine/planlistitems.h"
#include "model/plan.h"
#include "model/searchmodel.h"
#include "model/subscription.h"
#include "pages/common/pagecontext.h"

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class FilterBanner;
class ListHeader;
class PlanListModel;
class PlanListView;

// One list of plans with its footer ("3 Plan · 2 Sub Plans"). While no filter is active its
// rows can be dragged into a new order (movePlanItem over this list as shown); while one is,
// they cannot, and a list that is not nested shows the filter banner above its rows. A nested
// list (a section of the overview) is as high as its content; the others scroll. In selection
// mode: the rows with their check boxes and room for the selection bar below, nothing else.
class PlanTree final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    bool selectionMode = false;
    bool nested = false;
    // Opens the plan's editor.
    std::function<void(const model::Plan&)> open;
  };

  PlanTree(PageContext context, state::ProviderContainer& container, Input input,
           QWidget* parent = nullptr);

  void setPlans(std::vector<model::Plan> plans, const model::SearchModel& filter);

  PlanListModel* model() const { return m_model; }
  PlanListView* view() const { return m_view; }
  // None in selection mode.
  ListHeader* footer() const { return m_footer; }
  // None in selection mode and for a nested list.
  FilterBanner* filterBanner() const { return m_banner; }
  bool isReorderable() const;
  // The menu opened last while it is open.
  QMenu* contextMenu() const { return m_menu.data(); }

  // What the rows offer, by row.
  void open(int row);
  void toggle(int row);
  // A row's action from its menu, its buttons or the Delete key; a purge asks first.
  void runAction(int row, engine::RowAction action);
  void reorder(int oldIndex, int newIndex);
  void showContextMenu(int row, const QPoint& globalPosition);

 private:
  const model::Plan* planAt(int row) const;
  // Runs the action on the plan, without a question.
  void act(const model::UuidBytes& uuid, engine::RowAction action);

  PageContext m_context;
  state::ProviderContainer& m_container;
  Input m_input;
  // The plan the keyboard moved, which keeps the current row when the rows follow the move.
  std::optional<model::UuidBytes> m_movedPlan;
  PlanListModel* m_model;
  PlanListView* m_view;
  ListHeader* m_footer = nullptr;
  FilterBanner* m_banner = nullptr;
  QPointer<QMenu> m_menu;
  model::Subscription m_selection;
};

}  // namespace qm::pages
