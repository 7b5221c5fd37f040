#include "pages/tasks/daytasklist.h"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSizePolicy>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "engine/dayselection.h"
#include "engine/notificationservice.h"
#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/busyindicator.h"
#include "pages/common/commondialogs.h"
#include "pages/common/filterbanner.h"
#include "pages/common/focusorder.h"
#include "pages/common/listheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/popupmenu.h"
#include "pages/common/qtext.h"
#include "pages/common/shortcuttip.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/taskrowdelegate.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

DayTaskList::DayTaskList(PageContext context, state::ProviderContainer& container, Input input,
                         QWidget* parent)
    : QWidget(parent), m_context(context), m_container(container), m_input(std::move(input)) {
  setObjectName(QStringLiteral("dayTaskList"));
  m_states = new QStackedLayout(this);
  m_states->setContentsMargins(0, 0, 0, 0);

  auto* loading = new QWidget(this);
  loading->setObjectName(QStringLiteral("dayTaskListLoading"));
  auto* loadingLayout = new QVBoxLayout(loading);
  m_busy = new BusyIndicator(ui::kPlaceholderIconSize, loading);
  loadingLayout->addWidget(m_busy, 0, Qt::AlignCenter);
  m_states->addWidget(loading);

  m_error = makeLabel(QString(), TypeRole::body, "dayTaskListError", this);
  setStyleRole(m_error, "error");
  m_error->setAlignment(Qt::AlignCenter);
  m_error->setWordWrap(true);
  m_error->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  m_states->addWidget(m_error);

  m_view = new DayListView(*this, context.scheduler, this);
  m_model = new DayListModel(context.texts, m_input.selectionMode, m_view);
  m_delegate = new TaskRowDelegate(m_view);
  m_view->setModel(m_model);
  m_view->setItemDelegate(m_delegate);
  m_states->addWidget(m_view);
  setFocusProxy(m_view);
  m_states->setCurrentIndex(0);
}

void DayTaskList::followNotifications() {
  const std::shared_ptr<engine::ReminderScheduler> reminders =
      m_container.read(engine::reminderSchedulerProvider);
  m_model->setNotificationsAvailable(reminders && reminders->notificationsAvailable());
  auto* service = dynamic_cast<engine::NotificationService*>(reminders.get());
  if (!service || service->initialized()) {
    return;
  }
  // Started on the first paint, as the composition root does: the desktop is asked on a later
  // turn, and the rows drawn before then may have to lose their clock.
  QPointer<DayTaskList> self(this);
  const std::weak_ptr<engine::ReminderScheduler> watched = reminders;
  service->initialize().onComplete([self, watched](const std::monostate&) {
    const std::shared_ptr<engine::ReminderScheduler> now = watched.lock();
    if (self && now) {
      self->m_model->setNotificationsAvailable(now->notificationsAvailable());
    }
  });
}

void DayTaskList::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (m_started || m_startPosted) {
    return;
  }
  // After the frame being drawn: the list's query is the first database work of the run. Two
  // turns later, so that a turn already waiting when the frame was drawn does not run it before
  // the frame's own watchers (on a first start the query makes the file).
  m_startPosted = true;
  QPointer<DayTaskList> self(this);
  model::Scheduler* scheduler = &m_context.scheduler;
  m_context.scheduler.post([self, scheduler] {
    if (!self) {
      return;
    }
    scheduler->post([self] {
      if (self) {
        self->start();
      }
    });
  });
}

void DayTaskList::listSubItemsOf(bool potential, const model::UuidBytes& parent) {
  if (m_started) {
    return;
  }
  m_subItemsOf = std::make_pair(potential, parent);
  m_model->setCompact(true);
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DayTaskList::listGivenItems() {
  if (m_started) {
    return;
  }
  m_givenItems = true;
  m_model->setAsSearchResult(true);
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DayTaskList::setGivenItems(const std::vector<model::TaskWrapper>& items) {
  if (m_givenItems) {
    m_started = true;
    shown(items);
  }
}

void DayTaskList::start() {
  if (m_started) {
    return;
  }
  m_started = true;
  runGuarded("Following the desktop notifications", [this] { followNotifications(); });
  if (m_givenItems) {
    emit started();
    return;
  }
  using ListValue = state::AsyncValue<std::vector<model::TaskWrapper>>;
  const auto follow = [this](const ListValue& value) {
    if (value.hasData()) {
      shown(*value.value());
    } else if (value.hasError()) {
      showFailure(value.exception());
    } else {
      m_states->setCurrentIndex(0);
      emit listed(-1);
    }
  };
  runGuarded(
      "Loading the day's tasks",
      [&] {
        if (m_subItemsOf) {
          const auto provider = engine::subTasksProvider(*m_subItemsOf);
          m_tasks = m_container.listen(provider, follow);
          follow(m_container.read(provider));
          emit started();
          return;
        }
        m_tasks = m_container.listen(engine::tasksProvider(m_input.selectionMode), follow);
        if (m_input.selectionMode) {
          m_selection = m_container.listen(
              engine::selectedTasksProvider,
              [this](const std::set<model::UuidBytes>& chosen) { m_model->setChosen(chosen); });
          m_model->setChosen(m_container.read(engine::selectedTasksProvider));
        }
        follow(m_container.read(engine::tasksProvider(m_input.selectionMode)));
        emit started();
      },
      [this](std::exception_ptr error) { showFailure(error); });
}

void DayTaskList::showFailure(const std::exception_ptr& error) {
  m_error->setText(qs(engine::dayListErrorText(error, m_context.texts)));
  m_states->setCurrentWidget(m_error);
  emit listed(-1);
}

bool DayTaskList::isLoading() const {
  return m_states->currentIndex() == 0;
}

bool DayTaskList::isShowingError() const {
  return m_states->currentWidget() == m_error;
}

std::optional<model::DateTime> DayTaskList::shownDate() const {
  if (m_container.read(engine::dateIsUnspecifiedProvider)) {
    return std::nullopt;
  }
  return m_container.read(engine::selectedDateProvider);
}

void DayTaskList::shown(const std::vector<model::TaskWrapper>& items) {
  const bool filterActive =
      listsDay() && engine::isActive(m_container.read(engine::filterProvider));
  m_model->setItems(items, filterActive);
  followRemoval();
  placeRowWidgets(filterActive);
  m_states->setCurrentWidget(m_view);
  if (!listsDay()) {
    fitToRows();
  }
  if (m_view->hasFocus() && !m_view->ensureCurrentRow()) {
    // A list that has the keyboard always has a row for it, also after its row went away; a
    // list left without one hands the keyboard on.
    m_view->passFocusOn();
  }
  emit listed(static_cast<int>(m_model->layout().listItems.size()));
  // The scroll waits for the frame of these rows, and only a chosen day asks for it.
  if (!m_input.selectionMode && listsDay() && shownDate() &&
      m_container.read(engine::isFirstViewMyDayProvider)) {
    scheduleFirstViewScroll();
  }
}

void DayTaskList::fitToRows() {
  int height = 2 * m_view->frameWidth();
  for (int row = 0; row < m_model->rowCount(); ++row) {
    height += m_view->sizeHintForRow(row);
  }
  m_view->setFixedHeight(height);
  if (m_subItemsOf) {
    // The box of sub-tasks is as high as its rows: the stack of states would otherwise ask for
    // the height a list view asks for by default, blank under a single row.
    setFixedHeight(height);
  }
}

void DayTaskList::placeRowWidgets(bool filterActive) {
  if (m_input.selectionMode || !listsDay()) {
    return;
  }
  bool made = false;
  const int footerRow = m_model->rowOfKind(engine::DayListRowKind::footer);
  const std::optional<model::DateTime> date = shownDate();
  const std::string& title = m_model->layout().footerText;
  // The footer of the row stays and follows the day; one of another form is made anew.
  if (m_footer && m_view->indexWidget(m_model->index(footerRow)) == m_footer &&
      m_footer->showDate(date)) {
    m_footer->setTitle(title);
  } else if (footerRow >= 0) {
    ListHeader::Input input{.kind = ListHeaderKind::task,
                            .title = title,
                            .date = date,
                            .askViewDate = m_input.askViewDate,
                            .bottomRoom = m_input.bottomRoom};
    m_footer = new ListHeader(m_context, m_container, std::move(input));
    // The page steps a day with the same key.
    if (auto* next = m_footer->findChild<QToolButton*>(QStringLiteral("listHeaderNextDay"))) {
      next->setToolTip(withShortcut(next->toolTip(), QKeySequence(Qt::CTRL | Qt::Key_PageDown)));
    }
    m_view->setIndexWidget(m_model->index(footerRow), m_footer);
    connect(m_footer, &ListHeader::heightChanged, m_view, [view = m_view] {
      runGuarded("The footer's new height", [view] { view->doItemsLayout(); });
    });
    made = true;
  }
  if (m_footer) {
    // An empty day says how to add a task, unless a filter is what empties it.
    m_footer->setEmptyHint(m_model->layout().listItems.empty() && !filterActive
                               ? engine::dayListEmptyHint(m_context.texts)
                               : std::string());
  }
  const int filterRow = m_model->rowOfKind(engine::DayListRowKind::filterBanner);
  if (filterRow >= 0 && !m_view->indexWidget(m_model->index(filterRow))) {
    m_filterBanner = new FilterBanner(m_context.texts, m_container);
    m_view->setIndexWidget(m_model->index(filterRow), m_filterBanner);
    made = true;
  }
  // A row of a new widget takes the height the widget asks for; the other rows' changes are
  // laid out by the view itself.
  if (made) {
    m_view->doItemsLayout();
  }
  // Made after the page, the row widgets' controls would come last: Tab takes them with their
  // rows. The list itself stands where its first task row is, after the footer while it has none,
  // so the order changes too when the first task comes or the last one goes.
  const bool taskRows = m_view->hasRowForFocus();
  if (made || taskRows != m_orderedWithTaskRows) {
    m_orderedWithTaskRows = taskRows;
    orderTabsAsLaidOut(this);
  }
}

void DayTaskList::scheduleFirstViewScroll() {
  QPointer<DayTaskList> self(this);
  m_context.scheduler.post([self] {
    if (!self) {
      return;
    }
    runGuarded("The first-view scroll", [&] {
      state::ProviderContainer& container = self->m_container;
      const std::optional<model::DateTime> date = self->shownDate();
      const std::optional<std::string> zone = container.read(services::settingsProvider).timezone;
      const engine::DayKind kind = engine::dayKindOf(
          !date.has_value(), date.value_or(model::DateTime()), model::nowInZone(zone));
      const engine::FirstViewScroll scroll =
          engine::firstViewScroll(self->m_model->layout().listItems, kind,
                                  container.read(engine::isFirstViewMyDayProvider));
      DayListView* view = self->m_view;
      if (scroll.jump != engine::FirstViewScroll::Jump::none) {
        // The range to jump within: the rows as they are now.
        view->doItemsLayout();
      }
      switch (scroll.jump) {
        case engine::FirstViewScroll::Jump::none:
          break;
        case engine::FirstViewScroll::Jump::toEnd:
          view->scrollToBottom();
          break;
        case engine::FirstViewScroll::Jump::toOffset:
          view->verticalScrollBar()->setValue(scroll.offsetPx);
          break;
      }
      if (scroll.clearFlag) {
        container.notifier(engine::isFirstViewMyDayProvider).set(false);
      }
    });
  });
}

const model::TaskWrapper* DayTaskList::itemAt(int row) const {
  if (row < 0 || row >= m_model->rowCount()) {
    return nullptr;
  }
  const DayListModel::Row& shown = m_model->rowAt(row);
  return shown.kind == engine::DayListRowKind::task ? shown.item : nullptr;
}

std::optional<model::UuidBytes> DayTaskList::neighbourOf(int row, int step) const {
  for (int at = row + step; at >= 0 && at < m_model->rowCount(); at += step) {
    if (const model::TaskWrapper* item = itemAt(at)) {
      return item->uuidOrNone();
    }
  }
  return std::nullopt;
}

void DayTaskList::followRemoval() {
  const std::optional<Acted> acted = std::exchange(m_acted, std::nullopt);
  if (!acted || m_model->rowOfItem(acted->item) >= 0) {
    return;
  }
  // As in any list: the row after the one that went, or the one before it at the end.
  int row = acted->next ? m_model->rowOfItem(*acted->next) : -1;
  if (row < 0 && acted->previous) {
    row = m_model->rowOfItem(*acted->previous);
  }
  if (row < 0) {
    return;
  }
  // The item acted on stays the last acted on: shown again (Show Deleted), it is current again.
  m_view->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
}

void DayTaskList::toggle(int row) {
  const model::TaskWrapper* item = itemAt(row);
  if (!item) {
    return;
  }
  const model::TaskWrapper chosen = *item;
  m_lastActed = chosen.uuid();
  if (m_input.selectionMode) {
    runPageAction(m_context, "Choosing a task", [&] {
      std::set<model::UuidBytes> next = m_container.read(engine::selectedTasksProvider);
      const model::UuidBytes uuid = chosen.uuid();
      if (next.erase(uuid) == 0) {
        next.insert(uuid);
      }
      m_container.notifier(engine::selectedTasksProvider).set(std::move(next));
    });
    return;
  }
  runPageAction(m_context, "Ticking a task",
                [&] { PageServices(m_container).operations().toggleTaskDone(chosen); });
}

void DayTaskList::runAction(int row, engine::RowAction action) {
  const model::TaskWrapper* item = itemAt(row);
  if (!item || m_input.selectionMode) {
    return;
  }
  if (action != engine::RowAction::purge) {
    act(row, action);
    return;
  }
  // Whichever door it comes through (the row's menu, its button, the Delete key), a purge asks
  // first: the menu opens on it in the trash, so two key presses would otherwise take it.
  const model::UuidBytes uuid = item->uuid();
  QPointer<DayTaskList> self(this);
  confirmDeleteForever(m_context.dialogs, m_context.texts, item->content(), [self, uuid] {
    // The rows may have changed while the question was open.
    const int now = self ? self->m_model->rowOfItem(uuid) : -1;
    if (now >= 0) {
      self->act(now, engine::RowAction::purge);
    }
  });
}

void DayTaskList::act(int row, engine::RowAction action) {
  const model::TaskWrapper* item = itemAt(row);
  if (!item) {
    return;
  }
  const model::TaskType type = item->entityType();
  const model::UuidBytes uuid = item->uuid();
  m_acted = Acted{uuid, neighbourOf(row, 1), neighbourOf(row, -1)};
  runPageAction(m_context, "A task row's action", [&] {
    engine::TaskOperations operations = PageServices(m_container).operations();
    switch (action) {
      case engine::RowAction::purge:
        operations.purgeTask(type, uuid);
        break;
      case engine::RowAction::restore:
        operations.restoreTask(type, uuid);
        break;
      case engine::RowAction::copy:
        operations.copyTask(uuid);
        break;
      case engine::RowAction::remove:
        operations.deleteTask(type, uuid);
        break;
    }
  });
}

void DayTaskList::pressDelete(int row) {
  if (!itemAt(row)) {
    return;
  }
  const DayListModel::Row& shown = m_model->rowAt(row);
  if (shown.state.swipe.empty()) {
    return;
  }
  // The first swipe action is the row's delete: Delete, or Del Forever in the trash.
  runAction(row, shown.state.swipe.front().action);
}

void DayTaskList::open(int row) {
  const model::TaskWrapper* item = itemAt(row);
  if (item && m_input.openItem) {
    const model::TaskWrapper chosen = *item;
    m_lastActed = chosen.uuid();
    runPageAction(m_context, "Opening a task", [&] { m_input.openItem(chosen); });
  }
}

void DayTaskList::moveBy(int row, int delta) {
  if (!itemAt(row) || (delta != -1 && delta != 1) || !itemAt(row + delta)) {
    return;
  }
  // Up: before the task above; down: before the row after the next task.
  drop(row, delta < 0 ? row - 1 : row + 2);
}

void DayTaskList::drop(int row, int dropBefore) {
  if (!itemAt(row) || dropBefore < 0) {
    return;
  }
  const std::optional<engine::ItemMove> move = engine::dragMove(
      m_model->layout(), static_cast<std::size_t>(row), static_cast<std::size_t>(dropBefore));
  if (!move) {
    return;
  }
  m_lastActed = itemAt(row)->uuid();
  const std::vector<model::TaskWrapper> items = m_model->layout().listItems;
  runPageAction(m_context, "Moving a task", [&] {
    const std::optional<std::string> zone = m_container.read(services::settingsProvider).timezone;
    PageServices(m_container)
        .bulkActions()
        .moveTaskItem(items, move->oldIndex, move->newIndex, zone);
  });
}

void DayTaskList::showContextMenu(int row, const QPoint& globalPosition) {
  const model::TaskWrapper* item = itemAt(row);
  if (!item || m_input.selectionMode) {
    return;
  }
  const model::UuidBytes uuid = item->uuid();
  m_lastActed = uuid;
  popupMenuOf<engine::RowActionEntry, engine::RowAction>(
      this, m_menu, QStringLiteral("taskRowMenu"), m_model->rowAt(row).state.menu,
      &engine::RowActionEntry::action, globalPosition, [this, uuid](engine::RowAction action) {
        // The row may have moved since the menu opened: act on the item, not the row.
        const int now = m_model->rowOfItem(uuid);
        if (now >= 0) {
          runAction(now, action);
        }
      });
}

void DayTaskList::pullDown() {
  const std::optional<model::DateTime> date = shownDate();
  if (!date || m_input.selectionMode || !listsDay() || !m_input.askViewDate) {
    return;
  }
  runPageAction(m_context, "The pull-down", [&] {
    const std::optional<std::string> zone = m_container.read(services::settingsProvider).timezone;
    m_input.askViewDate(engine::stepCalendarDays(*date, -1, zone));
  });
}

}  // namespace qm::pages
