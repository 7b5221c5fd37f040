#include "pages/tasks/openrelatedsearch.h"

#include <string>
#include <utility>

#include "engine/providers.h"
#include "pages/common/pageservices.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "state/providercontainer.h"

namespace qm::pages {

void openRelatedSearch(RouteContext& context, const LeaveEditor& leave, SearchChange change) {
  if (!leave || !change) {
    return;
  }
  // Copies of what outlives the editor: a discarded editor is gone before the search opens.
  state::ProviderContainer* container = &context.container;
  Router* router = &context.router;
  const PageContext page = context.page;
  leave([container, router, page, change = std::move(change)] {
    runPageAction(page, "Opening the related search", [&] {
      // The query as it is once the editor is left, with the record's criterion.
      container->notifier(engine::searchProvider)
          .set(change(container->read(engine::searchProvider)));
      router->push(std::string(routes::kSearch));
    });
  });
}

}  // namespace qm::pages
