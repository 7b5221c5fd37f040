/*
 * Stages the detail pages of a task and of a potential task, using rows this code adds to the shot
 * database itself. Seeding runs once for each database and leaves the key of the trashed task in a
 * variable shared with the staging that needs it. The other stagings choose a day, wait for its
 * list, open its first task row and cast the resulting page to the kind they expect before
 * changing it. The trashed task has no row to open, so its page is pushed on the router directly.
 */
#include "tools/shots/taskdetailshots.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/dayselection.h"
#include "engine/ptaskeditcontroller.h"
#include "engine/taskdetails.h"
#include "engine/taskeditcontroller.h"
#include "model/datefunctions.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/ptask.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "pages/common/contentfield.h"
#include "pages/common/expandablesection.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/day/mydaypage.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/ptaskdetailpage.h"
#include "pages/tasks/taskdetailpage.h"
#include "pages/tasks/taskdetailspanel.h"
#include "state/providercontainer.h"
#include "tools/shots/dayshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

// The days of this file's tasks, counted from today, apart from the days of the day shots.
constexpr int kTaskDay = -2;
constexpr int kPreviewDay = 10;

// Negative counts go back: with today the 10th, -2 gives the 8th and 10 gives the 20th.
model::DateTime dayFromToday(int days) {
  return model::nowInZone(std::nullopt).plusDays(days);
}

// The task in the trash, which no day list shows.
std::optional<model::UuidBytes> trashedTask;

// Called at the start of every staging here, while the runs for each language and theme share one
// database. The set remembers databases by address; without it each run would add the same tasks
// again and the day would fill with duplicates.
void seedDetails(ShotDatabase& shots) {
  static std::set<const ShotDatabase*> seeded;
  if (!seeded.insert(&shots).second) {
    return;
  }
  data::AppDatabase& database = shots.database();
  data::IndependentTasksDao tasks(database);
  // A timed task with its reminder on, but on a past day: the page says why it will not remind.
  model::Task task;
  task.content = "Call the bank about the card 给银行打电话";
  task.date = dayFromToday(kTaskDay);
  // Only the 9:30 matters here, since the day is in the date field; year, month and day are
  // fillers.
  task.startTime = model::DateTime::local(0, 1, 1, 9, 30);
  task.seq = 1024;
  task.createdAt = model::DateTime::nowLocal();
  task.tag = {"errand"};
  model::StyleModel style;
  style.reminder = true;
  style.timeTaken = std::chrono::minutes(20);
  task.style = style;
  tasks.insertTask(task);

  // Starts as a copy, so the start time and the tag carry over. Resetting the style drops the
  // reminder and the duration.
  model::Task trashed = task;
  trashed.content = "Renew the gym card 续办健身卡";
  trashed.date = dayFromToday(1);
  trashed.deleted = true;
  trashed.style.reset();
  // The returned key is the one way back to this task, as no list leads to it.
  trashedTask = tasks.insertTask(trashed);

  data::PlanInfosDao plans(database);
  model::PlanModel definition = model::PlanModel::create(model::Json("Clean the flat 打扫房间"));
  model::StyleModel planStyle;
  planStyle.timeTaken = std::chrono::minutes(45);
  definition.style = planStyle;
  // The plan goes in first because the preview below has to carry its key.
  const model::UuidBytes plan =
      plans.insertPlan(model::Plan::create(definition, model::UuidBytes::zero(), 9000, std::nullopt,
                                           std::nullopt, model::DateTime::nowUtc(), std::nullopt));
  data::PotentialTasksDao previews(database);
  model::PTask preview;
  preview.planPk = plan;
  preview.content = "Clean the flat 打扫房间";
  preview.whichDay = dayFromToday(kPreviewDay);
  preview.startTime = model::DateTime::local(0, 1, 1, 10, 0);
  preview.seq = 9000;
  // The parent is inserted on its own, ahead of its sub-tasks, because they link to the key that
  // this call returns. One row goes in, so front is its key.
  const model::UuidBytes parent = previews.insertPotentialTasks({preview}).front();
  std::vector<model::PTask> subs;
  for (const char* content : {"Kitchen 厨房", "Windows 窗户"}) {
    // The copy brings the plan and the day along; the start time is cleared so that only the
    // parent has one.
    model::PTask sub = preview;
    sub.content = content;
    sub.startTime.reset();
    sub.link = model::LinkModel{};
    sub.link->parentId = parent;
    // The size is read before the push, so the two sub-tasks get 9001 and 9002, right after the
    // parent's 9000.
    sub.seq = 9000 + static_cast<std::int64_t>(subs.size()) + 1;
    subs.push_back(sub);
  }
  previews.insertPotentialTasks(subs);
}

// Opens the page of the first row of the day, after the day list settled.
QWidget* openFirstRow(Stage& stage, int daysFromToday) {
  // Returns null when there is no day page. When the day has no task row nothing is opened and the
  // current page is returned as it is, so callers must check the type of what they get.
  seedDetails(stage.database);
  DayStage day = showDayPage(stage, std::string(pages::routes::kHome),
                             [daysFromToday](state::ProviderContainer& container) {
                               engine::chooseDay(container, dayFromToday(daysFromToday));
                             });
  if (!day.page) {
    return nullptr;
  }
  pages::DayTaskList* list = day.page->list();
  // The wait is bounded by passes, not by time: a list that is still loading after 200 of them is
  // used with the rows it has.
  for (int i = 0; i < 200 && list->isLoading(); ++i) {
    QApplication::processEvents();
  }
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    // The list also holds rows of other kinds, which are passed over. The loop ends after the
    // first open, so just one page is opened.
    if (list->model()->rowAt(row).kind == engine::DayListRowKind::task) {
      list->open(row);
      break;
    }
  }
  // Gives the opened page time to be built and laid out before it is handed back.
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
  }
  return day.shell.window.pages()->currentPage();
}

// Accepts null, so callers can pass on a page's panel without checking it.
void expandMore(pages::TaskDetailsPanel* panel) {
  if (panel) {
    panel->section()->setExpanded(true);
  }
}

}  // namespace

std::vector<Shot> taskDetailShots() {
  std::vector<Shot> shots;
  shots.push_back({"task-edit",
                   [](Stage& stage) {
                     // The cast gives null for a page of another kind; the shot then shows
                     // whatever is in the window.
                     auto* page =
                         qobject_cast<pages::TaskDetailPage*>(openFirstRow(stage, kTaskDay));
                     if (page) {
                       expandMore(page->detailsPanel());
                     }
                   },
                   true});
  shots.push_back(
      {"task-edit-changed",
       [](Stage& stage) {
         auto* page = qobject_cast<pages::TaskDetailPage*>(openFirstRow(stage, kTaskDay));
         if (!page) {
           return;
         }
         engine::TaskEditController& controller = page->controller();
         model::Task next = controller.value();
         next.content += " (before noon)";
         controller.setValue(next);
         // Starts from the controller's value rather than from next, so it builds on whatever the
         // controller holds after the first change.
         controller.setValue(engine::withDone(controller.value(), true));
         expandMore(page->detailsPanel());
         // The expanded section makes the page taller, and the scroll bar learns its new maximum
         // only when the layout has run. Scrolling before these passes would stop at the old end.
         for (int i = 0; i < 10; ++i) {
           QApplication::processEvents();
         }
         if (auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("editorBodyArea"))) {
           scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
         }
       },
       false});
  // A second line typed into the content, the field focused: it grows to both lines, whole.
  shots.push_back(
      {"task-edit-two-lines",
       [](Stage& stage) {
         auto* page = qobject_cast<pages::TaskDetailPage*>(openFirstRow(stage, kTaskDay));
         if (!page) {
           return;
         }
         QPlainTextEdit* text = page->contentField()->editor();
         text->setFocus(Qt::TabFocusReason);
         // Text is inserted at the cursor, so it has to be at the end first; the leading line
         // break then starts the second line.
         text->moveCursor(QTextCursor::End);
         text->insertPlainText(QString::fromUtf8("\nAsk for a new PIN, quickly 补办密码"));
         for (int i = 0; i < 10; ++i) {
           QApplication::processEvents();
         }
       },
       true});
  shots.push_back({"task-edit-deleted",
                   [](Stage& stage) {
                     // Has to come first: it fills the trashed task's key, which is dereferenced
                     // below.
                     seedDetails(stage.database);
                     ShellStage shell = showShell(stage, std::string(pages::routes::kHome));
                     std::optional<model::Task> task =
                         data::IndependentTasksDao(stage.database.database()).getTask(*trashedTask);
                     if (!task) {
                       return;
                     }
                     // The builder holds its own copy of the task, so it does not depend on the
                     // locals of this staging.
                     shell.router.pushPage([task = *task](pages::RouteContext& context,
                                                          const pages::RouteMatch&) -> QWidget* {
                       return new pages::TaskDetailPage(context, task);
                     });
                     for (int i = 0; i < 20; ++i) {
                       QApplication::processEvents();
                     }
                   },
                   false});
  shots.push_back({"ptask-detail",
                   [](Stage& stage) {
                     auto* page =
                         qobject_cast<pages::PTaskDetailPage*>(openFirstRow(stage, kPreviewDay));
                     // The page serves only as the condition: the extra passes are skipped when
                     // the row did not lead to a potential-task page.
                     for (int i = 0; page && i < 20; ++i) {
                       QApplication::processEvents();
                     }
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
