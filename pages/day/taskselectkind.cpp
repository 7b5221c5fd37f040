/*
 * Gives the generic multi-select page what is particular to tasks: the selection and all-selected
 * providers, the list to show, the uuids it holds, and the wording and running of the bulk delete.
 * openTaskMultiSelect pushes a page whose builder wraps a new TaskSelectKind in a MultiSelectBar.
 * The kind keeps no list or selection of its own, so the container passed to each call is the
 * source of both.
 */
#include "pages/day/taskselectkind.h"

#include <optional>
#include <utility>

#include "engine/providers.h"
#include "pages/common/multiselectbar.h"
#include "pages/common/pageservices.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/tasks/daytasklist.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

const state::NotifierProvider<engine::SelectionNotifier>& TaskSelectKind::selection() const {
  return engine::selectedTasksProvider;
}

const state::Provider<bool>& TaskSelectKind::allSelected() const {
  return engine::isAllSelectedProvider;
}

// Gives an empty vector while the provider has no data, so a caller can't tell loading or failure
// from an empty list. Items without a uuid are skipped: three items with one of them lacking a
// uuid give two entries.
std::vector<model::UuidBytes> TaskSelectKind::listed(state::ProviderContainer& container) const {
  std::vector<model::UuidBytes> uuids;
  const state::AsyncValue<std::vector<model::TaskWrapper>> list =
      container.read(engine::tasksProvider(true));
  if (!list.hasData()) {
    return uuids;
  }
  for (const model::TaskWrapper& item : *list.value()) {
    if (const std::optional<model::UuidBytes> uuid = item.uuidOrNone()) {
      uuids.push_back(*uuid);
    }
  }
  return uuids;
}

QWidget* TaskSelectKind::makeList(const PageContext& context, state::ProviderContainer& container,
                                  QWidget* parent) const {
  DayTaskList::Input input{.selectionMode = true, .askViewDate = {}, .openItem = m_openItem};
  return new DayTaskList(context, container, std::move(input), parent);
}

engine::BulkConfirmTexts TaskSelectKind::deleteTexts(
    std::int64_t count, const services::AppLocalizations& texts) const {
  return engine::deleteTasksConfirmTexts(count, texts);
}

void TaskSelectKind::deleteSelected(state::ProviderContainer& container,
                                    const std::vector<model::UuidBytes>& uuids) const {
  PageServices(container).bulkActions().deleteSelectedTasks(uuids);
}

void openTaskMultiSelect(RouteContext& context,
                         std::function<void(const model::TaskWrapper&)> openItem) {
  // Taken once: the page stays of its kind when it is made anew for another language.
  const bool onDay = !context.container.read(engine::dateIsUnspecifiedProvider);
  context.router.pushPage(
      [onDay, openItem = std::move(openItem)](RouteContext& page, const RouteMatch&) -> QWidget* {
        // openItem is copied into each kind because this builder can run again for the same page.
        return new MultiSelectBar(page, std::make_unique<TaskSelectKind>(onDay, openItem));
      });
}

}  // namespace qm::pages
