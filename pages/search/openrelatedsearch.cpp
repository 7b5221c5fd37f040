#include "pages/search/openrelatedsearch.h"

#include <string>
#include <utility>

#include "app/shell/routecontext.h"
#include "app/shell/routepaths.h"
#include "app/shell/router.h"
#include "engine/providers.h"
#include "pages/day/dayservices.h"
#include "state/providercontainer.h"

namespace qm::pages {

void openRelatedSearch(app::RouteContext& context, const LeaveEditor& leave, SearchChange change) {
  if (!leave || !change) {
    return;
  }
  // Copies of what outlives the editor: a discarded editor is gone before the search opens.
  state::ProviderContainer* container = &context.container;
  app::Router* router = &context.router;
  const PageContext page = context.page;
  leave([container, router, page, change = std::move(change)] {
    runDayAction(page, "Opening the related search", [&] {
      // The query as it is once the editor is left, with the record's criterion.
      container->notifier(engine::searchProvider)
          .set(change(container->read(engine::searchProvider)));
      router->push(std::string(app::routes::kSearch));
    });
  });
}

}  // namespace qm::pages
