/*
 * Builds the form for a potential task and keeps it in step with one PTaskEditController, which
 * holds the draft and its plan. An edit of the content or the start time replaces the controller's
 * value; the controller's listener then runs refresh, which writes that value back into the
 * fields. The body is built before the EntityEditor that frames it, so callbacks that need the
 * frame reach it through the page when they run. The page owns the controller, while the frame and
 * the sections only refer to it, so the frame has to be destroyed first.
 */
#include "pages/tasks/ptaskdetailpage.h"

#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "engine/ptaskeditcontroller.h"
#include "engine/taskdetails.h"
#include "model/future.h"
#include "model/settingsmodel.h"
#include "pages/common/contentfield.h"
#include "pages/common/datefield.h"
#include "pages/common/detailform.h"
#include "pages/common/durationpicker.h"
#include "pages/common/entityeditor.h"
#include "pages/common/pageservices.h"
#include "pages/common/routecontext.h"
#include "pages/common/starttimefield.h"
#include "pages/tasks/convertnotice.h"
#include "pages/tasks/subtasklist.h"
#include "pages/tasks/taskdetailspanel.h"
#include "pages/tasks/taskitemdetail.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {

PTaskDetailPage::PTaskDetailPage(RouteContext& context, model::PTask pTask, model::Plan plan,
                                 QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_controller(
          std::make_unique<engine::PTaskEditController>(std::move(pTask), std::move(plan))) {
  setObjectName(QStringLiteral("pTaskDetailPage"));
  const services::AppLocalizations& texts = context.page.texts;
  engine::PTaskEditController* controller = m_controller.get();
  const model::UuidBytes uuid = controller->value().uuid.value_or(model::UuidBytes());

  EntityEditorInput input;
  // The title and the content are passed as they are now, but the draft is passed as a callback,
  // so it holds the edits made up to the moment it is called.
  setTaskItemActions(input, context, model::TaskType::pTask, uuid,
                     texts.pick("任务详情", "Task Details"), controller->content(),
                     [controller] { return engine::TaskItemDraft(controller->draft()); });
  input.controller = controller;
  input.body = buildBody();
  // No Copy: a potential task's draft cannot be stored as a copy.

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_editor = new EntityEditor(context.page, std::move(input), this);
  column->addWidget(m_editor);

  // The listener is added once the widgets exist, because refresh uses m_content and m_startTime
  // without a null check. The direct call then gives the start time row its first arguments, which
  // buildBody leaves empty.
  m_onDraft = m_controller->addListener([this] { refresh(); });
  refresh();
}

PTaskDetailPage::~PTaskDetailPage() {
  // The frame and the sections listen to the controller: they go first.
  m_onDraft = {};
  // Members are destroyed before the QWidget base class deletes its children, so without this line
  // the controller would be gone while the frame still refers to it.
  delete m_editor;
}

QWidget* PTaskDetailPage::buildBody() {
  const PageContext& page = m_context.page;
  const services::AppLocalizations& texts = page.texts;
  engine::PTaskEditController* controller = m_controller.get();
  const model::PTask& pTask = controller->value();
  const DetailForm form = makeDetailForm("pTaskDetailForm");
  QWidget* rows = form.rows;

  if (!controller->parentId()) {
    m_convert = new ConvertNotice(
        texts, [this] { convert(); }, rows);
    form.column->addWidget(m_convert);
  }
  m_content = new ContentField(
      texts, texts.pick("任务", "Task"), pTask.content,
      [controller](const std::string& text) {
        // setValue takes a whole task, so the current one is copied and only its content replaced;
        // a start time picked earlier is kept.
        model::PTask next = controller->value();
        next.content = text;
        controller->setValue(std::move(next));
      },
      rows);
  form.column->addWidget(m_content);
  addFormDivider(form);

  m_startTime = new StartTimeField(page, m_context.container, ClockTimeArgs{}, rows);
  form.column->addWidget(m_startTime);
  // The duration comes from the plan's style, not from the potential task: a timeTaken of 30
  // minutes shows as 30 minutes, while a plan without a style, or a style without timeTaken, shows
  // zero.
  const std::optional<model::StyleModel>& style = controller->plan().model.style;
  m_duration = new DurationField(
      page, style && style->timeTaken ? *style->timeTaken : model::Duration::zero(), {}, rows);
  form.column->addWidget(m_duration);
  m_date = new DateField(
      page,
      DateField::Input{.date = pTask.whichDay,
                       .onChanged = {},
                       .clearable = false,
                       .fromDayForm = false,
                       .zone = m_context.container.read(services::settingsProvider).timezone},
      rows);
  form.column->addWidget(m_date);
  addFormDivider(form);

  // Sub-items are looked up by their parent's uuid, so an item without one gets no list and
  // m_subTasks stays null.
  if (pTask.uuid) {
    RouteContext* context = &m_context;
    m_subTasks = new SubTaskList(
        page, m_context.container, true, *pTask.uuid,
        [context](const model::TaskWrapper& item) { showTaskItemDetail(*context, item); }, rows);
    form.column->addWidget(m_subTasks);
  }
  m_panel = new TaskDetailsPanel(
      m_context, *controller,
      [this](std::function<void()> next) { m_editor->leaveThen(std::move(next)); }, rows);
  form.column->addWidget(m_panel);
  form.column->addStretch(1);
  return form.rows;
}

void PTaskDetailPage::refresh() {
  const model::PTask& pTask = m_controller->value();
  // After typing, the field already holds the new text when this refresh runs, so it is left
  // alone; setText is for a value that changed elsewhere.
  if (m_content->text() != pTask.content) {
    m_content->setText(pTask.content);
  }
  engine::PTaskEditController* controller = m_controller.get();
  // The callback reads the value when a time is picked, not now, so content typed in between is
  // kept. The picked time is optional because the row also allows an unspecified time.
  m_startTime->setArgs(ClockTimeArgs{.selectedTime = pTask.startTime,
                                     .clockTime = pTask.startTime,
                                     .onTimeSelected =
                                         [controller](std::optional<model::DateTime> picked) {
                                           controller->setValue(
                                               engine::withStartClock(controller->value(), picked));
                                         },
                                     .enableUnspecifiedTime = true});
  if (m_editor) {
    m_editor->setDeleteMessage(pTask.content);
  }
}

void PTaskDetailPage::convert() {
  // The notice is not built for an item with a parent, but this method is public, so the rule is
  // checked here too.
  if (m_controller->parentId()) {
    return;
  }
  state::ProviderContainer* container = &m_context.container;
  engine::PTaskEditController* controller = m_controller.get();
  const PageContext page = m_context.page;
  m_editor->runAndClose(
      "Converting a task",
      [container, controller, page] {
        // Value and plan are read when the action runs, which is how unsaved edits get into the
        // real task. If the conversion throws, the ready result below is not returned.
        PageServices(*container)
            .operations()
            .convertPTaskToTask(controller->value(), controller->plan());
        return Done::ready(page.scheduler, std::monostate{});
      },
      true);
}

}  // namespace qm::pages
