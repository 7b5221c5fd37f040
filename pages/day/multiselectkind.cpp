/*
 * Ties the multi-select page to tasks by handing it the engine's selection providers, the day task
 * list in selection mode and the bulk delete. It holds no selection itself; that state lives in
 * the container.
 */
#include "pages/day/multiselectkind.h"

#include <optional>
#include <utility>

#include "engine/providers.h"
#include "pages/day/dayservices.h"
#include "pages/day/daytasklist.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

const state::NotifierProvider<engine::SelectionNotifier>& TaskSelectKind::selection() const {
  return engine::selectedTasksProvider;
}

const state::Provider<bool>& TaskSelectKind::allSelected() const {
  return engine::isAllSelectedProvider;
}

// Collects what can be selected. Items without a uuid are skipped, so the result can be shorter
// than the list on screen, and a list without data gives an empty vector.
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
  // An empty askViewDate leaves the list without a day question here. openItem is copied, so this
  // kind keeps its own callback.
  DayTaskList::Input input{.selectionMode = true, .askViewDate = {}, .openItem = m_openItem};
  return new DayTaskList(context, container, std::move(input), parent);
}

engine::BulkConfirmTexts TaskSelectKind::deleteTexts(
    std::int64_t count, const services::AppLocalizations& texts) const {
  return engine::deleteTasksConfirmTexts(count, texts);
}

void TaskSelectKind::deleteSelected(state::ProviderContainer& container,
                                    const std::vector<model::UuidBytes>& uuids) const {
  DayServices(container).bulkActions().deleteSelectedTasks(uuids);
}

}  // namespace qm::pages
