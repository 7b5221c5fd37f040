#include "app/main/approutes.h"

#include <QStandardPaths>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/shell/idroutes.h"
#include "app/shell/licensespage.h"
#include "app/shell/routecontext.h"
#include "app/shell/routepaths.h"
#include "app/shell/routetable.h"
#include "engine/providers.h"
#include "engine/syncproviders.h"
#include "model/scheduler.h"
#include "model/serverconfig.h"
#include "pages/common/uiguard.h"
#include "pages/day/multiselectbar.h"
#include "pages/day/mydaypage.h"
#include "pages/day/taskitemdetail.h"
#include "pages/plans/planeditpage.h"
#include "pages/plans/planspage.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/progress/progressaccountspage.h"
#include "pages/progress/progresslogspage.h"
#include "pages/search/searchpage.h"
#include "pages/settings/settingspage.h"
#include "state/providercontainer.h"

namespace qm::app {

namespace {

// The sync and account server rows, read after the page is made: the page shows before the
// database is asked.
std::function<void(std::function<void(const model::ServerConfig&)>)> serverConfigLoader(
    RouteContext& context) {
  state::ProviderContainer* container = &context.container;
  model::Scheduler* scheduler = &context.page.scheduler;
  return [container, scheduler](std::function<void(const model::ServerConfig&)> answer) {
    scheduler->post([container, answer = std::move(answer)] {
      pages::runGuarded("Loading the server configuration", [&] {
        if (data::AppDatabase* database = container->read(engine::databaseProvider)) {
          answer(engine::ServerConfigRepository(*database).load());
        }
      });
    });
  };
}

}  // namespace

void registerAppRoutes(RouteTable& table) {
  // "/" and "/my-task" are one page: dateIsUnspecifiedProvider, which the menu sets, tells
  // which list it shows.
  const RouteFactory myDay = [](RouteContext& context, const RouteMatch&) -> QWidget* {
    pages::MyDayPageLinks links;
    app::RouteContext* page = &context;
    links.openItem = [page](const model::TaskWrapper& item) {
      pages::showTaskItemDetail(*page, item);
    };
    links.openMultiSelect = [page, open = links.openItem] {
      pages::openTaskMultiSelect(*page, open);
    };
    return new pages::MyDayPage(context, std::move(links));
  };
  table.add(std::string(routes::kHomeName), std::string(routes::kHome), myDay);
  table.add(std::string(routes::kMyTaskName), std::string(routes::kMyTask), myDay);
  table.add(std::string(routes::kSearchName), std::string(routes::kSearch),
            [](RouteContext& context, const RouteMatch&) -> QWidget* {
              return new pages::SearchPage(context);
            });
  // "/plans" and "/category/:categoryId" are one page: selectedCatgProvider, which the menu sets,
  // tells which category it shows; the path's id is not read.
  const RouteFactory plans = [](RouteContext& context, const RouteMatch&) -> QWidget* {
    return new pages::PlansPage(context);
  };
  table.add(std::string(routes::kPlansName), std::string(routes::kPlans), plans);
  table.add(std::string(routes::kCategoryName), std::string(routes::kCategory), plans);
  table.add(std::string(routes::kPlanEditName), std::string(routes::kPlanEdit),
            planEditRoute([](RouteContext& context, const RouteMatch&, const model::Plan& plan)
                              -> QWidget* { return new pages::PlanEditPage(context, plan); }));
  table.add(std::string(routes::kProgressName), std::string(routes::kProgress),
            [](RouteContext& context, const RouteMatch&) -> QWidget* {
              return new pages::ProgressAccountsPage(context);
            });
  table.add(std::string(routes::kProgressEditName), std::string(routes::kProgressEdit),
            progressEditRoute([](RouteContext& context, const RouteMatch&,
                                 const model::ProgressDebtModel& account) -> QWidget* {
              return new pages::ProgressAccountEditor(context, account);
            }));
  table.add(std::string(routes::kProgressLogsName), std::string(routes::kProgressLogs),
            progressLogsRoute([](RouteContext& context,
                                 const routes::ProgressLogsArguments& arguments) -> QWidget* {
              return new pages::ProgressLogsPage(context, arguments);
            }));
  table.add(std::string(routes::kSettingsName), std::string(routes::kSettings),
            [](RouteContext& context, const RouteMatch&) -> QWidget* {
              const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
              return new pages::SettingsPage(
                  context, pages::SettingsPageInput{
                               .cacheFolder = std::filesystem::path(cache.toStdString()),
                               .loadServerConfig = serverConfigLoader(context)});
            });
  table.add(std::string(routes::kLicenseName), std::string(routes::kLicense),
            [](RouteContext& context, const RouteMatch&) { return new LicensesPage(context); });
}

}  // namespace qm::app
