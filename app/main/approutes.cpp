#include "app/main/approutes.h"

#include <string>

#include "app/shell/licensespage.h"
#include "app/shell/routepaths.h"
#include "app/shell/routetable.h"

namespace qm::app {

void registerAppRoutes(RouteTable& table) {
  table.add(std::string(routes::kLicenseName), std::string(routes::kLicense),
            [](RouteContext& context, const RouteMatch&) { return new LicensesPage(context); });
}

}  // namespace qm::app
