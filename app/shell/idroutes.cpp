/*
 * Turns an id in a route's path into a page, or into a not-found page. lookupRoute holds the
 * shared order of steps: read the id, run the builder inside a try block, and fall back when
 * either gives nothing. The other factories wrap a typed page builder in one that fits
 * lookupRoute, so a failed lookup and a failed page end in the same place. The database is read
 * from the container when a page is made, not when the route is set up.
 */
#include "app/shell/idroutes.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/shell/notfoundpage.h"
#include "engine/planproviders.h"
#include "engine/progressaccounts.h"
#include "engine/providers.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/plan.h"
#include "model/progressdebtmodel.h"
#include "pages/common/routecontext.h"
#include "state/providercontainer.h"

namespace qm::app {
namespace {

// Called only from builders that lookupRoute runs inside its try block.
data::AppDatabase& databaseOf(pages::RouteContext& context) {
  data::AppDatabase* database = context.container.read(engine::databaseProvider);
  if (database == nullptr) {
    throw model::StateError("The database is missing");
  }
  return *database;
}

}  // namespace

pages::RouteFactory lookupRoute(std::string parameter, NotFoundTexts texts, IdPageBuilder build) {
  return [parameter = std::move(parameter), texts = std::move(texts), build = std::move(build)](
             pages::RouteContext& context, const pages::RouteMatch& match) -> QWidget* {
    // An id that cannot be read skips the builder and logs nothing.
    if (const std::optional<model::UuidBytes> id = pages::routes::idParameter(match, parameter)) {
      try {
        if (QWidget* page = build(context, match, *id)) {
          return page;
        }
      } catch (const std::exception& e) {
        model::logWarning("The page of " + match.location + " could not be made: " + e.what());
      }
    }
    // Also reached when the builder returned null; only an exception leaves a warning in the log.
    return new NotFoundPage(context, texts.title, texts.message);
  };
}

pages::RouteFactory planEditRoute(PlanPageBuilder build) {
  return lookupRoute(
      "planPk", kPlanNotFound,
      [build = std::move(build)](pages::RouteContext& context, const pages::RouteMatch& match,
                                 const model::UuidBytes& id) -> QWidget* {
        // The plan lives until this lambda returns, so a page must not keep the reference it is
        // given.
        const std::optional<model::Plan> plan = engine::findPlan(databaseOf(context), id);
        return plan ? build(context, match, *plan) : nullptr;
      });
}

pages::RouteFactory progressEditRoute(AccountPageBuilder build) {
  return lookupRoute(
      "progressId", kProgressNotFound,
      [build = std::move(build)](pages::RouteContext& context, const pages::RouteMatch& match,
                                 const model::UuidBytes& id) -> QWidget* {
        const std::optional<model::ProgressDebtModel> account =
            engine::ProgressOperations(databaseOf(context)).getAccount(id);
        return account ? build(context, match, *account) : nullptr;
      });
}

pages::RouteFactory progressLogsRoute(LogsPageBuilder build) {
  return lookupRoute(
      "progressId", kProgressNotFound,
      [build = std::move(build)](pages::RouteContext& context, const pages::RouteMatch& match,
                                 const model::UuidBytes&) -> QWidget* {
        // The account is not looked up here: a well-formed id that no account has still reaches
        // the builder.
        return build(context, pages::routes::progressLogsArguments(match));
      });
}

}  // namespace qm::app
