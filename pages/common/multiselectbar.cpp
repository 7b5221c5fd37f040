/*
 * Runs the page that acts on several selected items at once. The selection lives in the container,
 * under the provider that m_kind names: the select-all toggle writes to it, and two listeners
 * bring changes back through followSelection and followAllSelected, which set the bottom bar and
 * the toggle's icon. Each bulk action copies the selected ids, opens a dialog and does its work in
 * the answer's callback, which may run after the page is gone. Moving tasks clears the selection
 * and leaves the page open, while deleting clears it and then pops the page.
 */
#include "pages/common/multiselectbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/bulkactiontexts.h"
#include "engine/providers.h"
#include "engine/selectall.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/commondialogs.h"
#include "pages/common/icons.h"
#include "pages/common/pageservices.h"
#include "pages/common/pickabledates.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// A bottom bar button takes its equal share of the row.
void shareRow(QWidget* button) {
  // With no minimum width of its own and an expanding policy, a button's width comes from the
  // row's equal stretch factors and not from the length of its text.
  button->setMinimumWidth(0);
  button->setMaximumWidth(QWIDGETSIZE_MAX);
  button->setFixedHeight(ui::kControlHeight);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace

// Builds the widgets from what the kind supports, then connects them, and starts listening last,
// because the follow methods use m_list, m_bottom and m_selectAll. m_noDate and m_specifyDate stay
// null when the kind has no such action, so code that uses them has to check.
MultiSelectBar::MultiSelectBar(RouteContext& context, std::unique_ptr<SelectKind> kind,
                               QWidget* parent)
    : QWidget(parent), m_context(context), m_kind(std::move(kind)) {
  setObjectName(QStringLiteral("multiSelectPage"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The header: no title, the way back and the select-all toggle.
  const BackTitleBar header =
      makeBackTitleBar(qs(texts.pick("返回", "Back")), QString(), "multiSelect", this);
  m_back = header.back;
  m_selectAll =
      makeIconButton(icons::kUnchecked, qs(texts.pick("全选", "Select All")),
                     "multiSelectAllButton", "onPrimaryIcon", ui::kBarIconSize, header.bar);
  header.row->addWidget(m_selectAll);
  column->addWidget(header.bar);

  // 2. The list over the window's background, and the bar of the actions below it.
  m_list = m_kind->makeList(context.page, context.container, this);
  column->addWidget(m_list, 1);
  // The page opens with the focus on its rows.
  setFocusProxy(m_list);

  m_bottom = new QWidget(this);
  m_bottom->setObjectName(QStringLiteral("multiSelectBottomBar"));
  m_bottom->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(m_bottom, "bottomBar");
  m_bottom->setFixedHeight(ui::kHeaderHeight);
  auto* buttons = new QHBoxLayout(m_bottom);
  buttons->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  buttons->setSpacing(ui::kGap8);
  // "No Date" needs both conditions, "Specify Date" just the first. A kind that can't move to a
  // date gets delete alone, which then fills the row.
  if (m_kind->movesToDate()) {
    if (m_kind->onDay()) {
      m_noDate = makeButton(qs(texts.pick("无日期", "No Date")), "text", "multiSelectNoDateButton",
                            m_bottom);
      shareRow(m_noDate);
      buttons->addWidget(m_noDate, 1);
    }
    m_specifyDate = makeButton(qs(texts.pick("指定日期", "Specify Date")), "text",
                               "multiSelectSpecifyDateButton", m_bottom);
    shareRow(m_specifyDate);
    buttons->addWidget(m_specifyDate, 1);
  }
  m_delete = makeIconButton(Icon::deleteIcon, qs(texts.pick("删除", "Delete")),
                            "multiSelectDeleteButton", "", ui::kBarIconSize, m_bottom);
  shareRow(m_delete);
  buttons->addWidget(m_delete, 1);
  column->addWidget(m_bottom);

  // Makes a click handler from a name and a method. The name and the method pointer are copied
  // into the handler, since it runs long after this constructor has returned.
  const auto press = [this](const char* what, void (MultiSelectBar::*action)()) {
    return
        [this, what, action] { runPageAction(m_context.page, what, [&] { (this->*action)(); }); };
  };
  connect(m_back, &QToolButton::clicked, this,
          press("The multi-select back arrow", &MultiSelectBar::back));
  connect(m_selectAll, &QToolButton::clicked, this,
          press("The select-all toggle", &MultiSelectBar::toggleSelectAll));
  if (m_noDate) {
    connect(m_noDate, &QPushButton::clicked, this, press("No Date", &MultiSelectBar::askNoDate));
  }
  if (m_specifyDate) {
    connect(m_specifyDate, &QPushButton::clicked, this,
            press("Specify Date", &MultiSelectBar::pickDate));
  }
  connect(m_delete, &QToolButton::clicked, this,
          press("Deleting the selection", &MultiSelectBar::askDelete));
  auto* selectAllKey = new QShortcut(QKeySequence::SelectAll, this);
  selectAllKey->setObjectName(QStringLiteral("multiSelectAllShortcut"));
  // The shortcut works while the focus is on this page or a widget inside it, so Ctrl+A elsewhere
  // in the window isn't caught.
  selectAllKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(selectAllKey, &QShortcut::activated, this,
          press("The select-all shortcut", &MultiSelectBar::toggleSelectAll));

  // Tab: the header, the list, then the actions from left to right.
  QWidget* previous = m_back;
  for (QWidget* next : {static_cast<QWidget*>(m_selectAll), m_list, static_cast<QWidget*>(m_noDate),
                        static_cast<QWidget*>(m_specifyDate), static_cast<QWidget*>(m_delete)}) {
    // A missing button is skipped and previous stays on the last real widget. For tasks outside a
    // day the order is back, select all, list, "Specify Date", delete.
    if (next) {
      setTabOrder(previous, next);
      previous = next;
    }
  }

  state::ProviderContainer& container = context.container;
  // The listeners ignore the value passed in and read the container again, so the same methods
  // also serve for the first display. Both subscriptions are declared after m_kind and so are
  // destroyed before it.
  m_selection = container.listen(m_kind->selection(), [this](const std::set<model::UuidBytes>&) {
    runGuarded("The multi-select selection", [this] { followSelection(); });
  });
  m_all = container.listen(m_kind->allSelected(), [this](const bool&) {
    runGuarded("The select-all check", [this] { followAllSelected(); });
  });
  // Shows the state as it stands when the page opens, without waiting for a first change.
  followSelection();
  followAllSelected();
}

MultiSelectBar::~MultiSelectBar() = default;

// Gives a copy in the order of the set, not in the order of the list. The dialogs' callbacks work
// on this copy, so a selection changed while the dialog is open doesn't alter what the user
// confirmed.
std::vector<model::UuidBytes> MultiSelectBar::selectedNow() const {
  const std::set<model::UuidBytes> chosen = m_context.container.read(m_kind->selection());
  return {chosen.begin(), chosen.end()};
}

void MultiSelectBar::followSelection() {
  const bool any = !m_context.container.read(m_kind->selection()).empty();
  // This has to come before the bar is hidden: hiding a focused button makes Qt move the focus by
  // itself, possibly to a widget the user doesn't expect.
  if (!any && m_bottom->isAncestorOf(focusWidget())) {
    // The focus stays on the page when its button goes.
    m_list->setFocus(Qt::OtherFocusReason);
  }
  m_bottom->setVisible(any);
  // Called after setVisible, because it reads the bar's new state.
  placeSnackbars();
}

void MultiSelectBar::placeSnackbars() {
  // Snackbars rise above the bar while it is shown. On leaving, My Day places them for itself
  // as it shows again.
  if (isVisible()) {
    m_context.page.snackbars.setBottomOffset(m_bottom->isVisibleTo(this) ? m_bottom->height() : 0);
  }
}

void MultiSelectBar::followAllSelected() {
  m_allSelected = m_context.container.read(m_kind->allSelected());
  m_selectAll->setText(iconGlyph(m_allSelected ? icons::kChecked : icons::kUnchecked));
}

// The selection is emptied first, as that step still needs m_kind, and pop closes the page.
void MultiSelectBar::back() {
  m_context.container.notifier(m_kind->selection()).clear();
  m_context.router.pop();
}

void MultiSelectBar::toggleSelectAll() {
  // The list as it is now: a count taken earlier may belong to another list.
  state::ProviderContainer& container = m_context.container;
  const std::vector<model::UuidBytes> listed = m_kind->listed(container);
  // The new selection is worked out from the listed ids and the current selection together, so one
  // method serves both selecting all and clearing.
  container.notifier(m_kind->selection())
      .set(engine::toggledSelectAll(listed, container.read(m_kind->selection())));
}

void MultiSelectBar::askNoDate() {
  const std::vector<model::UuidBytes> uuids = selectedNow();
  // The button exists just for dated kinds on a day, but the method is public and can be called
  // without it. An empty selection opens no dialog.
  if (!m_kind->movesToDate() || !m_kind->onDay() || uuids.empty()) {
    return;
  }
  const services::AppLocalizations& texts = m_context.page.texts;
  // Only what will move is counted: previews keep their day.
  const std::size_t moving = PageServices(m_context.container).bulkActions().countDatedTasks(uuids);
  const engine::BulkConfirmTexts question =
      engine::noDateConfirmTexts(static_cast<std::int64_t>(moving), texts);
  // The services outlive the page; the answer may come after it is gone.
  const PageContext page = m_context.page;
  state::ProviderContainer* container = &m_context.container;
  // The callback holds the provider's address and not the kind, which goes with the page. The
  // provider itself must therefore outlive the kind.
  const state::NotifierProvider<engine::SelectionNotifier>* selection = &m_kind->selection();
  showConfirmDialog(
      m_context.page.dialogs, texts, question.title, question.message, question.confirm,
      [page, container, selection, uuids](std::optional<bool> yes) {
        // The answer can be yes, no or none at all; just an explicit yes goes on.
        if (yes != std::optional<bool>(true)) {
          return;
        }
        runPageAction(page, "Taking the date away", [&] {
          const std::optional<std::string> zone =
              container->read(services::settingsProvider).timezone;
          // No date is passed as nullopt. The selection is cleared after the move, so if the move
          // throws, the same items stay selected for another try.
          PageServices(*container).bulkActions().moveTasksToDate(uuids, std::nullopt, zone);
          container->notifier(*selection).clear();
        });
      });
}

void MultiSelectBar::pickDate() {
  const std::vector<model::UuidBytes> uuids = selectedNow();
  if (!m_kind->movesToDate() || uuids.empty()) {
    return;
  }
  state::ProviderContainer* container = &m_context.container;
  // The picker starts on the day the list shows. A list without a day starts on today in the time
  // zone of the settings, which can differ from the computer's date around midnight.
  const model::DateTime initial =
      m_kind->onDay() ? container->read(engine::selectedDateProvider)
                      : model::nowInZone(container->read(services::settingsProvider).timezone);
  const PageContext page = m_context.page;
  const state::NotifierProvider<engine::SelectionNotifier>* selection = &m_kind->selection();
  showDatePicker(m_context.page.dialogs, m_context.page.texts, initial, firstPickableDate(),
                 lastPickableDate(),
                 [page, container, selection, uuids](int year, int month, int day) {
                   runPageAction(page, "Moving the selected tasks", [&] {
                     // The zone is read when the day is picked, not when the picker opens, so a
                     // setting changed in between counts.
                     const std::optional<std::string> zone =
                         container->read(services::settingsProvider).timezone;
                     PageServices(*container)
                         .bulkActions()
                         .moveTasksToDate(uuids, model::DateTime::local(year, month, day), zone);
                     container->notifier(*selection).clear();
                   });
                 });
}

// Unlike the two date actions, this one needs the page when the answer comes, because the kind
// does the deleting. The QPointer turns null if the page has been destroyed, and a late yes then
// deletes nothing.
void MultiSelectBar::askDelete() {
  const std::vector<model::UuidBytes> uuids = selectedNow();
  if (uuids.empty()) {
    return;
  }
  const services::AppLocalizations& texts = m_context.page.texts;
  const engine::BulkConfirmTexts question =
      m_kind->deleteTexts(static_cast<std::int64_t>(uuids.size()), texts);
  QPointer<MultiSelectBar> self(this);
  const PageContext page = m_context.page;
  state::ProviderContainer* container = &m_context.container;
  Router* router = &m_context.router;
  showConfirmDialog(m_context.page.dialogs, texts, question.title, question.message,
                    question.confirm,
                    [self, page, container, router, uuids](std::optional<bool> yes) {
                      if (yes != std::optional<bool>(true) || !self) {
                        return;
                      }
                      // The kind goes with the page; a failed delete keeps both and the selection.
                      runPageAction(page, "Deleting the selection", [&] {
                        // The order matters: an exception from the delete skips the two steps
                        // below, and the selection is cleared through the kind before pop closes
                        // the page. The router is captured on its own, so pop isn't reached
                        // through self.
                        self->m_kind->deleteSelected(*container, uuids);
                        container->notifier(self->m_kind->selection()).clear();
                        router->pop();
                      });
                    });
}

void MultiSelectBar::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is masked out because it says where the key sits and isn't a key held down.
  // Escape with Shift or Ctrl goes on to the base class.
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
    event->accept();
    runPageAction(m_context.page, "Leaving the multi-select page", [this] { back(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void MultiSelectBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeSnackbars();
}

}  // namespace qm::pages
