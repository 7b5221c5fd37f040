#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/daytaskrows.h"
#include "model/datetime.h"
#include "model/subscription.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"
#include "pages/common/filterbanner.h"
#include "pages/common/listheader.h"
#include "pages/common/pagecontext.h"
#include "pages/tasks/daylistview.h"

class QLabel;
class QStackedLayout;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class BusyIndicator;
class DayListModel;
class TaskRowDelegate;

// The day task list: a progress ring while loading, the failure text in the error colour, or
// the rows of the day (banner items, the filter banner while a filter is active, the tasks, the
// footer). Rows are reordered by dragging while no filter is active; after a day was chosen, the
// first load of today or a past day scrolls once. In selection mode: every item with its
// selection toggle, nothing else.
class DayTaskList final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    bool selectionMode = false;
    // Asks whether to show another day (the footer's next-day button, the pull-down).
    std::function<void(const model::DateTime&)> askViewDate;
    // Opens an item's page; none while there is no page to open.
    std::function<void(const model::TaskWrapper&)> openItem;
    // Room kept free below the footer (the floating add-task bar).
    int bottomRoom = 0;
  };

  DayTaskList(PageContext context, state::ProviderContainer& container, Input input,
              QWidget* parent = nullptr);

  // Lists the sub-items of a parent (potential or real ones) instead of the day: compact task
  // rows and nothing else, never dragged, as high as its rows (the page around it scrolls).
  // Before start().
  void listSubItemsOf(bool potential, const model::UuidBytes& parent);
  // Lists the items handed to setGivenItems (the search results) instead of the day: a row per
  // item as a search result (no done toggle, no swipe actions), never dragged, as high as its
  // rows. Before start(); the list then listens to nothing.
  void listGivenItems();
  void setGivenItems(const std::vector<model::TaskWrapper>& items);
  // A sub-item or given list is as high as its rows: the page around it scrolls.
  bool fitsRows() const { return !listsDay(); }

  // Starts listening to the day's list: on its first paint (so that the window's first frame
  // waits for no database work), or now. Once.
  void start();
  bool isStarted() const { return m_started; }

  DayListModel* model() const { return m_model; }
  DayListView* view() const { return m_view; }
  QLabel* errorLabel() const { return m_error; }
  ListHeader* footer() const { return m_footer.data(); }
  FilterBanner* filterBanner() const { return m_filterBanner.data(); }
  // The menu opened last while it is open.
  QMenu* contextMenu() const { return m_menu.data(); }
  bool isLoading() const;
  bool isShowingError() const;

  // What the rows offer, by layout row; each does nothing for a row that is not a task row.
  void toggle(int row);
  // A row's action from its menu or its buttons; a purge asks first.
  void runAction(int row, engine::RowAction action);
  // The Delete key on a row: its first swipe action, as runAction runs it.
  void pressDelete(int row);
  void open(int row);
  // The item of the row acted on last (toggled, opened, moved, its menu opened); none at first.
  const std::optional<model::UuidBytes>& lastActed() const { return m_lastActed; }
  // Moves a task one place up (-1) or down (+1).
  void moveBy(int row, int delta);
  // Drops the task row before the layout row dropBefore.
  void drop(int row, int dropBefore);
  void showContextMenu(int row, const QPoint& globalPosition);
  // The pull-down: asks about the previous day.
  void pullDown();

 signals:
  // The list listens to its day from now on.
  void started();
  // The rows shown now: the number of task rows, or -1 while loading and after a failure.
  void listed(int taskRows);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void shown(const std::vector<model::TaskWrapper>& items);
  void showFailure(const std::exception_ptr& error);
  // filterActive: the day's list is filtered (what empties it then is the filter).
  void placeRowWidgets(bool filterActive);
  // A sub-item list takes the height of its rows.
  void fitToRows();
  // Shows a reminder's clock only while reminders can reach the desktop, which is known once
  // the notification service is readied.
  void followNotifications();
  void scheduleFirstViewScroll();
  const model::TaskWrapper* itemAt(int row) const;
  // Runs the action on the row's item, without a question.
  void act(int row, engine::RowAction action);
  // The task of the nearest task row after (step 1) or before (step -1) the row.
  std::optional<model::UuidBytes> neighbourOf(int row, int step) const;
  // A row an action took away hands the current row to its neighbour.
  void followRemoval();
  std::optional<model::DateTime> shownDate() const;
  bool listsDay() const { return !m_subItemsOf && !m_givenItems; }

  PageContext m_context;
  state::ProviderContainer& m_container;
  Input m_input;
  std::optional<std::pair<bool, model::UuidBytes>> m_subItemsOf;
  bool m_givenItems = false;
  bool m_started = false;
  bool m_startPosted = false;
  QStackedLayout* m_states;
  BusyIndicator* m_busy;
  QLabel* m_error;
  DayListView* m_view;
  DayListModel* m_model;
  TaskRowDelegate* m_delegate;
  QPointer<ListHeader> m_footer;
  QPointer<FilterBanner> m_filterBanner;
  QPointer<QMenu> m_menu;
  std::optional<model::UuidBytes> m_lastActed;
  // The task a row action ran on and its neighbours then, until the list shows the outcome.
  struct Acted {
    model::UuidBytes item;
    std::optional<model::UuidBytes> next;
    std::optional<model::UuidBytes> previous;
  };
  std::optional<Acted> m_acted;
  // Whether the list had task rows when the Tab order was last put in screen order.
  bool m_orderedWithTaskRows = false;
  model::Subscription m_tasks;
  model::Subscription m_selection;
};

}  // namespace qm::pages
