/*
 * Edits a task through one TaskEditController that the page owns, and lists under the reminder
 * switch what keeps a reminder from ringing. The controls change the controller's value or style;
 * its listener runs refresh, which sets the fields from the result, so rows that depend on each
 * other, such as the done switch and the completion time, stay in step. buildBody decides once,
 * from the parent id, which rows exist, and refresh has to respect that. The body is made before
 * the editor frame, and the frame must be destroyed before the controller.
 */
#include "pages/tasks/taskdetailpage.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "engine/taskdetails.h"
#include "engine/taskeditcontroller.h"
#include "model/clock.h"
#include "model/future.h"
#include "model/settingsmodel.h"
#include "pages/common/contentfield.h"
#include "pages/common/datefield.h"
#include "pages/common/detailform.h"
#include "pages/common/durationpicker.h"
#include "pages/common/editoritem.h"
#include "pages/common/entityeditor.h"
#include "pages/common/icons.h"
#include "pages/common/listrow.h"
#include "pages/common/pageservices.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/routecontext.h"
#include "pages/common/starttimefield.h"
#include "pages/common/stylesection.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/taskdetailspanel.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
// ---- ReminderDiagnostics ------------------------------------------------------------------

ReminderDiagnostics::ReminderDiagnostics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reminderDiagnostics"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ui::kGap16, ui::kGap4, ui::kGap16, ui::kGap8);
  m_label = makeLabel(QString(), TypeRole::caption, "reminderDiagnosticsText", this);
  m_label->setWordWrap(true);
  setStyleRole(m_label, "muted");
  column->addWidget(m_label);
  hide();
}

void ReminderDiagnostics::setReasons(const services::AppLocalizations& texts,
                                     const std::vector<std::string>& reasons) {
  // The list is empty both when the reminder is off and when nothing prevents it. The text is
  // cleared too, so the hidden label does not keep old reasons.
  if (reasons.empty()) {
    m_label->clear();
    hide();
    return;
  }
  std::string text = engine::reminderDiagnosticsHeading(texts);
  // Each reason gets its own line under the heading: reasons A and B give three lines, the
  // heading, "• A" and "• B".
  for (const std::string& reason : reasons) {
    text += "\n• " + reason;
  }
  m_label->setText(qs(text));
  show();
}

// ---- TaskDetailPage -------------------------------------------------------------------------

TaskDetailPage::TaskDetailPage(RouteContext& context, model::Task task, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_controller(std::make_unique<engine::TaskEditController>(std::move(task))) {
  setObjectName(QStringLiteral("taskDetailPage"));
  const services::AppLocalizations& texts = context.page.texts;
  state::ProviderContainer* container = &context.container;
  engine::TaskEditController* controller = m_controller.get();
  const PageContext page = context.page;
  // An already completed result, for work that is finished by the time the callback returns.
  const auto done = [page] { return Done::ready(page.scheduler, std::monostate{}); };
  const model::UuidBytes uuid = controller->value().uuid.value_or(model::UuidBytes());

  EntityEditorInput input;
  setTaskItemActions(input, context, model::TaskType::task, uuid,
                     texts.pick("编辑任务", "Edit Task"), controller->content(),
                     [controller] { return engine::TaskItemDraft(controller->draft()); });
  input.controller = controller;
  input.body = buildBody();
  // The handler owns the copied controller, which is destroyed when the call ends, so its draft is
  // handed over before that.
  input.onCopy = copyAs<engine::TaskEditController>(
      [container, done](std::unique_ptr<engine::TaskEditController> copy) {
        PageServices(*container).operations().copyTaskDraft(copy->draft());
        return done();
      });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_editor = new EntityEditor(context.page, std::move(input), this);
  column->addWidget(m_editor);

  // refresh uses the rows without null checks, except for the reminder group, so it may run only
  // after buildBody. The direct call gives the rows their first values, among them the start time
  // arguments.
  m_onDraft = m_controller->addListener([this] { refresh(); });
  refresh();
}

TaskDetailPage::~TaskDetailPage() {
  // The frame and the sections listen to the controller: they go first.
  m_onDraft = {};
  // The base class deletes child widgets only after the members are destroyed, so m_controller
  // would go before the frame that refers to it. Deleting the frame here reverses that.
  delete m_editor;
}

bool TaskDetailPage::hasParent() const {
  return m_controller->parentId().has_value();
}

QWidget* TaskDetailPage::buildBody() {
  const PageContext& page = m_context.page;
  const services::AppLocalizations& texts = page.texts;
  engine::TaskEditController* controller = m_controller.get();
  const model::Task& task = controller->value();
  const DetailForm form = makeDetailForm("taskDetailForm");
  QWidget* rows = form.rows;

  m_content = new ContentField(
      texts, texts.pick("任务", "Task"), task.content,
      [controller](const std::string& text) {
        // The whole task is copied and only the content replaced, so edits made through the other
        // rows survive.
        model::Task next = controller->value();
        next.content = text;
        controller->setValue(std::move(next));
      },
      rows);
  form.column->addWidget(m_content);
  addFormGap(form);

  m_completed = new SwitchRow(
      task.done ? icons::kChecked : icons::kUnchecked, qs(texts.pick("已完成", "Completed")),
      task.done,
      [controller](bool done) {
        controller->setValue(engine::withDone(controller->value(), done));
      },
      "taskCompleted", rows);
  form.column->addWidget(m_completed);
  addFormDivider(form);

  // The reminder, its diagnostics and the start time are created together or not at all, which
  // lets refresh test m_reminder alone for the three of them.
  const bool subTask = hasParent();
  if (!subTask) {
    // The switch starts at off and gets its real state from refresh. The reminder is part of the
    // style, so a change goes through setStyle and not setValue.
    m_reminder = new ReminderSwitch(
        texts, false,
        [controller](bool on) { controller->setStyle(styleWithReminder(controller->style(), on)); },
        rows);
    form.column->addWidget(m_reminder);
    m_diagnostics = new ReminderDiagnostics(rows);
    form.column->addWidget(m_diagnostics);
    m_startTime = new StartTimeField(page, m_context.container, ClockTimeArgs{}, rows);
    form.column->addWidget(m_startTime);
  }
  m_duration = makeTimeTakenField(page, editorItemOf(*controller), rows);
  form.column->addWidget(m_duration);
  addFormDivider(form);

  DateField::Input date{.date = task.date,
                        .onChanged = {},
                        .clearable = !subTask,
                        .fromDayForm = false,
                        .zone = m_context.container.read(services::settingsProvider).timezone};
  if (!subTask) {
    // Sub-tasks follow their parent's date.
    date.onChanged = [controller](std::optional<model::DateTime> picked) {
      controller->setValue(engine::withDate(controller->value(), picked));
    };
  }
  m_date = new DateField(page, std::move(date), rows);
  form.column->addWidget(m_date);

  // Built for each task, sub-tasks included, because the done switch can make it relevant at any
  // time; refresh decides whether it shows.
  m_completedAt =
      new ListRow(Icon::check, qs(texts.pick("完成时间", "Completed at")), "taskCompletedAt", rows);
  m_completedAt->setAction([this] { pickCompletedAtTime(); });
  form.column->addWidget(m_completedAt);
  addFormDivider(form);

  form.column->addWidget(
      new RelationshipSection(page, m_context.container, editorItemOf(*controller), rows));
  form.column->addWidget(new StyleSection(page, editorItemOf(*controller), rows));
  // m_editor is still null at this point. The lambda reads it through the page when a link is
  // used, and by then the constructor has set it.
  m_panel = new TaskDetailsPanel(
      m_context, *controller,
      [this](std::function<void()> next) { m_editor->leaveThen(std::move(next)); }, rows);
  form.column->addWidget(m_panel);
  form.column->addStretch(1);
  return form.rows;
}

void TaskDetailPage::refresh() {
  const services::AppLocalizations& texts = m_context.page.texts;
  const model::Task& task = m_controller->value();
  // After typing, the field already holds this text and is left alone; only a value changed
  // elsewhere is written into it.
  if (m_content->text() != task.content) {
    m_content->setText(task.content);
  }
  m_completed->setChecked(task.done);
  m_completed->setIcon(task.done ? icons::kChecked : icons::kUnchecked);
  // No style, a style without a reminder setting and a reminder set to false all count as off.
  const bool reminderOn = task.style && task.style->reminder.value_or(false);
  if (m_reminder) {
    m_reminder->setValue(reminderOn);
    const std::optional<std::string> zone =
        m_context.container.read(services::settingsProvider).timezone;
    const bool ringing = PageServices(m_context.container).notificationsAvailable();
    // The reasons are worked out from the draft, the time zone, the current time and the
    // notification state as they are at this refresh. With the reminder off an empty list is
    // passed, which hides the block.
    m_diagnostics->setReasons(texts, reminderOn
                                         ? engine::reminderDiagnosticReasons(
                                               task, zone, model::nowMillis(), ringing, texts)
                                         : std::vector<std::string>{});
    engine::TaskEditController* controller = m_controller.get();
    m_startTime->setArgs(ClockTimeArgs{.selectedTime = task.startTime,
                                       .clockTime = task.startTime,
                                       .onTimeSelected =
                                           [controller](std::optional<model::DateTime> picked) {
                                             controller->setValue(engine::withStartClock(
                                                 controller->value(), picked));
                                           },
                                       .enableUnspecifiedTime = true});
  }
  // A style with a timeTaken of 45 minutes shows 45 minutes; a missing style or timeTaken shows
  // zero.
  m_duration->setDuration(task.style && task.style->timeTaken ? *task.style->timeTaken
                                                              : model::Duration::zero());
  m_date->setDate(task.date);
  // Both parts are needed: a done task without a completion time keeps the row hidden, and so does
  // a task that is not done but still carries a time. The test also guards the dereference below.
  const bool completedShown = task.done && task.completedAt;
  m_completedAt->setVisible(completedShown);
  if (completedShown) {
    m_completedAt->setSubtitle(qs(engine::formatDateTime(*task.completedAt)));
  }
  if (m_editor) {
    m_editor->setDeleteMessage(task.content);
  }
}

void TaskDetailPage::pickCompletedAtTime() {
  const std::optional<model::DateTime> at = m_controller->value().completedAt;
  // The method is public and can be called while the row is hidden; without a completion time
  // there is nothing to start the clock from, so no picker opens.
  if (!at) {
    return;
  }
  // The page may be closed before the picker answers. The QPointer is null once the page is
  // destroyed, and the answer is then dropped.
  QPointer<TaskDetailPage> self(this);
  showClockPicker(
      m_context.page.dialogs, m_context.page.texts, at->hour(), at->minute(),
      [self](int hour, int minute) {
        if (!self) {
          return;
        }
        engine::TaskEditController& controller = *self->m_controller;
        // The value is read again here, so edits made while the clock was open are kept. For a
        // completion at 14:05 the clock opens at 14 and 5; picking 9:30 passes on 9 and 30.
        controller.setValue(engine::withCompletedClock(controller.value(), hour, minute));
      });
}

}  // namespace qm::pages
