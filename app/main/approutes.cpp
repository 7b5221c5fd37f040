#include "app/main/approutes.h"

#include <string>
#include <utility>

#include "app/shell/licensespage.h"
#include "app/shell/routepaths.h"
#include "app/shell/routetable.h"
#include "pages/day/multiselectbar.h"
#include "pages/day/mydaypage.h"
#include "pages/day/taskitemdetail.h"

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
  table.add(std::string(routes::kLicenseName), std::string(routes::kLicense),
            [](RouteContext& context, const RouteMatch&) { return new LicensesPage(context); });
}

}  // namespace qm::app
