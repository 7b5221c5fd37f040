/*
 * Builds the page that lists progress accounts and the sheet that adds one. The add button and the
 * New shortcut both call openAddSheet, which puts an AddProgressAccountDialog into the bottom
 * sheet of the route context. The dialog holds the name and the chosen mode and passes them
 * through its callback to addAccount, which creates the account and then decides by the outcome
 * whether the sheet closes. The dialog never closes itself, and the page does not hand the new
 * account to the list, which is fed from the provider container.
 */
#include "pages/progress/progressaccountspage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/progressaccounts.h"
#include "model/errors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/focusorder.h"
#include "pages/common/keyboardpaths.h"
#include "pages/common/newitemheader.h"
#include "pages/common/overlays.h"
#include "pages/common/pageheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/shortcuttip.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/progressaccountlist.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {

// ---- AddProgressAccountDialog -----------------------------------------------------------------

AddProgressAccountDialog::AddProgressAccountDialog(const services::AppLocalizations& texts,
                                                   OnAdd onAdd, std::function<void()> onCancel,
                                                   QWidget* parent)
    : QWidget(parent), m_onAdd(std::move(onAdd)) {
  setObjectName(QStringLiteral("addProgressAccountDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, ui::kGap16);
  column->setSpacing(0);
  // The header takes both actions as callbacks. The cancel callback is moved into the first
  // lambda, which owns it from then on, so onCancel is empty for any code added below. The second
  // calls add(), as Enter in the name does.
  auto* header = new NewItemHeader(
      texts, texts.pick("添加", "Add"),
      [onCancel = std::move(onCancel)] {
        runGuarded("Cancelling the new account", [&] {
          if (onCancel) {
            onCancel();
          }
        });
      },
      [this] { runGuarded("Adding an account", [this] { add(); }); }, this);
  // The header builds its own buttons, so they are fetched by object name. Renaming them there
  // without changing these strings would leave null pointers here and in the accessors.
  m_cancel = header->findChild<QPushButton*>(QStringLiteral("newItemCancel"));
  m_add = header->findChild<QPushButton*>(QStringLiteral("newItemAdd"));
  column->addWidget(header);

  auto* form = new QVBoxLayout();
  form->setContentsMargins(ui::kPageMargin, ui::kGap16, ui::kPageMargin, 0);
  form->setSpacing(ui::kGap8);
  form->addWidget(
      makeLabel(qs(texts.pick("名称", "Name")), TypeRole::label, "progressNameLabel", this));
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("progressNameField"));
  m_name->setPlaceholderText(qs(texts.pick("名称", "Name")));
  connect(m_name, &QLineEdit::returnPressed, this,
          [this] { runGuarded("Adding an account", [this] { add(); }); });
  form->addWidget(m_name);
  form->addSpacing(ui::kGap8);

  auto* segments = new QHBoxLayout();
  segments->setSpacing(0);
  m_time = makeButton(qs(texts.pick("时间", "Time")), "filled", "progressModeTime", this);
  m_count = makeButton(qs(texts.pick("次数", "Count")), "tonal", "progressModeCount", this);
  for (QPushButton* segment : {m_time, m_count}) {
    // A checkable button flips itself before clicked is emitted. With Time chosen, a click on Time
    // first unchecks it; the handler then calls setMode(time), which checks it again, so one
    // segment stays chosen.
    segment->setCheckable(true);
    markChoice(segment);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segments->addWidget(segment);
  }
  connect(m_time, &QPushButton::clicked, this, [this] {
    runGuarded("Choosing the mode", [this] { setMode(model::ProgressDebtMode::time); });
  });
  connect(m_count, &QPushButton::clicked, this, [this] {
    runGuarded("Choosing the mode", [this] { setMode(model::ProgressDebtMode::count); });
  });
  form->addLayout(segments);
  column->addLayout(form);
  // Must come after both segments exist, since setMode writes to both. It also gives them their
  // first checked state, style and icon.
  setMode(model::ProgressDebtMode::time);
  setTabOrder(m_name, m_time);
  setTabOrder(m_time, m_count);
  // As in the new-task sheet: Enter in the name adds, Ctrl+Enter adds from any control.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    // Return and the keypad's Enter are different keys in Qt, so each gets its own shortcut.
    auto* shortcut = new QShortcut(keys, this);
    // Fires while the focus is in this dialog or one of its children, so the keys do not add an
    // account from elsewhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this] { runGuarded("Adding an account", [this] { add(); }); });
  }
}

// The one place that changes the mode: it keeps m_mode, the checked states and the styles in step.
// For count, m_time becomes unchecked and tonal, m_count checked and filled. setChecked does not
// emit clicked, so calling this from the click handlers cannot loop.
void AddProgressAccountDialog::setMode(model::ProgressDebtMode mode) {
  m_mode = mode;
  const bool time = mode == model::ProgressDebtMode::time;
  m_time->setChecked(time);
  m_count->setChecked(!time);
  setStyleRole(m_time, time ? "filled" : "tonal");
  setStyleRole(m_count, time ? "tonal" : "filled");
  // The timer takes the colour of the segment's text, which follows the choice.
  setGlyphIcon(m_time, Icon::timer, ui::kRowIconSize);
}

// Shared by the header's button, Enter and Ctrl+Enter. "  Reading " is passed on as "Reading",
// while "   " trims to an empty name and returns before the callback, leaving the sheet as it was.
void AddProgressAccountDialog::add() {
  const std::string name = toStd(m_name->text().trimmed());
  if (name.empty()) {
    return;
  }
  if (m_onAdd) {
    m_onAdd(name, m_mode, true);
  }
}

// Runs at every show, so the name field gets the focus again if the dialog is hidden and shown
// once more.
void AddProgressAccountDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_name->setFocus(Qt::OtherFocusReason);
}

// ---- ProgressAccountsPage ---------------------------------------------------------------------

ProgressAccountsPage::ProgressAccountsPage(RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("progressAccountsPage"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new PageHeader(context, texts.pick("进度追踪", "Progress Tracking"), this);
  m_addButton = makeIconButton(Icon::add, qs(texts.pick("添加", "Add")), "progressAddButton",
                               "onPrimaryIcon", ui::kBarIconSize, header);
  // Extends the tooltip the button already has, so this must follow its creation.
  m_addButton->setToolTip(withShortcut(m_addButton->toolTip(), QKeySequence(QKeySequence::New)));
  connect(m_addButton, &QToolButton::clicked, this,
          [this] { runGuarded("Opening the new account", [this] { openAddSheet(); }); });
  // The same key adds on every list page.
  auto* newKey = new QShortcut(QKeySequence::New, this);
  newKey->setObjectName(QStringLiteral("progressNewShortcut"));
  // Limited to this page and its children, so the same key can be bound on other pages without the
  // two shortcuts being ambiguous.
  newKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(newKey, &QShortcut::activated, this,
          [this] { runGuarded("Opening the new account", [this] { openAddSheet(); }); });
  // The button is already a child of the header but gets its place only through the layout. With
  // another kind of layout it would not be placed in the bar.
  if (auto* bar = qobject_cast<QHBoxLayout*>(header->layout())) {
    bar->addWidget(m_addButton);
  }
  column->addWidget(header);

  // The callback captures the router and not the page, so opening an account touches no member of
  // the page.
  Router* router = &context.router;
  m_list =
      new ProgressAccountList(context.page, context.container,
                              {.open =
                                   [router](const model::ProgressDebtModel& account) {
                                     // The uuid is optional and the editor's location is built
                                     // from it, so a click on an account without one does nothing.
                                     if (account.uuid) {
                                       router->push(routes::progressEditLocation(*account.uuid));
                                     }
                                   }},
                              this);
  // The stretch gives the list all the height the header leaves.
  column->addWidget(m_list, 1);
  startFocusOn(this, m_list);
}

// Wires a new dialog to this page and the sheet. Cancel needs the sheet alone, while adding goes
// through addAccount, which also handles failures. The focus is set after open() because open()
// would otherwise override it.
void ProgressAccountsPage::openAddSheet() {
  BottomSheet* sheet = &m_context.sheet;
  auto* dialog = new AddProgressAccountDialog(
      m_context.page.texts,
      [this](const std::string& name, model::ProgressDebtMode mode, bool enableSync) {
        addAccount(name, mode, enableSync);
      },
      [sheet] { sheet->dismiss(); });
  sheet->open(dialog);
  // The layer gives its first control the focus when it opens; typing the name comes first.
  dialog->nameField()->setFocus(Qt::OtherFocusReason);
}

void ProgressAccountsPage::addAccount(const std::string& name, model::ProgressDebtMode mode,
                                      bool enableSync) {
  BottomSheet& sheet = m_context.sheet;
  // Remembers which dialog asked, since the sheet may show something else by the time
  // createAccount returns. The QPointer turns null if that dialog is deleted.
  const QPointer<QWidget> content = sheet.content();
  const auto closeSheet = [&sheet, content] {
    // Dismisses the sheet just when it still shows the dialog that asked. The null test comes
    // first because a deleted dialog and an empty sheet would both give null and compare equal.
    if (content && sheet.content() == content.data()) {
      sheet.dismiss();
    }
  };
  try {
    PageServices(m_context.container).progress().createAccount(name, mode, enableSync);
  } catch (const model::ProgressLimitExceededException& limit) {
    // If the dialog is already gone, the limit is not reported and there is nothing left to close.
    if (!content || sheet.content() != content.data()) {
      return;
    }
    // No return here: after the message, control falls through to closeSheet, as it does on
    // success.
    m_context.page.snackbars.showSnackbar(limit.what());
  } catch (...) {
    // Anything else leaves the sheet open with the failure said.
    m_context.page.snackbars.showSnackbar(
        failureText(m_context.page.texts, std::current_exception()), SnackbarKind::error);
    // Skips closeSheet, so the typed name is still there for another try.
    return;
  }
  closeSheet();
}

}  // namespace qm::pages
