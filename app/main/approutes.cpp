#include "app/main/approutes.h"

#include <string>
#include <utility>

#include "app/shell/idroutes.h"
#include "app/shell/licensespage.h"
#include "app/shell/routepaths.h"
#include "app/shell/routetable.h"
#include "pages/day/multiselectbar.h"
#include "pages/day/mydaypage.h"
#include "pages/day/taskitemdetail.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/progress/progressaccountspage.h"
#include "pages/progress/progresslogspage.h"

namespace qm::app {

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
  table.add(std::string(routes::kLicenseName), std::string(routes::kLicense),
            [](RouteContext& context, const RouteMatch&) { return new LicensesPage(context); });
}

}  // namespace qm::app
