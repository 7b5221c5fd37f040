#pragma once

#include <functional>
#include <string>

#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"

class QWidget;

namespace qm::model {
struct Plan;
struct ProgressDebtModel;
}  // namespace qm::model

// The factories of the routes whose page shows one stored item. Each reads the id of its path
// and looks the item up when the page is made; while there is no item (an id that is not the
// route form of a 16-byte id, an id nothing has, a lookup that failed) the route shows its
// not-found page, whose texts exist in English only.
namespace qm::app {

struct NotFoundTexts {
  std::string title;
  std::string message;
};

inline const NotFoundTexts kPlanNotFound{"Plan Not Found", "Plan not found"};
inline const NotFoundTexts kProgressNotFound{"Progress Debt Not Found", "Progress debt not found"};

// The page for the id in the parameter, or null when there is nothing to show for it.
using IdPageBuilder = std::function<QWidget*(pages::RouteContext&, const pages::RouteMatch&,
                                             const model::UuidBytes&)>;
pages::RouteFactory lookupRoute(std::string parameter, NotFoundTexts texts, IdPageBuilder build);

// "/plan/:planPk/edit": the plan by its uuid (getPlanByUuid).
using PlanPageBuilder =
    std::function<QWidget*(pages::RouteContext&, const pages::RouteMatch&, const model::Plan&)>;
pages::RouteFactory planEditRoute(PlanPageBuilder build);

// "/progress/:progressId": the progress account by its uuid.
using AccountPageBuilder = std::function<QWidget*(pages::RouteContext&, const pages::RouteMatch&,
                                                  const model::ProgressDebtModel&)>;
pages::RouteFactory progressEditRoute(AccountPageBuilder build);

// "/progress/:progressId/logs": the account id with the mode and unit of the query; an id that
// cannot be read shows the account's not-found page.
using LogsPageBuilder =
    std::function<QWidget*(pages::RouteContext&, const pages::routes::ProgressLogsArguments&)>;
pages::RouteFactory progressLogsRoute(LogsPageBuilder build);

}  // namespace qm::app
