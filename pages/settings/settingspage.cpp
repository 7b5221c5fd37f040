/*
 * Builds the settings page around one edit controller that holds the draft. The sections edit
 * through that controller, its listener redraws the buttons and warnings, and saving checks the
 * draft, writes it to the settings provider and then leaves through the router. Two flags steer
 * the ways out: one marks a page that has already left, the other a question about unsaved changes
 * that is still open. When a draft was carried over from an earlier page, the constructor resumes
 * it, and a posted turn later restores scroll position and focus. The controller has to outlive
 * the sections, which decides the order of the destructor.
 */
#include "pages/settings/settingspage.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "engine/providers.h"
#include "engine/settingseditcontroller.h"
#include "model/settingsmodel.h"
#include "model/version.h"
#include "pages/common/commondialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/aboutsection.h"
#include "pages/settings/appearancesection.h"
#include "pages/settings/backgroundimages.h"
#include "pages/settings/exportsettingssection.h"
#include "pages/settings/languageregionsection.h"
#include "pages/settings/settingsdraftcarry.h"
#include "pages/settings/settingsmetrics.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// The separator goes in front of a line once some text is there, so "a" and "b" give "a\nb" with
// no trailing break, and an empty list gives an empty string. Empty strings at the start leave no
// blank line, because the text is still empty when the next one is added.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace

SettingsPage::SettingsPage(RouteContext& context, SettingsPageInput input, QWidget* parent)
    : QWidget(parent), m_context(context) {
  const services::AppLocalizations& texts = context.page.texts;
  state::ProviderContainer* container = &context.container;
  // A copy, so it stays usable for the rest of the constructor after the provider is cleared
  // below.
  const std::optional<SettingsDraftCarry> carried = container->read(settingsDraftCarryProvider);
  // A resumed draft starts from the initial settings it was carried with, not from those stored
  // now. The callback captures the container's pointer, so the container must outlive the
  // controller.
  m_controller = std::make_unique<engine::SettingsEditController>(
      carried ? carried->initial : container->read(services::settingsProvider),
      [container](const engine::SettingsEditController::Transform& change) {
        container->notifier(services::settingsProvider).update(change);
      });
  if (carried) {
    // Made anew in another language while the draft was open: it goes on.
    container->notifier(settingsDraftCarryProvider).clear();
    m_controller->setValue(carried->draft);
    // The server configuration is put back in two steps: first the one the edits began from, then
    // the edited one on top. In the reverse order the starting configuration would be applied
    // after the edits.
    m_controller->setServerConfig(carried->initialServerConfig);
    m_controller->updateServerConfig(carried->serverConfig);
  }
  m_images = std::make_shared<BackgroundImageStore>(container->read(engine::httpTransportProvider),
                                                    context.page.scheduler, input.cacheFolder);
  setObjectName(QStringLiteral("settingsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const BackTitleBar bar = makeBackTitleBar(qs(texts.pick("返回", "Back")),
                                            qs(texts.pick("设置", "Settings")), "settings", this);
  m_back = bar.back;
  m_cancel = makeButton(qs(texts.pick("取消", "Cancel")), "onPrimaryText", "settingsCancelButton",
                        bar.bar);
  m_save =
      makeButton(qs(texts.pick("保存", "Save")), "onPrimaryText", "settingsSaveButton", bar.bar);
  bar.row->addWidget(m_cancel);
  bar.row->addWidget(m_save);
  column->addWidget(bar.bar);

  auto* scroll = makeControlsScrollArea("settingsScroll", this);
  m_scroll = scroll;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("settingsList"));
  auto* centre = new QHBoxLayout(list);
  centre->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  auto* sections = new QWidget(list);
  sections->setObjectName(QStringLiteral("settingsSections"));
  sections->setMaximumWidth(ui::kSettingsMaxWidth);
  auto* stack = new QVBoxLayout(sections);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(ui::kSectionGap);
  // The sections take the width up to their maximum, and what remains is shared by the two
  // stretches. With 1000 pixels inside the margins, the column is 720 wide with 140 on each side.
  centre->addStretch(0);
  centre->addWidget(sections, 1);
  centre->addStretch(0);

  // Scroll position and focus belong to the page, so a section that fills a carry calls back here
  // to have its place added.
  const SettingsSectionInput sectionInput{
      context, *m_controller, [this](SettingsDraftCarry& carry) { carry.place = place(); }};
  m_languageRegion = new LanguageRegionSection(sectionInput, sections);
  m_appearance = new AppearanceSection(sectionInput, m_images, sections);
  m_export = new ExportSettingsSection(sectionInput, sections);
  m_about = new AboutSection(context, sections);
  for (QWidget* section :
       std::initializer_list<QWidget*>{m_languageRegion, m_appearance, m_export, m_about}) {
    stack->addWidget(section);
  }
  m_version = makeLabel(QStringLiteral("v") + qs(model::projectVersion()), TypeRole::caption,
                        "settingsVersion", sections);
  m_version->setAlignment(Qt::AlignCenter);
  setStyleRole(m_version, "muted");
  // On a plate of its own, as wide as its text: the page may show a background image.
  putOnPlate(m_version);
  stack->addWidget(m_version, 0, Qt::AlignHCenter);
  stack->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  // The messages below the list stand in the sections' centred column.
  auto* messages = new QWidget(this);
  messages->setObjectName(QStringLiteral("settingsMessages"));
  auto* messageRow = new QHBoxLayout(messages);
  messageRow->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  auto* messageColumn = new QWidget(messages);
  messageColumn->setObjectName(QStringLiteral("settingsMessageColumn"));
  messageColumn->setMaximumWidth(ui::kSettingsMaxWidth);
  auto* messageStack = new QVBoxLayout(messageColumn);
  messageStack->setContentsMargins(0, 0, 0, 0);
  messageStack->setSpacing(0);
  messageRow->addStretch(0);
  messageRow->addWidget(messageColumn, 1);
  messageRow->addStretch(0);
  // The list's scroll bar narrows the column above; the messages follow it.
  QScrollBar* listBar = scroll->verticalScrollBar();
  connect(listBar, &QScrollBar::rangeChanged, messages, [messageRow, listBar](int, int maximum) {
    // A maximum of 0 means the list fits and has nothing to scroll, so no extra margin is needed.
    // Otherwise the bar's width is added on the right, which keeps both centred columns in line.
    const int barWidth = maximum > 0 ? listBar->sizeHint().width() : 0;
    messageRow->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin + barWidth, 0);
  });
  m_warning = makeLabel(QString(), TypeRole::caption, "settingsWarningText", messageColumn);
  m_warning->setWordWrap(true);
  m_warning->setContentsMargins(0, ui::kGap8, 0, 0);
  setStyleRole(m_warning, "muted");
  putOnPlate(m_warning);
  messageStack->addWidget(m_warning);
  m_error = makeLabel(QString(), TypeRole::caption, "settingsErrorText", messageColumn);
  m_error->setWordWrap(true);
  m_error->setContentsMargins(0, ui::kGap8, 0, ui::kGap8);
  setStyleRole(m_error, "error");
  putOnPlate(m_error);
  m_error->hide();
  messageStack->addWidget(m_error);
  column->addWidget(messages);

  connect(m_back, &QToolButton::clicked, this, [this] { guarded(&SettingsPage::handleBack); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { guarded(&SettingsPage::cancel); });
  connect(m_save, &QPushButton::clicked, this, [this] { guarded(&SettingsPage::save); });
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  // The shortcut works while the focus is on the page or on a widget inside it, not elsewhere in
  // the window.
  saveKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(saveKey, &QShortcut::activated, this, [this] {
    // Hiding the Save button does not stop the shortcut, so it tests for changes itself.
    if (m_controller->hasChanges()) {
      guarded(&SettingsPage::save);
    }
  });

  // Registered after the buttons and labels exist, since refresh touches them. A carried draft was
  // set before anyone listened, so the first refresh is called by hand.
  m_listening = m_controller->addListener([this] { refresh(); });
  refresh();

  if (carried && carried->place) {
    // After the window has shown the page and given its first control the focus.
    QPointer<SettingsPage> self(this);
    context.page.scheduler.post([self, place = *carried->place] {
      if (self) {
        self->goBackTo(place);
      }
    });
  }

  // A carried draft already brought its server configuration, and a loaded one would be set over
  // it. The answer may arrive after the page is gone, hence the guarded pointer.
  if (input.loadServerConfig && !carried) {
    QPointer<SettingsPage> self(this);
    input.loadServerConfig([self](const model::ServerConfig& config) {
      if (self) {
        self->m_controller->setServerConfig(config);
      }
    });
  }
}

SettingsPage::~SettingsPage() {
  // The sections listen to the controller: they go first.
  m_listening = {};
  // Direct children are enough, as each deletes its own subtree. A recursive list would hold
  // pointers to widgets already deleted with their parents.
  const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
}

// Runs an action and shows its exception as the page's error text. The action may close the page,
// so the error handler checks that the page still exists.
void SettingsPage::guarded(void (SettingsPage::*action)()) {
  QPointer<SettingsPage> self(this);
  runGuarded(
      "A settings action", [&] { (this->*action)(); },
      [self](std::exception_ptr error) {
        if (self) {
          self->showError(failureText(self->m_context.page.texts, error));
        }
      });
}

SettingsPagePlace SettingsPage::place() const {
  SettingsPagePlace place;
  place.scroll = m_scroll->verticalScrollBar()->value();
  QWidget* focused = QApplication::focusWidget();
  if (focused && isAncestorOf(focused) && !focused->objectName().isEmpty()) {
    place.focusedName = focused->objectName().toStdString();
    // Several widgets may share an object name, so the position among them is kept as well: the
    // second of two gives 1. goBackTo searches the same way, which relies on the new page creating
    // its widgets in the same order.
    place.focusedIndex =
        static_cast<int>(findChildren<QWidget*>(focused->objectName()).indexOf(focused));
  }
  return place;
}

void SettingsPage::goBackTo(const SettingsPagePlace& place) {
  // The list is laid out in the new language before its old position is taken up again.
  if (QLayout* list = m_scroll->widget()->layout()) {
    list->activate();
  }
  // The bar's range follows the laid-out list at once, not on a later turn.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(m_scroll, &request);
  // A scroll bar clamps its value to its range. Were the range still 0 to 0, a saved position of
  // 500 would become 0, so the layout steps above must come first.
  m_scroll->verticalScrollBar()->setValue(place.scroll);
  if (place.focusedIndex < 0) {
    return;
  }
  const QList<QWidget*> named = findChildren<QWidget*>(qs(place.focusedName));
  // The new page may have fewer widgets of that name, or the one found may be hidden or disabled.
  // The focus then stays where it is.
  if (place.focusedIndex < named.size()) {
    QWidget* target = named[place.focusedIndex];
    if (target->isVisible() && target->isEnabled()) {
      target->setFocus(Qt::OtherFocusReason);
    }
  }
}

// Brings the buttons and warnings in line with the controller. The error text is left alone, so
// the messages of a failed save stay while the user edits, until the next check replaces or clears
// them.
void SettingsPage::refresh() {
  const bool changes = m_controller->hasChanges();
  m_cancel->setVisible(changes);
  m_save->setVisible(changes);
  const std::vector<std::string> warnings = m_controller->warnings();
  m_warning->setText(qs(joinLines(warnings)));
  m_warning->setVisible(!warnings.empty());
}

void SettingsPage::showError(std::optional<std::string> text) {
  m_errorText = std::move(text);
  m_error->setText(qs(m_errorText.value_or(std::string())));
  m_error->setVisible(m_errorText.has_value());
}

// A passed check also clears the messages of an earlier attempt, so a failure shown by store
// afterwards stands alone.
bool SettingsPage::check() {
  const std::vector<std::string> messages = m_controller->validate();
  if (!messages.empty()) {
    showError(joinLines(messages));
    return false;
  }
  showError(std::nullopt);
  return true;
}

bool SettingsPage::store() {
  const model::SettingsModel draft = m_controller->value();
  try {
    // The update ignores the settings it is handed and returns the draft, so whatever the provider
    // holds at that moment is replaced as a whole. A failure is caught here and reported as false,
    // which keeps save from closing the page.
    m_context.container.notifier(services::settingsProvider)
        .update([draft](const model::SettingsModel&) { return draft; });
  } catch (...) {
    showError(failureText(m_context.page.texts, std::current_exception()));
    return false;
  }
  return true;
}

void SettingsPage::close() {
  if (m_closed) {
    return;
  }
  // Set before the router moves, so that a second call during the navigation returns at once and
  // hasUnsavedChanges already answers false.
  m_closed = true;
  Router& router = m_context.router;
  if (router.canPop()) {
    router.pop();
  } else {
    // With no page beneath to return to, the way out is the home route.
    router.go(std::string(routes::kHome));
  }
}

void SettingsPage::save() {
  if (m_closed || m_asking) {
    return;
  }
  // The order matters: nothing is stored unless the check passes, and the page closes only once
  // the store succeeded. In either failure the page stays open with its draft.
  if (check() && store()) {
    close();
  }
}

void SettingsPage::cancel() {
  if (!m_asking) {
    close();
  }
}

bool SettingsPage::hasUnsavedChanges() const {
  return !m_closed && m_controller->hasChanges();
}

void SettingsPage::handleBack() {
  if (m_closed || m_asking) {
    return;
  }
  if (!m_controller->hasChanges()) {
    close();
    return;
  }
  // While this is set, save, cancel and another back action do nothing, so pressing Escape twice
  // cannot open two dialogs.
  m_asking = true;
  QPointer<SettingsPage> self(this);
  showUnsavedChangesDialog(m_context.page.dialogs, m_context.page.texts,
                           [self](std::optional<bool> answer) {
                             if (!self) {
                               return;
                             }
                             // Must be reset before the answer is handled, since save returns at
                             // once while it is set. No answer keeps the page open with its draft,
                             // false leaves without saving, and true goes through the usual check
                             // and store.
                             self->m_asking = false;
                             if (!answer) {
                               return;
                             }
                             if (!*answer) {
                               self->close();
                               return;
                             }
                             // A draft that fails the check stays, with its messages, for the
                             // user to mend or discard: leaving would drop it unsaved.
                             self->save();
                           });
}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event keeps Escape from travelling on to the parent widgets, which might act
    // on it a second time.
    event->accept();
    guarded(&SettingsPage::handleBack);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qm::pages
