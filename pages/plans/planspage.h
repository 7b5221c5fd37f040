#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "engine/planlistitems.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/subscription.h"
#include "model/uuidbytes.h"
#include "pages/plans/loadstates.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace qm::pages {
struct RouteContext;
class PageHeader;
}  // namespace qm::pages

namespace qm::pages {

class FilterButton;
class FloatingAddButton;

// "/plans" and "/category/:categoryId": the plan categories with their plans, or the plans of
// the category selectedCatgProvider names (the path's id is not read). Under a header with the
// menu button, the title, the filter button and the page's menu, a stack of every list: the
// overview (or, without categories, the plans without category) and one list per category, the
// one shown chosen by the selected category. The floating add button (or Ctrl+N) opens the
// new-plan form in the bottom sheet.
class PlansPage final : public QWidget {
  Q_OBJECT

 public:
  PlansPage(RouteContext& context, QWidget* parent = nullptr);

  QLabel* titleLabel() const;
  FilterButton* filterButton() const { return m_filter; }
  QToolButton* menuButton() const { return m_menuButton; }
  FloatingAddButton* addButton() const { return m_add; }
  // The stack of lists and the one shown; none until the categories have arrived.
  QStackedWidget* body() const { return m_body; }
  QWidget* shownList() const;
  QLabel* errorLabel() const { return m_states.error; }
  bool isLoading() const;
  // The menu opened last while it is open.
  QMenu* menu() const { return m_menu.data(); }

  std::vector<engine::PlansMenuEntry> menuEntries() const;
  void openMenu();
  void chooseMenuEntry(const std::string& value);
  void openNewPlan();
  void openCategoryEditor(const std::optional<model::UuidBytes>& category);
  void openMultiSelect();
  void openImport();
  void exportPlans();
  void clearVirtualTasks();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The page was shown before its list existed, so the focus went to the header: the first list
  // shown takes it from there, once.
  void focusListOnce();
  void follow();
  void followSelected();
  void build(const std::vector<model::PlanCatg>& categories);
  void placeAddButton();
  std::optional<model::UuidBytes> shownCategory() const;

  RouteContext& m_context;
  PageHeader* m_header;
  FilterButton* m_filter;
  QToolButton* m_menuButton;
  LoadStates m_states;
  QStackedWidget* m_body;
  FloatingAddButton* m_add;
  QPointer<QMenu> m_menu;
  // The categories the lists were made for; none before the first build.
  std::optional<std::vector<model::UuidBytes>> m_builtFor;
  bool m_hasPlans = false;
  // Whether the list has been given the focus the page opened with.
  bool m_listFocused = false;
  model::Subscription m_selected;
  model::Subscription m_categories;
  model::Subscription m_shownPlans;
};

}  // namespace qm::pages
