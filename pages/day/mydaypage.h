#pragma once

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/daymenu.h"
#include "model/datetime.h"
#include "model/subscription.h"
#include "model/taskwrapper.h"

class QLabel;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

class AddTaskBar;
class DayTaskList;
class FilterButton;

// The second line of the My Day header: the day ("Monday, December 14") and a drop-down arrow;
// a click, Enter or Space opens the day selector.
class DayLineButton final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit DayLineButton(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// What My Day opens that other pages provide; an empty one leaves its entry out.
struct MyDayPageLinks {
  // The page of one task or potential task.
  std::function<void(const model::TaskWrapper&)> openItem;
  // The multi-select page of the day's tasks, pushed.
  std::function<void()> openMultiSelect;
};

// "/" and "/my-task": the chosen day's tasks (or the tasks without a date, as
// dateIsUnspecifiedProvider says) under a header with the titles, the day line that opens the
// day selector, the filter button and the page's menu; the add-task bar (or Ctrl+N) floats below
// the list's rows (adding to the shown day, or to no day). The wheel pulled down at the top of the
// list, Ctrl+Page Up and the footer's next-day button (Ctrl+Page Down) ask before they show the
// day before or after. The page announces yesterday's unfinished tasks once the start-up check has
// counted them.
class MyDayPage final : public QWidget {
  Q_OBJECT

 public:
  MyDayPage(RouteContext& context, MyDayPageLinks links = {}, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return m_title; }
  QLabel* unscheduledLabel() const { return m_unscheduled; }
  DayLineButton* dayLine() const { return m_dayLine; }
  FilterButton* filterButton() const { return m_filter; }
  QToolButton* menuButton() const { return m_menuButton; }
  DayTaskList* list() const { return m_list; }
  // Shown while the list (a day, or the tasks without a date) holds more tasks than a list
  // takes, or, with the deleted ones shown, more than it reads.
  QWidget* overflowNotice() const { return m_overflow; }
  AddTaskBar* addTaskBar() const { return m_addBar; }
  // The menu opened last while it is open.
  QMenu* menu() const { return m_menu.data(); }

  // The entries the page's menu offers now.
  std::vector<engine::DayMenuEntry> menuEntries() const;
  void openMenu();
  void chooseMenuEntry(const std::string& value);
  void openDaySelector();
  // Asks about the day before (-1) or after (+1) the shown one.
  void askStep(int days);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void follow();
  void listenToPotentialTasks();
  void listenToOverflow();
  void announceYesterday();
  void placeAddTaskBar();
  void showTaskImport();
  void copySummary();
  void clearVirtualTasks();
  std::optional<std::string> zone() const;

  RouteContext& m_context;
  MyDayPageLinks m_links;
  bool m_unspecified = false;
  model::DateTime m_date;
  // The shown day's potential-task check, watched while a day is shown: none while loading.
  std::optional<bool> m_potentialEmpty;

  QLabel* m_title;
  QLabel* m_unscheduled;
  DayLineButton* m_dayLine;
  FilterButton* m_filter;
  QToolButton* m_menuButton;
  QWidget* m_body;
  QWidget* m_overflow;
  QLabel* m_overflowText;
  DayTaskList* m_list;
  AddTaskBar* m_addBar;
  QPointer<QMenu> m_menu;
  model::Subscription m_dayKind;
  model::Subscription m_selectedDate;
  model::Subscription m_potential;
  model::Subscription m_overflowWatch;
  model::Subscription m_yesterday;
};

}  // namespace qm::pages
