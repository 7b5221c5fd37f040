#include "app/main/approutes.h"

#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "app/shell/licensespage.h"
#include "app/shell/routepaths.h"
#include "app/shell/routetable.h"
#include "pages/day/mydaypage.h"
#include "pages/settings/settingspage.h"

namespace qm::app {

void registerAppRoutes(RouteTable& table) {
  // "/" and "/my-task" are one page: dateIsUnspecifiedProvider, which the menu sets, tells
  // which list it shows.
  const RouteFactory myDay = [](RouteContext& context, const RouteMatch&) -> QWidget* {
    return new pages::MyDayPage(context);
  };
  table.add(std::string(routes::kHomeName), std::string(routes::kHome), myDay);
  table.add(std::string(routes::kMyTaskName), std::string(routes::kMyTask), myDay);
  table.add(std::string(routes::kSettingsName), std::string(routes::kSettings),
            [](RouteContext& context, const RouteMatch&) -> QWidget* {
              const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
              return new pages::SettingsPage(
                  context, pages::SettingsPageInput{
                               .cacheFolder = std::filesystem::path(cache.toStdString()),
                               .loadServerConfig = {}});
            });
  table.add(std::string(routes::kLicenseName), std::string(routes::kLicense),
            [](RouteContext& context, const RouteMatch&) { return new LicensesPage(context); });
}

}  // namespace qm::app
