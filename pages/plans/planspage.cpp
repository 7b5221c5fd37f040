/*
 * Builds the plans page: a header with filter and menu, one list widget for each category, and a
 * floating add button. Two stacks are nested: m_states.stack switches between loading, failure and
 * content, and m_body, the content, between the lists. Changes of the selected category or of the
 * categories arrive through container subscriptions and end in follow, which reads the state
 * afresh and updates title, lists, focus and button. followSelected separately watches whether the
 * shown category has plans, which the menu needs. Menu entries open pushed pages or act at once.
 */
#include "pages/plans/planspage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/planoperations.h"
#include "engine/planproviders.h"
#include "exchange/planimport.h"
#include "model/errors.h"
#include "pages/common/busyindicator.h"
#include "pages/common/filtersheet.h"
#include "pages/common/focusorder.h"
#include "pages/common/importdialog.h"
#include "pages/common/multiselectbar.h"
#include "pages/common/overlays.h"
#include "pages/common/pageheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/popupmenu.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/shortcuttip.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/categorydialog.h"
#include "pages/plans/categoryplanlist.h"
#include "pages/plans/categoryplansview.h"
#include "pages/plans/floatingaddbutton.h"
#include "pages/plans/planselectkind.h"
#include "pages/tasks/newitempage.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

std::function<void(const model::Plan&)> planOpener(Router& router) {
  // The returned function keeps a pointer, so the router must outlive each list that holds it.
  Router* pages = &router;
  return [pages](const model::Plan& plan) { pages->push(routes::planEditLocation(plan.uuid)); };
}

}  // namespace

PlansPage::PlansPage(RouteContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("plansPage"));
  const services::AppLocalizations& texts = context.page.texts;
  state::ProviderContainer& container = context.container;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Titled as with no category for now; follow sets the real title once the categories are there.
  m_header = new PageHeader(context, engine::plansPageTitle(std::nullopt, texts), this);
  m_filter = new FilterButton(context.page, container, tagsOf(container, engine::planTagsProvider),
                              m_header, "onPrimaryIcon");
  m_menuButton = makeIconButton(Icon::moreVert, qs(texts.pick("更多", "More")), "plansMenuButton",
                                "onPrimaryIcon", ui::kBarIconSize, m_header);
  connect(m_menuButton, &QToolButton::clicked, this,
          [this] { runPageAction(m_context.page, "The plans menu", [this] { openMenu(); }); });
  if (auto* bar = qobject_cast<QHBoxLayout*>(m_header->layout())) {
    bar->addWidget(m_filter);
    bar->addWidget(m_menuButton);
  }
  // A tool button presses on Space only; Enter opens the menu too.
  m_menuButton->installEventFilter(this);
  column->addWidget(m_header);

  m_states = makeLoadStates("plansPage", this);
  m_body = new QStackedWidget(m_states.stack);
  m_body->setObjectName(QStringLiteral("plansPageBody"));
  m_states.stack->addWidget(m_body);
  column->addWidget(m_states.stack, 1);

  // The shortcut in this text is only a label; the QShortcut below makes the key work.
  m_add = new FloatingAddButton(
      withShortcut(qs(texts.pick("新计划", "New Plan")), QKeySequence(QKeySequence::New)), this);
  m_add->setObjectName(QStringLiteral("plansAddButton"));
  connect(m_add, &QAbstractButton::clicked, this, [this] {
    runPageAction(m_context.page, "Opening the new plan", [this] { openNewPlan(); });
  });
  auto* newKey = new QShortcut(QKeySequence::New, this);
  newKey->setObjectName(QStringLiteral("plansNewShortcut"));
  // The key works only while the focus is on this page or inside it, so it does not fire for other
  // parts of the window.
  newKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(newKey, &QShortcut::activated, this, [this] {
    runPageAction(m_context.page, "Opening the new plan", [this] { openNewPlan(); });
  });

  // The page starts on its list; Tab goes header, list, then the floating button.
  startFocusOn(this, m_body);

  // Another category needs both steps: followSelected moves the subscription to its plans, and
  // follow switches title and list.
  m_selected =
      container.listen(engine::selectedCatgProvider, [this](const std::optional<model::PlanCatg>&) {
        runGuarded("The selected category", [this] {
          followSelected();
          follow();
        });
      });
  // The subscription reports later changes, while the two calls after it take the state as it is
  // now. An exception in any of this turns into the failure view, so the page does not stay on
  // loading.
  runGuarded(
      "Loading the categories",
      [this, &container] {
        m_categories =
            container.listen(engine::planCatgProvider,
                             [this](const state::AsyncValue<std::vector<model::PlanCatg>>&) {
                               runGuarded("The categories", [this] { follow(); });
                             });
        followSelected();
        follow();
      },
      [this](std::exception_ptr error) { m_states.showFailure(m_context.page.texts, error); });
}

QLabel* PlansPage::titleLabel() const {
  return m_header->titleLabel();
}

QWidget* PlansPage::shownList() const {
  // Null while loading or after a failure, when the outer stack shows something other than m_body.
  return m_states.stack->currentWidget() == m_body ? m_body->currentWidget() : nullptr;
}

bool PlansPage::isLoading() const {
  return m_states.isLoading();
}

std::optional<model::UuidBytes> PlansPage::shownCategory() const {
  const std::optional<model::PlanCatg> selected =
      m_context.container.read(engine::selectedCatgProvider);
  return selected ? std::optional<model::UuidBytes>(selected->uuid) : std::nullopt;
}

void PlansPage::followSelected() {
  // Whether the shown category has plans, whatever the filter: the menu's plan entries.
  m_hasPlans = false;
  m_shownPlans = {};
  const auto provider =
      engine::plansOfCatgProvider(engine::PlansOfCatgArgument{shownCategory(), true});
  const auto take = [this](const state::AsyncValue<std::vector<model::Plan>>& value) {
    m_hasPlans = value.hasData() && !value.value()->empty();
  };
  // Held in a member because the callback uses this: the subscription must not outlast the page,
  // and the next category replaces it.
  m_shownPlans = m_context.container.listen(provider, take);
  // Takes the present value too, since the callback is there for changes that come later.
  take(m_context.container.read(provider));
}

// Safe to repeat: it derives everything from the container's present values, and build returns
// early when the categories are the same. Header buttons and add button are hidden until there are
// categories to act on.
void PlansPage::follow() {
  state::ProviderContainer& container = m_context.container;
  const services::AppLocalizations& texts = m_context.page.texts;
  const std::optional<model::PlanCatg> selected = container.read(engine::selectedCatgProvider);
  const auto categories = container.read(engine::planCatgProvider);
  const bool ready = categories.hasData();
  m_filter->setVisible(ready);
  m_menuButton->setVisible(ready);
  m_add->setVisible(ready);
  if (categories.hasError()) {
    m_states.showFailure(texts, categories.exception());
    return;
  }
  if (!ready) {
    m_states.showLoading();
    return;
  }
  // Index 0 is the first widget of m_body and index n belongs to category n - 1. With categories
  // A, B and C and B selected, index is 2 and at(1) is B.
  const std::size_t index = engine::plansPageIndex(*categories.value(), selected);
  // The name as stored now: the menu chose the category before it may have been renamed.
  const std::optional<model::PlanCatg> shown =
      index > 0 ? std::optional<model::PlanCatg>(categories.value()->at(index - 1)) : selected;
  const QString title = qs(engine::plansPageTitle(shown, texts));
  titleLabel()->setText(title);
  titleLabel()->setToolTip(plainToolTip(title));
  // Comes before setCurrentIndex, because the index counts the widgets build creates.
  build(*categories.value());
  m_body->setCurrentIndex(static_cast<int>(index));
  // m_body takes the focus for the page but has nothing to use it on, so it hands it to the list
  // shown now. The proxy must be set again at each switch.
  m_body->setFocusProxy(m_body->currentWidget());
  m_states.stack->setCurrentWidget(m_body);
  // The lists are made after the header and the floating button.
  orderTabsAsLaidOut(this);
  // The page opens with the focus on its list.
  focusListOnce();
  placeAddButton();
}

void PlansPage::build(const std::vector<model::PlanCatg>& categories) {
  std::vector<model::UuidBytes> uuids;
  for (const model::PlanCatg& category : categories) {
    uuids.push_back(category.uuid);
  }
  // Only the uuids and their order count. A renamed category keeps its widgets, and with them
  // their scroll position and current row; an added, removed or moved one makes all of them anew.
  if (m_builtFor == uuids) {
    return;
  }
  m_builtFor = uuids;
  while (m_body->count() > 0) {
    QWidget* old = m_body->widget(0);
    // Removing a widget from the stack does not delete it. deleteLater waits for the event loop,
    // as this may run inside a call that came from one of the old lists.
    m_body->removeWidget(old);
    old->deleteLater();
  }
  const PageContext page = m_context.page;
  state::ProviderContainer& container = m_context.container;
  const auto open = planOpener(m_context.router);
  // Exactly one widget goes in first in either case, so the categories start at index 1: two
  // categories make three widgets. Without categories the first is the plain list of plans that
  // have none.
  if (uuids.empty()) {
    m_body->addWidget(new CategoryPlansView(page, container, std::nullopt, false, open, m_body));
  } else {
    m_body->addWidget(new CategoryPlanList(page, container, open, m_body));
  }
  for (const model::UuidBytes& uuid : uuids) {
    m_body->addWidget(new CategoryPlansView(page, container, uuid, false, open, m_body));
  }
}

bool PlansPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_menuButton && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier and counts as plain; with Ctrl, Shift or Alt
    // the key goes on to the button. Returning true ends the handling, so one press opens the menu
    // once.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      m_menuButton->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<engine::PlansMenuEntry> PlansPage::menuEntries() const {
  // Worked out at each opening, so the entries reflect the category and m_hasPlans of that moment.
  return engine::plansMenuEntries(shownCategory().has_value(), m_hasPlans, m_context.page.texts);
}

void PlansPage::openMenu() {
  // The menu opens at the point just below the button's lower left corner.
  popupMenuOf<engine::PlansMenuEntry, std::string>(
      this, m_menu, QStringLiteral("plansMenu"), menuEntries(), &engine::PlansMenuEntry::value,
      m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())),
      [this](const std::string& value) {
        // Guarded on its own, because the choice may come after the guarded call that opened the
        // menu has returned.
        runPageAction(m_context.page, "The plans menu", [&] { chooseMenuEntry(value); });
      });
}

// The strings must match the values of engine::plansMenuEntries; one that is not known here does
// nothing.
void PlansPage::chooseMenuEntry(const std::string& value) {
  if (value == "add_category") {
    openCategoryEditor(std::nullopt);
  } else if (value == "edit_category") {
    // Asked again, since the selection may have gone while the menu was open.
    if (const std::optional<model::UuidBytes> category = shownCategory()) {
      openCategoryEditor(category);
    }
  } else if (value == "select_multiple") {
    openMultiSelect();
  } else if (value == "rebuild") {
    clearVirtualTasks();
  } else if (value == "import") {
    openImport();
  } else if (value == "export") {
    exportPlans();
  }
}

void PlansPage::openNewPlan() {
  const services::AppLocalizations& texts = m_context.page.texts;
  auto* form =
      new NewItemPage(m_context, texts.pick("新计划", "New Plan"), NewItemKind::plan, std::nullopt);
  // The submit function captures these pointers and not this, so it needs the container and the
  // snackbars to live on, but not the page.
  state::ProviderContainer* container = &m_context.container;
  SnackbarSink* snackbars = &m_context.page.snackbars;
  form->setPlanSubmit([container, snackbars](const model::TempItemState& entry) {
    // Read on submit, so the plan goes to the category selected then, unlike the import, which
    // keeps the one from its opening.
    const std::optional<model::PlanCatg> shown = container->read(engine::selectedCatgProvider);
    // Only the plan limit is handled here; other exceptions pass on to the form that called.
    try {
      PageServices(*container)
          .plans()
          .createFromNewItem(entry,
                             shown ? std::optional<model::UuidBytes>(shown->uuid) : std::nullopt);
    } catch (const model::PlanLimitExceededException& limit) {
      // Said in the same words in both languages; the form closes as after an add.
      snackbars->showSnackbar(limit.what(), SnackbarKind::error);
    }
  });
  m_context.sheet.open(form);
  // Comes after the sheet has opened, as a widget that is not shown cannot hold the focus.
  form->focusText();
}

void PlansPage::openCategoryEditor(const std::optional<model::UuidBytes>& category) {
  // The category is captured by value, because the function outlives the reference passed in. No
  // category means a new one is added.
  m_context.router.pushPage([category](RouteContext& page, const RouteMatch&) -> QWidget* {
    return new CategoryDialog(page, category);
  });
}

void PlansPage::openMultiSelect() {
  m_context.router.pushPage([](RouteContext& page, const RouteMatch&) -> QWidget* {
    // Uses the pushed page's router and captures nothing of this page.
    return new MultiSelectBar(page, std::make_unique<PlanSelectKind>(planOpener(page.router)));
  });
}

void PlansPage::openImport() {
  // The category shown now, even if another one is chosen while the import page is open.
  const std::optional<model::UuidBytes> category = shownCategory();
  m_context.router.pushPage([category](RouteContext& page, const RouteMatch&) -> QWidget* {
    const services::AppLocalizations& texts = page.page.texts;
    Router* pages = &page.router;
    exchange::ImportCallback import =
        exchange::planImportCallback(PageServices(page.container).imports(), category, texts);
    return new ImportDialog(
        page.page, nullptr,
        ImportDialogInput{.title = texts.pick("导入计划", "Import Plan"),
                          .hint = texts.pick("在此粘贴计划 JSON", "Paste plan JSON here"),
                          .confirmLabel = texts.pick("导入", "Import"),
                          .initialText = "",
                          .onImport = import,
                          .textStyle = TypeRole::monospace,
                          .allowFile = false,
                          .onClose = [pages](std::optional<std::string>) { pages->pop(); },
                          .maxTextBytes = exchange::kMaxPlanImportTextBytes});
  });
}

void PlansPage::exportPlans() {
  const services::AppLocalizations& texts = m_context.page.texts;
  SnackbarSink& snackbars = m_context.page.snackbars;
  // Reading the plans and writing the clipboard share one guard, so the message of success appears
  // only after both. The return keeps it from following an error message.
  try {
    const std::string text = exchange::exportPlansOfCategory(
        PageServices(m_context.container).database(), shownCategory());
    m_context.page.clipboard.setText(text);
  } catch (...) {
    snackbars.showSnackbar(failureText(texts, std::current_exception()), SnackbarKind::error);
    return;
  }
  snackbars.showSnackbar(texts.pick("已复制到剪贴板", "Copied to clipboard"));
}

void PlansPage::clearVirtualTasks() {
  runPageAction(m_context.page, "Clearing the virtual tasks",
                [this] { PageServices(m_context.container).previews().clearAll(); });
}

void PlansPage::focusListOnce() {
  // Called from both follow and showEvent, because the lists may be ready before the page is
  // visible or after; whichever comes second passes this test.
  if (m_listFocused || !isVisible() || m_states.stack->currentWidget() != m_body) {
    return;
  }
  // Set even if the focus then stays where it is, so later changes of category or data never move
  // it.
  m_listFocused = true;
  const QWidget* focused = QApplication::focusWidget();
  // Takes the focus when nobody has it or when it is on the page outside the lists, such as in the
  // header. A widget elsewhere in the application keeps it.
  if (focused == nullptr || (isAncestorOf(focused) && !m_body->isAncestorOf(focused))) {
    m_body->setFocus(Qt::OtherFocusReason);
  }
}

void PlansPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  focusListOnce();
}

void PlansPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddButton();
}

void PlansPage::placeAddButton() {
  // The stack and the button are both children of the page, so this rectangle can be used for move
  // as it is.
  const QRect area = m_states.stack->geometry();
  const QSize size = m_add->size();
  // QRect::right() is the last pixel inside, hence the + 1. With a right of 799, a margin of 16
  // and a button 56 wide, x is 728: the button covers 728 to 783 and leaves 16 free.
  m_add->move(area.right() - ui::kPageMargin - size.width() + 1,
              area.bottom() - ui::kPageMargin - size.height() + 1);
  // Keeps the button above the lists, which fill the same area.
  m_add->raise();
}

}  // namespace qm::pages
