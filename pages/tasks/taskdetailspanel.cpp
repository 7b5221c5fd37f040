/*
 * Fills the "More" section of a details page with the plan row and the dates of a task or a
 * potential task. The first constructor builds the section and the bare plan row; the other two
 * delegate to it, remember their controller in m_task or m_pTask, and add their own rows and
 * action. Steps to a plan page go through m_leave, with the navigation in the callback passed to
 * it. That callback may run after the panel is gone, so it does not capture the panel.
 */
#include "pages/tasks/taskdetailspanel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "engine/ptaskeditcontroller.h"
#include "engine/taskdetails.h"
#include "engine/taskeditcontroller.h"
#include "model/datefunctions.h"
#include "pages/common/expandablesection.h"
#include "pages/common/icons.h"
#include "pages/common/listrow.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {

TaskDetailsPanel::TaskDetailsPanel(RouteContext& context, LeaveEditor leave, QWidget* parent)
    : QWidget(parent), m_context(context), m_leave(std::move(leave)) {
  setObjectName(QStringLiteral("taskDetailsPanel"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_section = new ExpandableSection(qs(texts.pick("更多", "More")), "taskDetailsMore", this);
  column->addWidget(m_section);
  m_plan = new ListRow(icons::kPlan, qs(texts.pick("计划", "Plan")), "taskDetailsPlan",
                       m_section->content());
  m_section->contentLayout()->addWidget(m_plan);
}

TaskDetailsPanel::TaskDetailsPanel(RouteContext& context, engine::TaskEditController& controller,
                                   LeaveEditor leave, QWidget* parent)
    : TaskDetailsPanel(context, std::move(leave), parent) {
  m_task = &controller;
  const services::AppLocalizations& texts = context.page.texts;
  QWidget* content = m_section->content();
  // One value decides subtitle, icon and action, so they agree: with a plan the row has a chevron
  // and opens it, without one it has a plus and creates it.
  const bool hasPlan = controller.value().planPk.has_value();
  if (!hasPlan) {
    m_plan->setSubtitle(
        qs(texts.pick("没有对应计划，可根据当前任务创建一个",
                      "No corresponding plan, you can create one based on this task")));
    m_plan->setSubtitleLines(2);
  }
  auto* end = makeIconLabel(hasPlan ? Icon::chevronRight : Icon::add, ui::kRowIconSize,
                            "taskDetailsPlanIcon", m_plan);
  m_plan->addTrailing(end);
  m_plan->setAction([this, hasPlan] { hasPlan ? openPlan() : createPlan(); });
  m_updated = new ListRow(icons::kHistory, qs(texts.pick("更新时间", "Update At")),
                          "taskDetailsUpdatedAt", content);
  m_created = new ListRow(icons::kHistory, qs(texts.pick("创建时间", "Create At")),
                          "taskDetailsCreatedAt", content);
  m_section->contentLayout()->addWidget(m_updated);
  m_section->contentLayout()->addWidget(m_created);
  // refreshTask writes to both date rows, so the listener and the first call come after they are
  // built.
  m_onDraft = controller.addListener([this] { refreshTask(); });
  refreshTask();
}

TaskDetailsPanel::TaskDetailsPanel(RouteContext& context, engine::PTaskEditController& controller,
                                   LeaveEditor leave, QWidget* parent)
    : TaskDetailsPanel(context, std::move(leave), parent) {
  m_pTask = &controller;
  const services::AppLocalizations& texts = context.page.texts;
  m_plan->addTrailing(
      makeIconLabel(Icon::chevronRight, ui::kRowIconSize, "taskDetailsPlanIcon", m_plan));
  m_plan->setAction([this] { openPlan(); });
  m_day = new ListRow(Icon::event, qs(texts.pick("对应日期", "Which Day")), "taskDetailsWhichDay",
                      m_section->content());
  // Set once and without a listener, since the page around the panel offers no way to change the
  // day.
  m_day->setSubtitle(qs(model::dateKey(controller.value().whichDay)));
  m_section->contentLayout()->addWidget(m_day);
}

void TaskDetailsPanel::refreshTask() {
  const model::Task& task = m_task->value();
  // A task without an update time shows the text "null"; the creation time is not optional and
  // needs no such case.
  m_updated->setSubtitle(
      qs(task.updatedAt ? engine::standardDateTimeText(*task.updatedAt) : std::string("null")));
  m_created->setSubtitle(qs(engine::standardDateTimeText(task.createdAt)));
}

void TaskDetailsPanel::openPlan() {
  // The potential task's planPk is wrapped in an optional so that both branches have the same
  // type.
  const std::optional<model::UuidBytes> plan =
      m_pTask ? std::optional<model::UuidBytes>(m_pTask->value().planPk) : m_task->value().planPk;
  // Without a plan the method returns before m_leave, so the user is not asked about unsaved
  // changes for nothing.
  if (!plan) {
    return;
  }
  Router* router = &m_context.router;
  const std::string location = routes::planEditLocation(*plan);
  m_leave([router, location] { router->push(location); });
}

void TaskDetailsPanel::createPlan() {
  engine::TaskEditController* controller = m_task;
  // Copies of what outlives the page: a discarded editor is gone before the plan is made.
  Router* router = &m_context.router;
  state::ProviderContainer* container = &m_context.container;
  const PageContext page = m_context.page;
  m_leave([controller, router, container, page] {
    // After the question the task as loaded is the one kept: saved, or as it was.
    const model::Task task = controller->initial();
    std::optional<model::UuidBytes> plan;
    // The plan is assigned inside the action and read right after it, so the action has to run
    // before runPageAction returns. If creating fails, it stays empty and no page is pushed.
    runPageAction(page, "Creating a plan from a task",
                  [&] { plan = PageServices(*container).plans().createFromTask(task); });
    if (plan) {
      router->push(routes::planEditLocation(*plan));
    }
  });
}

}  // namespace qm::pages
