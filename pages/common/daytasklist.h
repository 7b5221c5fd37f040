#pragma once

#include <QListView>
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
#include "model/scheduler.h"
#include "model/subscription.h"
#include "model/taskwrapper.h"
#include "pages/common/filterbanner.h"
#include "pages/common/listheader.h"
#include "pages/common/pagecontext.h"
#include "pages/common/reorderlistview.h"

class QLabel;
class QStackedLayout;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class BusyIndicator;
class DayListModel;
class TaskRowDelegate;

class DayTaskList;

// The list view of the day's rows. A click on a row's toggle or action runs it, a click elsewhere
// on the card opens the item; pressing a card and moving it drags it, with a line where it will
// land; the wheel turned further up at the top of the list is the pull-down. Keyboard: Up and
// Down skip to the next task row, Space toggles, Delete deletes, Ctrl+Up and Ctrl+Down move the
// task, Enter opens it, the menu key (or Shift+F10) opens its menu, Page Up and Page Down scroll
// by a page. Ctrl+Page Up and Ctrl+Page Down are left to the page, which changes the day. A row
// held near an edge scrolls the list on a timer; Escape cancels the drag.
class DayListView final : public ReorderListView {
  Q_OBJECT

 public:
  DayListView(DayTaskList& list, model::Scheduler& scheduler, QWidget* parent = nullptr);
  ~DayListView() override;

  // Keeps the bottom of the view free of rows (for what floats over it): the rows scroll above.
  void reserveBottom(int height);
  int reservedBottom() const { return m_reserved; }
  // Gives the view a current task row when it has none: the row acted on last, or the first
  // open task, or the first task. False when there is no task row to give.
  bool ensureCurrentRow();
  // Hands the keyboard on to the next control in the tab order.
  void passFocusOn() { focusNextPrevChild(true); }
  // Only a task row carries the ring: the footer and the banner have controls of their own.
  bool hasRowForFocus() const override;

 protected:
  bool rowMoves(const QModelIndex& index) const override;
  bool reorderAllowed() const override;
  void dragMoved(const QPoint& point) override;
  void dropped(int row, int before) override;
  void rowClicked(const QModelIndex& index, const QPoint& point) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool showsActions(const QModelIndex& index) const;
  // Scrolls a page down (1) or up (-1); the current row follows to the rows now shown.
  void pageBy(int pages);
  // The pixels the list scrolls per tick with the dragged row at the point; 0 outside the edges.
  int autoScrollStep(const QPoint& point) const;
  void scheduleAutoScroll();
  void stopAutoScroll();
  void cancelDrag();

  DayTaskList& m_list;
  model::Scheduler& m_scheduler;
  int m_reserved = 0;
  // Where the pointer holds the dragged row, in the viewport.
  QPoint m_dragPoint;
  std::optional<model::Scheduler::TaskId> m_autoScroll;
  // Escape during a drag: the rest of it, up to the release, does nothing.
  bool m_dragCancelled = false;
  // The wheel turned up while already at the top, in eighths of a degree.
  int m_pull = 0;
  qint64 m_lastPullMs = 0;
};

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
  void runAction(int row, engine::RowAction action);
  // The Delete key on a row: its first swipe action, asking first when that purges.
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
  void placeRowWidgets();
  // A sub-item list takes the height of its rows.
  void fitToRows();
  // Shows a reminder's clock only while reminders can reach the desktop, which is known once
  // the notification service is readied.
  void followNotifications();
  void scheduleFirstViewScroll();
  const model::TaskWrapper* itemAt(int row) const;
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
