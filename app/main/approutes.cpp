/*
 * Fills the route table with a name, a path and a page factory per route. A factory does no work
 * at registration; when called, it makes a new page on the RouteContext it is given. The routes
 * for one plan, one account or progress logs go through planEditRoute, progressEditRoute and
 * progressLogsRoute, whose callbacks receive the item or arguments ready to use. The settings page
 * also gets a loader that reads the server rows later, through the scheduler.
 */
#include "app/main/approutes.h"

#include <QStandardPaths>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/shell/idroutes.h"
#include "app/shell/licensespage.h"
#include "engine/providers.h"
#include "engine/syncproviders.h"
#include "model/scheduler.h"
#include "model/serverconfig.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "pages/common/uiguard.h"
#include "pages/day/mydaypage.h"
#include "pages/day/taskselectkind.h"
#include "pages/plans/planeditpage.h"
#include "pages/plans/planspage.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/progress/progressaccountspage.h"
#include "pages/progress/progresslogspage.h"
#include "pages/search/searchpage.h"
#include "pages/settings/settingspage.h"
#include "pages/tasks/taskitemdetail.h"
#include "state/providercontainer.h"

namespace qm::app {

namespace {

// The sync and account server rows, read after the page is made: the page shows before the
// database is asked.
std::function<void(std::function<void(const model::ServerConfig&)>)> serverConfigLoader(
    pages::RouteContext& context) {
  // The loader keeps these two addresses, not the context, so both objects must still exist when
  // the posted task runs.
  state::ProviderContainer* container = &context.container;
  model::Scheduler* scheduler = &context.page.scheduler;
  return [container, scheduler](std::function<void(const model::ServerConfig&)> answer) {
    // The answer moves into the task because this call returns before the task runs.
    scheduler->post([container, answer = std::move(answer)] {
      pages::runGuarded("Loading the server configuration", [&] {
        // With a null database, or when load throws, the answer is not called at all, so the page
        // has to cope with hearing nothing.
        if (data::AppDatabase* database = container->read(engine::databaseProvider)) {
          // The repository is a temporary that ends with this statement; the answer should copy
          // what it keeps from the reference.
          answer(engine::ServerConfigRepository(*database).load());
        }
      });
    });
  };
}

}  // namespace

void registerAppRoutes(pages::RouteTable& table) {
  // "/" and "/my-task" are one page: dateIsUnspecifiedProvider, which the menu sets, tells
  // which list it shows.
  const pages::RouteFactory myDay = [](pages::RouteContext& context,
                                       const pages::RouteMatch&) -> QWidget* {
    pages::MyDayPageLinks links;
    // The links are called after this factory has returned, so they hold the context's address; it
    // must outlive the page.
    pages::RouteContext* page = &context;
    links.openItem = [page](const model::TaskWrapper& item) {
      pages::showTaskItemDetail(*page, item);
    };
    // Copies openItem, so it has to be assigned first: captured earlier, the copy would be an
    // empty function. Items opened from the multi-select thus take the same way as those opened
    // from the page.
    links.openMultiSelect = [page, open = links.openItem] {
      pages::openTaskMultiSelect(*page, open);
    };
    return new pages::MyDayPage(context, std::move(links));
  };
  // Both names share the factory, not a page: each call makes its own MyDayPage.
  table.add(std::string(pages::routes::kHomeName), std::string(pages::routes::kHome), myDay);
  table.add(std::string(pages::routes::kMyTaskName), std::string(pages::routes::kMyTask), myDay);
  table.add(std::string(pages::routes::kSearchName), std::string(pages::routes::kSearch),
            [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
              return new pages::SearchPage(context);
            });
  // "/plans" and "/category/:categoryId" are one page: selectedCatgProvider, which the menu sets,
  // tells which category it shows; the path's id is not read.
  const pages::RouteFactory plans = [](pages::RouteContext& context,
                                       const pages::RouteMatch&) -> QWidget* {
    return new pages::PlansPage(context);
  };
  table.add(std::string(pages::routes::kPlansName), std::string(pages::routes::kPlans), plans);
  table.add(std::string(pages::routes::kCategoryName), std::string(pages::routes::kCategory),
            plans);
  table.add(std::string(pages::routes::kPlanEditName), std::string(pages::routes::kPlanEdit),
            planEditRoute([](pages::RouteContext& context, const pages::RouteMatch&,
                             const model::Plan& plan) -> QWidget* {
              return new pages::PlanEditPage(context, plan);
            }));
  table.add(std::string(pages::routes::kProgressName), std::string(pages::routes::kProgress),
            [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
              return new pages::ProgressAccountsPage(context);
            });
  table.add(std::string(pages::routes::kProgressEditName),
            std::string(pages::routes::kProgressEdit),
            progressEditRoute([](pages::RouteContext& context, const pages::RouteMatch&,
                                 const model::ProgressDebtModel& account) -> QWidget* {
              return new pages::ProgressAccountEditor(context, account);
            }));
  table.add(
      std::string(pages::routes::kProgressLogsName), std::string(pages::routes::kProgressLogs),
      progressLogsRoute([](pages::RouteContext& context,
                           const pages::routes::ProgressLogsArguments& arguments) -> QWidget* {
        return new pages::ProgressLogsPage(context, arguments);
      }));
  table.add(std::string(pages::routes::kSettingsName), std::string(pages::routes::kSettings),
            [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
              // Asked whenever a settings page is made, not at registration. If Qt can't determine
              // the folder, the string and so the path are empty.
              const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
              return new pages::SettingsPage(
                  context, pages::SettingsPageInput{
                               .cacheFolder = std::filesystem::path(cache.toStdString()),
                               .loadServerConfig = serverConfigLoader(context)});
            });
  // This lambda names no return type: it yields a LicensesPage pointer, which converts to the
  // widget pointer that factories return.
  table.add(std::string(pages::routes::kLicenseName), std::string(pages::routes::kLicense),
            [](pages::RouteContext& context, const pages::RouteMatch&) {
              return new LicensesPage(context);
            });
}

}  // namespace qm::app
