/*
 * Shows one progress account as an editable form and turns its edits into a draft held by the edit
 * controller. Each edit copies the draft, changes the copy and sets it back; the controller's
 * listener then runs refresh(), which redraws the balance card from the draft. Nothing is written
 * to the account until the frame calls one of the actions given to it, and these go through
 * progress(). Save compares nothing itself but passes both the initial account and the draft,
 * while delete, purge and restore use the stored uuid. The controller must outlive the frame,
 * which is why the destructor removes the frame first.
 */
#include "pages/progress/progressaccounteditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <utility>
#include <variant>

#include "engine/progressaccounts.h"
#include "engine/progresseditcontroller.h"
#include "model/errors.h"
#include "model/settingsmodel.h"
#include "pages/common/boundedtextedit.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/durationpicker.h"
#include "pages/common/entityeditor.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/adjustdialogs.h"
#include "pages/progress/progressdetailspanel.h"
#include "pages/progress/progressicons.h"
#include "pages/progress/progresssummarysection.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "services/textlimits.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// What "+" and "−" open with.
constexpr std::int64_t kInitialWhole = 1;
// Opens the decimal panel with the whole wheel on 1 and the tenths wheel on 0.
constexpr double kInitialDecimal = 1.0;
constexpr model::Duration kInitialDuration = std::chrono::minutes(15);

// The operations below run to their end before they return, so the actions answer the frame with a
// Done that is already complete. If an operation throws, this is not reached and the exception
// goes to the frame.
Done done(model::Scheduler& scheduler) {
  return Done::ready(scheduler, std::monostate{});
}

}  // namespace

ProgressAccountEditor::ProgressAccountEditor(RouteContext& context,
                                             model::ProgressDebtModel account, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_controller(std::make_unique<engine::ProgressEditController>(std::move(account))) {
  setObjectName(QStringLiteral("progressAccountEditor"));
  const services::AppLocalizations& texts = context.page.texts;
  // A reference into the controller, used to fill the fields once; later text comes from the user
  // and goes to the draft.
  const model::ProgressDebtModel& loaded = m_controller->initial();

  // Has no parent yet: it is handed to the frame through the input at the end of the constructor.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("progressEditorBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(ui::kPageMargin, ui::kGap16, ui::kPageMargin, ui::kGap16);
  column->setSpacing(ui::kGap8);

  column->addWidget(
      makeLabel(qs(texts.pick("名称", "Name")), TypeRole::label, "progressEditorNameLabel", body));
  m_name = new QLineEdit(qs(loaded.name), body);
  m_name->setObjectName(QStringLiteral("progressEditorName"));
  m_name->setPlaceholderText(qs(texts.pick("名称", "Name")));
  // Connected after the field got its text, so filling it does not count as an edit.
  connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
    runGuarded("Editing the account's name", [&] {
      model::ProgressDebtModel next = m_controller->value();
      next.name = toStd(text);
      m_controller->setValue(std::move(next));
    });
  });
  column->addWidget(m_name);

  column->addWidget(makeLabel(qs(texts.pick("描述", "Description")), TypeRole::label,
                              "progressEditorDescriptionLabel", body));
  // The local keeps the concrete type, which makeOverlongNotice is given below; the member is a
  // plain QPlainTextEdit.
  auto* description = new BoundedTextEdit(body);
  m_description = description;
  m_description->setObjectName(QStringLiteral("progressEditorDescription"));
  m_description->setPlaceholderText(qs(texts.pick("描述", "Description")));
  m_description->setPlainText(qs(loaded.desc));
  // Tab moves to the next field instead of writing a tab into the description, so the form can be
  // walked by keyboard.
  m_description->setTabChangesFocus(true);
  m_description->setFixedHeight(ui::kFieldHeight * 2);
  // This signal carries no text, unlike the one of the name field, so the handler reads the whole
  // field again. As above, it is connected after the initial text is set.
  connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
    runGuarded("Editing the account's description", [this] {
      model::ProgressDebtModel next = m_controller->value();
      next.desc = toStd(m_description->toPlainText());
      m_controller->setValue(std::move(next));
    });
  });
  column->addWidget(m_description);
  column->addWidget(makeOverlongNotice(description, services::overlongEntryMessage(texts),
                                       "progressEditorDescriptionOverlong", body));
  column->addSpacing(ui::kGap8);

  auto* card = new QWidget(body);
  card->setObjectName(QStringLiteral("progressBalanceCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(card, "floatingPanel");
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(ui::kGap16, ui::kGap16, ui::kGap16, ui::kGap16);
  cardColumn->setSpacing(ui::kGap8);
  auto* labelRow = new QHBoxLayout();
  labelRow->setSpacing(ui::kGap8);
  m_balanceIcon =
      makeIconLabel(progressicons::kCheckCircle, ui::kRowIconSize, "progressBalanceIcon", card);
  // The label and the value start empty; refresh() at the end of the constructor gives them their
  // text.
  m_balanceLabel = makeLabel(QString(), TypeRole::label, "progressBalanceLabel", card);
  labelRow->addWidget(m_balanceIcon);
  labelRow->addWidget(m_balanceLabel, 1);
  cardColumn->addLayout(labelRow);
  m_value = makeLabel(QString(), TypeRole::title, "progressBalanceValue", card);
  m_value->setAlignment(Qt::AlignCenter);
  cardColumn->addWidget(m_value);
  auto* buttons = new QHBoxLayout();
  m_minus = makeIconButton(progressicons::kRemove, QStringLiteral("-"), "progressMinusButton",
                           "filledIcon", ui::kBarIconSize, card);
  m_plus = makeIconButton(Icon::add, QStringLiteral("+"), "progressPlusButton", "filledIcon",
                          ui::kBarIconSize, card);
  buttons->addStretch(1);
  buttons->addWidget(m_minus);
  buttons->addStretch(1);
  buttons->addWidget(m_plus);
  buttons->addStretch(1);
  cardColumn->addLayout(buttons);
  connect(m_minus, &QToolButton::clicked, this,
          [this] { runGuarded("Lowering the balance", [this] { adjust(-1); }); });
  connect(m_plus, &QToolButton::clicked, this,
          [this] { runGuarded("Raising the balance", [this] { adjust(1); }); });
  column->addWidget(card);
  column->addSpacing(ui::kGap8);

  // Read once, when the editor is built; the summary gets this value and not the provider.
  const std::optional<std::string> zone =
      context.container.read(services::settingsProvider).timezone;
  // The lambdas keep a pointer to the router rather than the local reference to the context, so
  // the router must outlive this editor.
  Router* router = &context.router;
  // The summary borrows the controller by raw pointer and must be gone before the controller is.
  m_summary = new ProgressSummarySection(
      context.page,
      {.progress = PageServices(context.container).progress(),
       .controller = m_controller.get(),
       .timeZone = zone,
       .openLogs = [router](const std::string& location) { router->push(location); }},
      body);
  column->addWidget(m_summary);
  // m_frame is assigned only further down. The lambda reads the member when it is called, so the
  // panel may call it once the constructor is done, but not while it is being built.
  m_details = new ProgressDetailsPanel(
      context, *m_controller,
      [this](std::function<void()> next) { m_frame->leaveThen(std::move(next)); }, body);
  column->addWidget(m_details);
  column->addStretch(1);

  EntityEditorInput input;
  input.title = texts.pick("进度账户", "Progress");
  input.controller = m_controller.get();
  input.body = body;
  model::Scheduler* scheduler = &context.page.scheduler;
  // Both states are passed, the account as loaded and the draft, so that the operation can work
  // out what changed, such as the net change of the balance.
  input.onSave = [this, scheduler] {
    progress().saveAccount(m_controller->initial(), m_controller->value());
    return done(*scheduler);
  };
  // Acts on the uuid of the stored account and leaves the draft's unsaved edits out of it. For an
  // account without a uuid, storedAccount() throws before anything is deleted.
  input.onDelete = [this, scheduler] {
    progress().deleteAccount(storedAccount());
    return done(*scheduler);
  };
  input.deleteTitle = texts.pick("删除", "Delete");
  input.deleteMessage = m_controller->value().name;
  input.onCopy = copyAs<engine::ProgressEditController>(
      [this, scheduler](std::unique_ptr<engine::ProgressEditController> copy) {
        // At the limit this throws, and the frame shows the limit's message under the form.
        // Like the other actions, only from an account that is stored.
        storedAccount();
        // Copies what the frame handed over in copy, not the editor's own controller. The result
        // of storedAccount() above is dropped on purpose: the call only serves as a check that
        // throws.
        progress().copyAccount(copy->value());
        return done(*scheduler);
      });
  input.copyLabel = texts.pick("复制", "Copy");
  // The second string of each entry is the value that chooseMenuEntry() compares, so a change here
  // must be made there too.
  input.menuEntries = {{texts.pick("切换模式", "Switch Mode"), "switch_mode"},
                       {texts.pick("切换方向", "Switch Direction"), "switch_direction"}};
  input.onMenuSelected = [this](const std::string& value) { chooseMenuEntry(value); };
  input.onDeleteForever = [this, scheduler] {
    progress().purgeAccount(storedAccount());
    return done(*scheduler);
  };
  input.onRestore = [this, scheduler] {
    progress().restoreAccount(storedAccount());
    return done(*scheduler);
  };
  // The frame's optional result is ignored; closing goes back one route whatever it holds.
  input.onClose = [router](std::optional<bool>) { router->pop(); };
  // Must come after the body is complete and the actions are set, since input is moved away here.
  m_frame = new EntityEditor(context.page, std::move(input), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_frame);
  setFocusProxy(m_frame);

  // Listening starts last because refresh() uses m_frame and the balance widgets; a change
  // reported earlier would reach unset pointers. The call after it draws the first state, which no
  // change announces.
  m_listening = m_controller->addListener([this] { refresh(); });
  refresh();
}

// C++ destroys the members before the QWidget base deletes its children. Without this delete the
// controller would go first, and the frame's widgets would then let go of a controller that no
// longer exists.
ProgressAccountEditor::~ProgressAccountEditor() {
  // The frame and the summary listen to the controller, which goes with this object's members.
  delete m_frame;
}

engine::ProgressOperations ProgressAccountEditor::progress() const {
  return PageServices(m_context.container).progress();
}

// Looks at the initial account, not the draft, so what the form holds has no say in which account
// is acted on.
const model::UuidBytes& ProgressAccountEditor::storedAccount() const {
  const std::optional<model::UuidBytes>& uuid = m_controller->initial().uuid;
  if (!uuid) {
    throw model::StateError("The account is not stored");
  }
  return *uuid;
}

void ProgressAccountEditor::refresh() {
  const model::ProgressDebtModel& draft = m_controller->value();
  // One flag drives the icon and the colour of both icon and label: set, it gives the warning sign
  // in the error role; clear, the check circle in the selected role.
  const bool flag = draft.balanceFlag();
  const char* role = flag ? "error" : "selected";
  m_balanceIcon->setText(iconGlyph(flag ? progressicons::kWarning : progressicons::kCheckCircle));
  setStyleRole(m_balanceIcon, role);
  m_balanceLabel->setText(
      qs(engine::progressBalanceLabel(m_context.page.texts, draft.direction, draft.isNegative())));
  setStyleRole(m_balanceLabel, role);
  m_value->setText(qs(draft.valueText()));
  // The delete and restore questions name the account as edited.
  m_frame->setDeleteMessage(draft.name);
}

// A value that matches neither entry is ignored.
void ProgressAccountEditor::chooseMenuEntry(const std::string& value) {
  if (value == "switch_mode") {
    switchMode();
  } else if (value == "switch_direction") {
    switchDirection();
  }
}

// Offers time and count only. For an account in customInt or customFloat mode neither row is
// marked, and choosing one moves it out of that mode.
void ProgressAccountEditor::switchMode() {
  const services::AppLocalizations& texts = m_context.page.texts;
  const model::ProgressDebtMode mode = m_controller->value().mode;
  ListDialogRequest request;
  request.objectName = "progressSwitchMode";
  request.title = texts.pick("切换模式", "Switch Mode");
  request.rows = {{texts.pick("时间", "Time"), mode == model::ProgressDebtMode::time,
                   static_cast<char16_t>(Icon::timer)},
                  {texts.pick("次数", "Count"), mode == model::ProgressDebtMode::count,
                   static_cast<char16_t>(progressicons::kCounter)}};
  request.cancelLabel = texts.pick("取消", "Cancel");
  request.checkSelected = true;
  // The answer may come after the editor is gone, so the callback holds a guarded pointer, which
  // turns null when the editor is destroyed.
  QPointer<ProgressAccountEditor> self(this);
  m_context.page.dialogs.showList(request, [self](std::optional<std::size_t> row) {
    // Covers a destroyed editor, a cancelled dialog and a row outside the two offered.
    if (!self || !row || *row > 1) {
      return;
    }
    runGuarded("Switching the mode", [&] {
      model::ProgressDebtModel next = self->m_controller->value();
      // Depends on the order of request.rows above: row 0 is time, row 1 is count. The draft is
      // fetched anew, so edits made while the dialog was up are kept.
      next.mode = *row == 0 ? model::ProgressDebtMode::time : model::ProgressDebtMode::count;
      self->m_controller->setValue(std::move(next));
    });
  });
}

// With two directions there is nothing to choose, so this flips the draft at once; calling it
// twice restores the direction.
void ProgressAccountEditor::switchDirection() {
  model::ProgressDebtModel next = m_controller->value();
  next.direction = next.direction == model::ProgressDebtDirection::forward
                       ? model::ProgressDebtDirection::reverse
                       : model::ProgressDebtDirection::forward;
  m_controller->setValue(std::move(next));
}

// The dialogs return an amount without direction, and sign turns it into a change: with "−" an
// amount of 3 becomes -3, 15 minutes become -15 minutes and 1.5 becomes -1.5.
void ProgressAccountEditor::adjust(int sign) {
  const services::AppLocalizations& texts = m_context.page.texts;
  DialogPresenter& dialogs = m_context.page.dialogs;
  QPointer<ProgressAccountEditor> self(this);
  // Shared end of the three dialogs. It takes a function from the old draft to the new one and
  // calls it only when the answer arrives, so the amount is added to the draft as it is then, not
  // as it was when the dialog opened.
  const auto apply = [self](auto change) {
    if (!self) {
      return;
    }
    runGuarded("Changing the balance",
               [&] { self->m_controller->setValue(change(self->m_controller->value())); });
  };
  // The mode at this moment picks the dialog and the kind of addition; count and customInt share
  // the whole-number path. A new mode needs its own case here, or its buttons do nothing.
  switch (m_controller->value().mode) {
    case model::ProgressDebtMode::count:
    case model::ProgressDebtMode::customInt:
      AdjustValueDialog::open(dialogs, texts, kInitialWhole, [apply, sign](std::int64_t amount) {
        apply([&](const model::ProgressDebtModel& draft) {
          return engine::withWholeAdded(draft, sign * amount);
        });
      });
      return;
    case model::ProgressDebtMode::time:
      DurationPickerDialog::open(dialogs, texts, kInitialDuration,
                                 [apply, sign](model::Duration amount) {
                                   apply([&](const model::ProgressDebtModel& draft) {
                                     return engine::withDurationAdded(draft, sign * amount);
                                   });
                                 });
      return;
    case model::ProgressDebtMode::customFloat:
      AdjustDecimalDialog::open(dialogs, texts, kInitialDecimal, [apply, sign](double amount) {
        apply([&](const model::ProgressDebtModel& draft) {
          return engine::withDecimalAdded(draft, sign * amount);
        });
      });
      return;
  }
}

}  // namespace qm::pages
