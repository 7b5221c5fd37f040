/*
 * Builds the form in which a new task or plan is entered, keeps it in step with a shared draft,
 * and hands the entry over when it is submitted. The option fields write each choice into the
 * draft of the form's kind; a change of that draft runs refresh, which puts the draft's values
 * back into the options. Text goes one way, from the field to the draft, and submitting reads it
 * from the field. The rows must exist before the Tab order is set and before the first refresh.
 * After a successful submit or a cancel the form closes its sheet, while a failed submit leaves it
 * open.
 */
#include "pages/tasks/newitempage.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "engine/categoryoperations.h"
#include "engine/daytaskrows.h"
#include "engine/newtaskentry.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "engine/tempitemnotifier.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/boundedtextedit.h"
#include "pages/common/choicefield.h"
#include "pages/common/datefield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/newitemheader.h"
#include "pages/common/overlays.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/routecontext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/starttimefield.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "services/textlimits.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// The text field of the form without a date: one line high at first, growing with its lines up
// to the form's limit, then scrolling. Tab leaves it for the options.
class GrowingTextEdit final : public BoundedTextEdit {
 public:
  // The height is fixed by code, not by the layout: each change of the document runs fit, which
  // measures the lines again.
  explicit GrowingTextEdit(QWidget* parent) : BoundedTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
  }

  // The lines the text takes now, at least one, at most the form's limit.
  int shownLines() const {
    // A plain text edit's document reports its height in lines, not pixels, and wrapped lines
    // count too. So a single long paragraph wrapped twice gives 3.
    const int lines = static_cast<int>(document()->size().height());
    return std::clamp(lines, 1, ui::kNewItemMaxLines);
  }

  // The preferred height follows the current text, while the minimum stays at one line, so a
  // layout short of room may still ask for less.
  QSize sizeHint() const override {
    return {QPlainTextEdit::sizeHint().width(), heightFor(shownLines())};
  }
  QSize minimumSizeHint() const override {
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(1)};
  }

 protected:
  // The base class goes first because it wraps the text to the new width; fit would otherwise
  // count the lines of the old width.
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    // A narrower field wraps into more lines.
    fit();
  }

 private:
  // Turns a line count into a widget height: the lines, the document's margin above and below, the
  // widget's margins and the frame on both sides. With a line spacing of 20 and a document margin
  // of 4, three lines take 68 pixels before margins and frame. The result never falls below
  // kFieldHeight, so one short line still looks like the other fields.
  int heightFor(int lines) const {
    const QMargins margins = contentsMargins();
    const int text =
        lines * fontMetrics().lineSpacing() + 2 * static_cast<int>(document()->documentMargin());
    return std::max(ui::kFieldHeight, text + margins.top() + margins.bottom() + 2 * frameWidth());
  }

  void fit() {
    const int height = heightFor(shownLines());
    // Setting the height can bring a resize event, which calls fit again; the comparison ends that
    // round as soon as the height matches.
    if (height != this->height()) {
      setFixedHeight(height);
    }
  }
};

// Finds the first account with the given id. An account's own id is optional as well, so a missing
// id is turned away first; otherwise "no account" would match an account that has no id.
std::optional<std::size_t> indexOfUuid(const std::vector<model::ProgressDebtModel>& accounts,
                                       const std::optional<model::UuidBytes>& uuid) {
  if (!uuid) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].uuid == uuid) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

// m_multiLine is worked out from m_date, not from the parameter, which has been moved from by
// then; m_date therefore has to be declared before it. Plans always get the single-line form,
// whatever the date.
NewItemPage::NewItemPage(RouteContext& context, std::string title, NewItemKind kind,
                         std::optional<model::DateTime> date, QWidget* parent)
    : QWidget(parent),
      m_container(context.container),
      m_page(context.page),
      m_sheet(context.sheet),
      m_kind(kind),
      m_date(std::move(date)),
      m_multiLine(kind == NewItemKind::task && engine::newTaskFormIsMultiLine(m_date)) {
  setObjectName(QStringLiteral("newItemPage"));
  // One reading of the draft fills the text, the reminder switch and the duration, so they start
  // from the same state.
  const model::TempItemState start = entry();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHeader(column, title);
  buildTextField(column, start);
  buildOptions(column, start);
  buildKeyboardPath();
  addSubmitShortcuts();
  listenToDraftAndAccounts();
  // The start time, date, category and account fields are built without values and get their first
  // ones here, after the accounts have been read.
  refresh();
}

void NewItemPage::buildHeader(QVBoxLayout* column, const std::string& title) {
  auto* header = new NewItemHeader(
      m_page.texts, title, [this] { cancel(); }, [this] { submit(); }, this);
  // The buttons are looked up by object name, so these names must match those the header gives
  // them. They are needed for the Tab order, which leaves out a button that was not found.
  m_cancel = header->findChild<QPushButton*>(QStringLiteral("newItemCancel"));
  m_add = header->findChild<QPushButton*>(QStringLiteral("newItemAdd"));
  column->addWidget(header);
}

void NewItemPage::buildTextField(QVBoxLayout* column, const model::TempItemState& start) {
  const engine::NewTaskFormTexts formTexts = engine::newTaskFormTexts(m_page.texts);
  auto* textBox = new QVBoxLayout();
  textBox->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap8);
  QWidget* field = nullptr;
  QLabel* overlong = nullptr;
  // Exactly one of m_lines and m_line is created. The other has to stay null, since text() and
  // textField() choose by testing m_lines.
  if (m_multiLine) {
    auto* lines = new GrowingTextEdit(this);
    m_lines = lines;
    overlong = makeOverlongNotice(lines, services::overlongEntryMessage(m_page.texts),
                                  "newItemTextOverlong", this);
    m_lines->setPlaceholderText(qs(formTexts.hint));
    m_lines->setPlainText(qs(start.content));
    // Typing goes on after the text taken from the draft instead of in front of it.
    m_lines->moveCursor(QTextCursor::End);
    // textChanged also fires when code sets the text, so it is connected after the field has been
    // filled; filling it then does not write to the draft.
    connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
      runGuarded("Typing a new item", [this] { draft().setContent(toStd(text())); });
    });
    field = m_lines;
  } else {
    m_line = new QLineEdit(this);
    m_line->setPlaceholderText(qs(formTexts.hint));
    m_line->setText(qs(start.content));
    // textEdited reports only what the user types, not setText.
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& typed) {
      runGuarded("Typing a new item", [&] { draft().setContent(toStd(typed)); });
    });
    // Enter submits in the single-line form. In the multi-line form it starts a new line, and
    // Ctrl+Enter submits.
    connect(m_line, &QLineEdit::returnPressed, this,
            [this] { runGuarded("Adding a new item", [this] { submit(); }); });
    field = m_line;
  }
  field->setObjectName(QStringLiteral("newItemText"));
  field->setAccessibleName(qs(formTexts.hint));
  setStyleRole(field, "borderless");
  setTypeRole(field, TypeRole::body);
  textBox->addWidget(field);
  if (overlong) {
    textBox->addWidget(overlong);
  }
  column->addLayout(textBox);
}

void NewItemPage::buildOptions(QVBoxLayout* column, const model::TempItemState& start) {
  m_options = makeControlsScrollArea("newItemOptions", this);
  m_options->setFrameShape(QFrame::NoFrame);
  m_options->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget(m_options);
  rows->setObjectName(QStringLiteral("newItemOptionRows"));
  auto* list = new QVBoxLayout(rows);
  list->setContentsMargins(ui::kGap8, 0, ui::kGap8, ui::kGap8);
  list->setSpacing(0);

  // The multi-line form offers the account row alone. The other option pointers stay null there,
  // which is why refresh and the Tab order test them.
  if (!m_multiLine) {
    buildTimingRows(list, rows, start);
    if (m_kind == NewItemKind::task) {
      buildDateRow(list, rows);
    } else {
      buildCategoryRow(list, rows);
    }
  }
  buildAccountRow(list, rows);
  list->addStretch(1);
  m_options->setWidget(rows);
  // The stretch gives the options all height the header and the text leave over, so a growing text
  // shrinks this area, which then scrolls.
  column->addWidget(m_options, 1);
}

void NewItemPage::buildTimingRows(QVBoxLayout* list, QWidget* rows,
                                  const model::TempItemState& start) {
  m_reminder = new ReminderSwitch(
      m_page.texts, start.reminder.value_or(false), [this](bool on) { draft().setReminder(on); },
      rows);
  list->addWidget(m_reminder);
  if (m_kind == NewItemKind::task) {
    m_startTime = new StartTimeField(m_page, m_container, ClockTimeArgs{}, rows);
    list->addWidget(m_startTime);
  }
  m_duration = new DurationField(
      m_page, start.timeTaken.value_or(model::Duration::zero()),
      [this](model::Duration duration) { draft().setTimeTaken(duration); }, rows);
  list->addWidget(m_duration);
}

void NewItemPage::buildDateRow(QVBoxLayout* list, QWidget* rows) {
  m_dateField = new DateField(m_page,
                              DateField::Input{.date = std::nullopt,
                                               .onChanged =
                                                   [this](std::optional<model::DateTime> picked) {
                                                     draft().setSelectedDate(picked);
                                                   },
                                               .clearable = true,
                                               .fromDayForm = false,
                                               .zone = std::nullopt},
                              rows);
  list->addWidget(m_dateField);
}

void NewItemPage::buildCategoryRow(QVBoxLayout* list, QWidget* rows) {
  const services::AppLocalizations& texts = m_page.texts;
  m_category =
      new ChoiceField(m_page, texts.pick("分类", "Category"), texts.pick("未分类", "Uncategorized"),
                      Icon::category, "newItemCategory", rows);
  list->addWidget(m_category);
  loadCategories();
}

void NewItemPage::loadCategories() {
  // The categories as they are when the form opens, and the one the plans page shows.
  runGuarded(
      "Loading the categories",
      [this] {
        // Read once and not listened to: a category added while the form is open does not appear
        // in it. If this read fails, the list stays empty, the failure is shown and the form can
        // still be used.
        m_categories = PageServices(m_container).categories().categories();
        m_pageCategory = m_container.read(engine::selectedCatgProvider);
      },
      [this](std::exception_ptr error) {
        m_page.snackbars.showSnackbar(failureText(m_page.texts, error), SnackbarKind::error);
      });
}

void NewItemPage::buildAccountRow(QVBoxLayout* list, QWidget* rows) {
  const services::AppLocalizations& texts = m_page.texts;
  m_account =
      new ChoiceField(m_page, texts.pick("进度账户", "Progress Account"), texts.pick("无", "None"),
                      Icon::accountBalanceWallet, "newItemAccount", rows);
  // Hidden until refreshAccounts finds accounts to choose from.
  m_account->hide();
  list->addWidget(m_account);
}

void NewItemPage::buildKeyboardPath() {
  // The keyboard path: the text, the options in their order, then the header's Cancel and Add
  // as they stand from left to right; the next Tab comes back to the text.
  std::vector<QWidget*> path{textField()};
  // Takes null for an option this form does not have and skips it. In the multi-line form the path
  // is the text, the account, Cancel and Add.
  const auto walk = [&path](QWidget* stop) {
    if (stop) {
      path.push_back(stop);
    }
  };
  if (m_reminder) {
    walk(m_reminder->toggle());
  }
  if (m_startTime) {
    walk(m_startTime);
    walk(m_startTime->endButton());
  }
  walk(m_duration);
  if (m_dateField) {
    walk(m_dateField);
    walk(m_dateField->clearButton());
  }
  walk(m_category);
  walk(m_account);
  walk(m_cancel);
  walk(m_add);
  // Links each stop to the one before it. Without this Qt would follow the order of creation, in
  // which the header's buttons come before the text. The account field is linked even while
  // hidden; Tab passes over hidden widgets.
  for (std::size_t i = 1; i < path.size(); ++i) {
    QWidget::setTabOrder(path[i - 1], path[i]);
  }
}

void NewItemPage::addSubmitShortcuts() {
  // Return is the main key and Enter the one on the keypad; Qt treats them as different keys.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    // The shortcut works while the focus is in this form or one of its children, not elsewhere in
    // the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this] { runGuarded("Adding a new item", [this] { submit(); }); });
  }
}

void NewItemPage::listenToDraftAndAccounts() {
  // The provider chosen here must be the one draft() and entry() choose for the kind, or the form
  // would write to one draft and follow another. The value passed in is not used, as refresh reads
  // the draft itself.
  m_onDraft = m_container.listen(
      m_kind == NewItemKind::task ? engine::tempTaskProvider : engine::tempPlanProvider,
      [this](const model::TempItemState&) {
        runGuarded("The new-item form", [this] { refresh(); });
      });
  m_onAccounts = m_container.listen(
      engine::pgrsProvider,
      [this](const state::AsyncValue<std::vector<model::ProgressDebtModel>>& value) {
        runGuarded("The progress accounts", [&] {
          // While the accounts load again or after a failure there may be no data; the last known
          // list is then kept, so the field does not vanish.
          if (value.hasData()) {
            m_accounts = *value.value();
          }
          refreshAccounts();
        });
      });
  // Takes accounts that are already loaded, so the constructor's refresh can show them at once.
  runGuarded("The progress accounts", [this] {
    const auto accounts = m_container.read(engine::pgrsProvider);
    if (accounts.hasData()) {
      m_accounts = *accounts.value();
    }
  });
}

NewItemPage::~NewItemPage() = default;

// Tasks and plans have separate drafts, so an unfinished entry of one kind does not show up in the
// form of the other.
engine::TempItemNotifier& NewItemPage::draft() const {
  return m_container.notifier(m_kind == NewItemKind::task ? engine::tempTaskProvider
                                                          : engine::tempPlanProvider);
}

model::TempItemState NewItemPage::entry() const {
  return m_container.read(m_kind == NewItemKind::task ? engine::tempTaskProvider
                                                      : engine::tempPlanProvider);
}

QString NewItemPage::text() const {
  return m_lines ? m_lines->toPlainText() : m_line->text();
}

QWidget* NewItemPage::textField() const {
  return m_lines ? static_cast<QWidget*>(m_lines) : static_cast<QWidget*>(m_line);
}

void NewItemPage::focusText() {
  textField()->setFocus(Qt::OtherFocusReason);
}

ChoiceField* NewItemPage::accountField() const {
  // isHidden tells whether the field itself was hidden. isVisible would also be false while the
  // sheet around it is not on screen yet.
  return m_account->isHidden() ? nullptr : m_account;
}

// Puts the draft into the options this form has. The text field is left out on purpose: setting
// its text on each keystroke would move the cursor.
void NewItemPage::refresh() {
  const model::TempItemState now = entry();
  if (m_reminder) {
    m_reminder->setValue(now.reminder.value_or(false));
  }
  if (m_startTime) {
    m_startTime->setArgs(ClockTimeArgs{.selectedTime = now.selectedTime,
                                       .clockTime = std::nullopt,
                                       .onTimeSelected =
                                           [this](std::optional<model::DateTime> time) {
                                             draft().setSelectedTime(std::move(time));
                                           },
                                       .enableUnspecifiedTime = true});
  }
  if (m_duration) {
    m_duration->setDuration(now.timeTaken.value_or(model::Duration::zero()));
  }
  if (m_dateField) {
    // No date chosen in the form: the bar's day.
    const bool chosen = !(now.selectedDate && model::isEmptyDate(*now.selectedDate));
    // Three cases: a real date is shown as it is; the empty date counts as not chosen and shows
    // m_date; no value at all counts as chosen and leaves the field without a date.
    m_dateField->setDate(chosen ? now.selectedDate : m_date);
  }
  if (m_category) {
    std::optional<model::PlanCatg> value;
    // The draft's category goes before the one the plans page shows. An id that is not in the
    // loaded list selects nothing.
    const std::optional<model::UuidBytes> wanted =
        now.categoryUuid ? now.categoryUuid
                         : (m_pageCategory ? std::optional<model::UuidBytes>(m_pageCategory->uuid)
                                           : std::nullopt);
    for (const model::PlanCatg& category : m_categories) {
      if (wanted && category.uuid == *wanted) {
        value = category;
        break;
      }
    }
    m_category->setItems<model::PlanCatg>(
        m_categories, value, [this](std::optional<model::PlanCatg> picked) {
          draft().setCategoryUuid(picked ? std::optional<model::UuidBytes>(picked->uuid)
                                         : std::nullopt);
        });
  }
  refreshAccounts();
}

// Shows the account field only when there is at least one account. A draft naming an account that
// is no longer listed gets no selection, but its stored id is not changed here.
void NewItemPage::refreshAccounts() {
  const bool shown = m_accounts && !m_accounts->empty();
  if (shown) {
    std::optional<model::ProgressDebtModel> value;
    if (const auto index = indexOfUuid(*m_accounts, entry().progressId)) {
      value = (*m_accounts)[*index];
    }
    m_account->setItems<model::ProgressDebtModel>(
        *m_accounts, value, [this](std::optional<model::ProgressDebtModel> picked) {
          draft().setProgressId(picked ? picked->uuid : std::nullopt);
        });
  }
  m_account->setVisible(shown);
}

void NewItemPage::cancel() {
  // The draft outlives the form's widgets, so it has to be cleared here, or the abandoned entry
  // would still be in it.
  draft().reset();
  close("cancel");
}

void NewItemPage::submit() {
  if (m_kind == NewItemKind::task) {
    submitTask();
  } else {
    submitPlan();
  }
}

// Ends in one of three ways. Without an outcome, because the action broke off before setting it,
// or with a task that was not stored, the form stays open and keeps the text. With a stored task
// it closes, even if the reminder failed, since the task exists by then and a second try would add
// it twice.
void NewItemPage::submitTask() {
  const services::AppLocalizations& texts = m_page.texts;
  SnackbarSink& snackbars = m_page.snackbars;
  std::optional<engine::NewTaskOutcome> outcome;
  runPageAction(m_page, "Adding a task", [&] {
    PageServices services(m_container);
    if (m_multiLine) {
      // The form without a date adds to the tasks without a date: a day picked earlier in a
      // day's form, which this one does not show, does not count.
      draft().setSelectedDate(model::emptyDate());
    }
    const std::optional<std::string> zone = m_container.read(services::settingsProvider).timezone;
    // The text comes from the field itself, so the entry holds what is on screen, whatever the
    // draft's content is.
    outcome = engine::addTaskFromDraft(draft(), toStd(text()), services.database(),
                                       services.reminders(), m_date, zone);
  });
  if (!outcome) {
    return;
  }
  if (!outcome->stored()) {
    snackbars.showSnackbar(engine::dayListErrorText(outcome->error, texts), SnackbarKind::error);
    return;
  }
  // Copied before closing, and the snackbar sink is held in a local reference, so nothing after
  // close reads a member of the page.
  const std::exception_ptr reminderError = outcome->reminderError;
  close("add");
  if (reminderError) {
    snackbars.showSnackbar(engine::dayListErrorText(reminderError, texts), SnackbarKind::error);
  }
}

void NewItemPage::submitPlan() {
  // Without a handler for plans, submitting does nothing and the form stays open.
  if (!m_planSubmit) {
    return;
  }
  bool stored = false;
  runPageAction(m_page, "Adding a plan", [&] {
    m_planSubmit(engine::submittedEntry(toStd(text()), entry()));
    // Reached only if the handler returned without throwing. After a failure the draft is not
    // reset and the sheet stays open, so the user can try again.
    stored = true;
  });
  if (stored) {
    draft().reset();
    close("add");
  }
}

void NewItemPage::close(const std::string& result) {
  // Closes the sheet only while it still shows this page, so a late call cannot close other
  // content that has taken its place.
  if (m_sheet.content() == this) {
    m_sheet.closeWith(result);
  }
}

QSize NewItemPage::sizeHint() const {
  // The height is a share of the sheet's parent, or of this page's window if the sheet has none.
  // At 90 percent a host 805 pixels high would give 724, as the division drops the fraction.
  const QWidget* host = m_sheet.parentWidget() ? m_sheet.parentWidget() : window();
  return {ui::kSheetMaxWidth, host->height() * ui::kNewItemSheetPercent / 100};
}

}  // namespace qm::pages
