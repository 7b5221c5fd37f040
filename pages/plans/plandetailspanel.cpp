/*
 * Shows a plan's details in an expandable section and starts two actions from one of its rows. A
 * click opens the search for related tasks; a long press, a context-menu request or a menu key
 * asks whether to create a task for today. The event filter sees the row's events first and tells
 * these gestures apart, with m_pressedAt and m_menuKeyEcho carrying state from one event to the
 * next. After a yes, storeTodayTask() stores the task and opens its details.
 */
#include "pages/plans/plandetailspanel.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>

#include "engine/daytaskrows.h"
#include "engine/plantasks.h"
#include "engine/taskdetails.h"
#include "model/settingsmodel.h"
#include "pages/common/commondialogs.h"
#include "pages/common/expandablesection.h"
#include "pages/common/icons.h"
#include "pages/common/listrow.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/openrelatedsearch.h"
#include "pages/tasks/taskitemdetail.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {

PlanDetailsPanel::PlanDetailsPanel(RouteContext& context, const model::Plan& plan,
                                   LeaveEditor leave, QWidget* parent)
    : QWidget(parent), m_context(context), m_plan(plan), m_leave(std::move(leave)) {
  setObjectName(QStringLiteral("planDetailsPanel"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_section = new ExpandableSection(qs(texts.pick("更多", "More")), "planDetailsMore", this);
  column->addWidget(m_section);
  QWidget* content = m_section->content();

  m_related = new ListRow(Icon::search, qs(texts.pick("查看相关任务", "View Related Tasks")),
                          "planDetailsRelated", content);
  m_related->addTrailing(
      makeIconLabel(icons::kNextDay, ui::kRowIconSize, "planDetailsRelatedIcon", m_related));
  m_related->setToolTip(
      plainToolTip(qs(texts.pick("长按可根据此计划创建一个今天的任务",
                                 "Press and hold to create a task for today from this plan"))));
  m_related->setAction([this] { viewRelatedTasks(); });
  // Each event of the row now passes through eventFilter() first; returning true there keeps it
  // from the row, while false lets the row's own click work.
  m_related->installEventFilter(this);
  m_section->contentLayout()->addWidget(m_related);

  // A plan that has no active value gets no row at all, which keeps "not set" apart from "false".
  if (m_plan.model.active) {
    m_active =
        new ListRow(Icon::info, qs(texts.pick("活跃", "Active")), "planDetailsActive", content);
    m_active->setSubtitle(QString::fromLatin1(*m_plan.model.active ? "true" : "false"));
    m_section->contentLayout()->addWidget(m_active);
  }
  m_updated = new ListRow(icons::kHistory, qs(texts.pick("更新时间", "Update At")),
                          "planDetailsUpdatedAt", content);
  m_updated->setSubtitle(
      qs(m_plan.updatedAt ? engine::formatDateTime(*m_plan.updatedAt) : std::string("null")));
  m_created = new ListRow(icons::kHistory, qs(texts.pick("创建时间", "Create At")),
                          "planDetailsCreatedAt", content);
  m_created->setSubtitle(qs(engine::formatDateTime(m_plan.createdAt)));
  m_section->contentLayout()->addWidget(m_updated);
  m_section->contentLayout()->addWidget(m_created);
}

bool PlanDetailsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_related) {
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      // -1 means that no left press is pending. A press of another button also sets it, so a left
      // release after that does not count as a long press.
      m_pressedAt =
          press->button() == Qt::LeftButton ? static_cast<qint64>(press->timestamp()) : -1;
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* release = static_cast<QMouseEvent*>(event);
      const qint64 pressedAt = m_pressedAt;
      // Cleared before the test, so that one press can serve one release at most, however the test
      // ends.
      m_pressedAt = -1;
      // With an interval of 800 ms, a press at 1000 and a release at 1900 give 900, a long press;
      // a release at 1500 gives 500 and goes on to the row as a click. Event timestamps are
      // compared, so a delay in handling the events does not lengthen the hold. Without a pending
      // press this number means nothing, which is why pressedAt is tested too. A release outside
      // the row does not count either.
      const qint64 held = static_cast<qint64>(release->timestamp()) - pressedAt;
      if (release->button() == Qt::LeftButton && pressedAt >= 0 &&
          held >= QGuiApplication::styleHints()->mousePressAndHoldInterval() &&
          m_related->rect().contains(release->position().toPoint())) {
        // Held long enough: the long press, and not the click as well.
        createTodayTask();
        return true;
      }
      break;
    }
    case QEvent::ContextMenu: {
      // One press of the Menu key comes as a context-menu event and a key press as well (the
      // X11 window sends both); whichever comes first asks, the other one is its echo.
      const bool byMenuKey =
          static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
      if (byMenuKey && m_menuKeyEcho) {
        m_menuKeyEcho = false;
        return true;
      }
      // A request from the mouse has no key press as its twin, so it does not arm the flag; the
      // next Menu key is then taken as a new request.
      if (byMenuKey) {
        expectMenuKeyEcho();
      }
      createTodayTask();
      return true;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // The keypad flag is removed because the Shift+F10 test below compares for equality;
      // Ctrl+Shift+F10 still fails it.
      const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
      if (key->key() == Qt::Key_Menu) {
        if (m_menuKeyEcho) {
          m_menuKeyEcho = false;
          return true;
        }
        expectMenuKeyEcho();
        createTodayTask();
        return true;
      }
      if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        createTodayTask();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void PlanDetailsPanel::expectMenuKeyEcho() {
  // Both events of one press are delivered in the same pass over the window system's events;
  // a press that comes later is a press of its own.
  m_menuKeyEcho = true;
  // If no echo comes, the timer drops the flag, which would otherwise swallow the next real press.
  // With this as its context, the timer does nothing once the panel is gone.
  QTimer::singleShot(0, this, [this] { m_menuKeyEcho = false; });
}

void PlanDetailsPanel::viewRelatedTasks() {
  // The identifier is copied into the callback, so that building the query does not depend on the
  // panel still being there.
  const model::UuidBytes plan = m_plan.uuid;
  openRelatedSearch(m_context, m_leave, [plan](model::SearchModel query) {
    query.planPk = plan;
    return query;
  });
}

void PlanDetailsPanel::createTodayTask() {
  const services::AppLocalizations& texts = m_context.page.texts;
  // The answer comes through a callback, and the panel may have been destroyed by then; the
  // guarded pointer is null in that case and the answer is dropped.
  QPointer<PlanDetailsPanel> self(this);
  showConfirmDialog(
      m_context.page.dialogs, texts, texts.pick("创建任务", "Create Task for Today"),
      texts.pick("根据此计划创建一个今天的任务？", "Create a task for today based on this plan?"),
      texts.pick("添加", "Add"), [self](std::optional<bool> answer) {
        // Only an explicit yes goes on: a refusal (false) and a dialog closed without an answer
        // (no value) both leave everything as it was.
        if (self && answer == true) {
          self->storeTodayTask();
        }
      });
}

void PlanDetailsPanel::storeTodayTask() {
  const PageContext& page = m_context.page;
  runPageAction(page, "Creating today's task from a plan", [this, &page] {
    const PageServices services(m_context.container);
    // Read at the moment of storing, so a time zone changed in the settings while the panel was
    // open is used; it may also be unset.
    const std::optional<std::string> zone =
        m_context.container.read(services::settingsProvider).timezone;
    const engine::TodayTaskOutcome outcome = services.plans().createTodayTask(m_plan, zone);
    if (outcome.reminderError) {
      // The task is stored; only its reminder is missing.
      page.snackbars.showSnackbar(engine::dayListErrorText(outcome.reminderError, page.texts),
                                  SnackbarKind::error);
    }
    // Reached even when the reminder failed, since the task exists by then; an exception from
    // createTodayTask() skips it, as there is no identifier to show.
    showTaskDetail(m_context, outcome.uuid);
  });
}

}  // namespace qm::pages
