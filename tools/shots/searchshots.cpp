/*
 * Builds the shots of the search page and of the details panels of an account and of a plan. The
 * search shots go through openSearch, which seeds the reports, opens the shell at home, puts a
 * query into the search provider and then pushes the search page. The details shots open the shell
 * themselves and expand the panel's section. Pages fill in through the event loop, so settle is
 * called after a navigation, and again where a later step depends on the new layout.
 */
#include "tools/shots/searchshots.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/taskprogressdao.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "pages/common/expandablesection.h"
#include "pages/common/pageheader.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/uimetrics.h"
#include "pages/plans/plandetailspanel.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/progress/progressdetailspanel.h"
#include "pages/search/searchpage.h"
#include "state/providercontainer.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using namespace std::chrono_literals;

// Weeks back, so that no day list of the other shots shows them.
constexpr int kFirstDay = -90;
// More than one page of 20 even without the report in the trash, which leaves 25.
constexpr int kReports = 26;

// The reports the search finds, once per database: a page of 20 and more, most with time
// taken, one in the trash.
void seedReports(ShotDatabase& shots) {
  // Remembers the databases already filled by address, so that further search shots over the same
  // one don't add the reports again.
  static std::set<const ShotDatabase*> seeded;
  if (!seeded.insert(&shots).second) {
    return;
  }
  data::IndependentTasksDao tasks(shots.database());
  const model::DateTime today = model::nowInZone(std::nullopt);
  std::vector<model::Task> reports;
  for (int i = 0; i < kReports; ++i) {
    model::Task task;
    task.content = "Weekly report 周报 " + std::to_string(i + 1);
    // One report a week, from day -90 for i = 0 to day +85 for i = 25. As 90 is no multiple of 7,
    // none falls on today: i = 12 gives day -6 and i = 13 gives day +1.
    task.date = today.plusDays(kFirstDay + 7 * i);
    // Cycles through 9:30, 10:30 and 11:30. The date part is the same for each report, as the day
    // itself is held in task.date.
    task.startTime = model::DateTime::local(0, 1, 1, 9 + i % 3, 30);
    task.seq = 1024 + i;
    task.tag = {"work"};
    // Open for i = 0, 4, 8 and so on up to 24, which makes 7 open reports and 19 done ones.
    task.done = i % 4 != 0;
    // The second to last report is the one in the trash. It is also an open one, since 24 is a
    // multiple of 4.
    task.deleted = i == 24;
    task.createdAt = model::DateTime::nowLocal();
    // Leaves i = 1, 6, 11, 16 and 21 without a style, so 21 of the 26 have time taken. The minutes
    // cycle through 25, 30, 35 and 40; i = 7, for example, gives 25 + 5 * 3 = 40.
    if (i % 5 != 1) {
      model::StyleModel style;
      style.timeTaken = std::chrono::minutes(25 + 5 * (i % 4));
      task.style = style;
    }
    reports.push_back(task);
  }
  tasks.insertTasks(reports);
}

void settle() {
  // Handling an event may post further ones, so a single pass may not be enough. The count is
  // fixed: the function returns after 30 passes whether or not work is left.
  for (int i = 0; i < 30; ++i) {
    QApplication::processEvents();
  }
}

// Returns null if the current page isn't the search page once the events have run, so a caller
// that goes on to use the page has to test it.
pages::SearchPage* openSearch(Stage& stage, const model::SearchModel& query) {
  seedReports(stage.database);
  ShellStage shell = showShell(stage, std::string(pages::routes::kHome));
  // Set before the push, so that the page finds this query when it is built and needs no second
  // search.
  shell.container.notifier(engine::searchProvider).set(query);
  shell.router.push(std::string(pages::routes::kSearch));
  settle();
  return qobject_cast<pages::SearchPage*>(shell.window.pages()->currentPage());
}

model::SearchModel keyword(const std::string& text) {
  model::SearchModel query;
  query.keyword = text;
  return query;
}

}  // namespace

std::vector<Shot> searchShots() {
  std::vector<Shot> shots;
  // A default SearchModel is set explicitly, which replaces a query that the provider may hold.
  shots.push_back(
      {"search-empty", [](Stage& stage) { openSearch(stage, model::SearchModel{}); }, false});
  shots.push_back(
      {"search-results", [](Stage& stage) { openSearch(stage, keyword("report")); }, true});
  shots.push_back({"search-collapsed",
                   [](Stage& stage) {
                     // Each report carries the tag "work", so the tag narrows nothing among them,
                     // while includeDeleted lets in the one from the trash. The query thus has
                     // three fields set for the collapsed header to sum up.
                     model::SearchModel query = keyword("report");
                     query.includeDeleted = true;
                     query.tags = std::vector<std::string>{"work"};
                     pages::SearchPage* page = openSearch(stage, query);
                     if (page) {
                       QScrollBar* bar = page->scrollArea()->verticalScrollBar();
                       bar->setValue(bar->maximum());
                       // Lets the page react to the new scroll position before the picture is
                       // taken.
                       settle();
                     }
                   },
                   false});
  // Opened from an account's More panel: the account it keeps is named above the bar.
  shots.push_back({"search-of-account",
                   [](Stage& stage) {
                     // Read straight from the database, before the shell exists. Without an
                     // account the query keeps no id and the page opens as with the default query.
                     model::SearchModel query;
                     const auto accounts =
                         data::TaskProgressDao(stage.database.database()).getSituations();
                     if (!accounts.empty()) {
                       query.pgrId = accounts.front().uuid;
                     }
                     openSearch(stage, query);
                   },
                   true});
  shots.push_back({"search-no-results",
                   [](Stage& stage) { openSearch(stage, keyword("holiday 假期")); }, false});
  shots.push_back({"search-no-results-narrowest",
                   [](Stage& stage) {
                     // Resized before the page is opened, so that the page is laid out at the
                     // smallest size from the start.
                     stage.window.resize(pages::ui::kWindowMinWidth, pages::ui::kWindowMinHeight);
                     openSearch(stage, keyword("holiday 假期"));
                   },
                   true});
  shots.push_back(
      {"progress-details",
       [](Stage& stage) {
         ShellStage shell = showShell(stage, std::string(pages::routes::kProgress));
         const auto accounts = data::TaskProgressDao(stage.database.database()).getSituations();
         if (accounts.empty()) {
           return;
         }
         // The editor is pushed over the list and needs the events to run before it can be found
         // as the current page.
         shell.router.push(pages::routes::progressEditLocation(*accounts.front().uuid));
         settle();
         auto* editor =
             qobject_cast<pages::ProgressAccountEditor*>(shell.window.pages()->currentPage());
         if (!editor) {
           return;
         }
         // Expanding makes the body taller. The events have to run before the scroll below, or the
         // scroll bar's maximum would still be that of the closed section.
         editor->details()->section()->setExpanded(true);
         settle();
         if (auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("editorBodyArea"))) {
           scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
         }
       },
       true});
  shots.push_back({"plan-details",
                   [](Stage& stage) {
                     ShellStage shell = showShell(stage, std::string(pages::routes::kHome));
                     // A copy changed in memory and not written back. The fixed update time keeps
                     // that part of the picture the same from run to run.
                     model::Plan plan = stage.database.firstPlan();
                     plan.model.active = true;
                     plan.updatedAt = model::DateTime::local(2026, 12, 14, 9, 5);
                     // The plan is captured by value, so the builder doesn't depend on a local of
                     // this function.
                     shell.router.pushPage([plan](pages::RouteContext& context,
                                                  const pages::RouteMatch&) -> QWidget* {
                       // The panel on a page of its own, as the plan editor shows it at its
                       // end.
                       auto* page = new QWidget;
                       page->setObjectName(QStringLiteral("planDetailsShotPage"));
                       auto* column = new QVBoxLayout(page);
                       column->setContentsMargins(0, 0, 0, 0);
                       column->setSpacing(0);
                       column->addWidget(new pages::PageHeader(context, plan.behavior(), page));
                       // The callback receives the step to continue with and runs it at once, with
                       // nothing to save or ask beforehand.
                       auto* panel = new pages::PlanDetailsPanel(
                           context, plan, [](std::function<void()> next) { next(); }, page);
                       panel->section()->setExpanded(true);
                       auto* body = new QVBoxLayout();
                       body->setContentsMargins(pages::ui::kPageMargin, pages::ui::kGap16,
                                                pages::ui::kPageMargin, pages::ui::kGap16);
                       body->addWidget(panel);
                       // Takes up the spare height, so that the panel keeps its own height at the
                       // top of the body.
                       body->addStretch(1);
                       column->addLayout(body, 1);
                       return page;
                     });
                     settle();
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
