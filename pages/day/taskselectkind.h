#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/bulkactiontexts.h"
#include "engine/selectionnotifier.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"
#include "pages/common/pagecontext.h"
#include "pages/common/selectkind.h"
#include "state/provider.h"

class QWidget;

namespace qm::services {
class AppLocalizations;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

struct RouteContext;

// The tasks of the shown day, or of the tasks without a date: the day task list in selection
// mode over the unfiltered list.
class TaskSelectKind final : public SelectKind {
 public:
  TaskSelectKind(bool onDay, std::function<void(const model::TaskWrapper&)> openItem = {})
      : m_onDay(onDay), m_openItem(std::move(openItem)) {}

  const state::NotifierProvider<engine::SelectionNotifier>& selection() const override;
  const state::Provider<bool>& allSelected() const override;
  std::vector<model::UuidBytes> listed(state::ProviderContainer& container) const override;
  QWidget* makeList(const PageContext& context, state::ProviderContainer& container,
                    QWidget* parent) const override;
  engine::BulkConfirmTexts deleteTexts(std::int64_t count,
                                       const services::AppLocalizations& texts) const override;
  void deleteSelected(state::ProviderContainer& container,
                      const std::vector<model::UuidBytes>& uuids) const override;
  bool movesToDate() const override { return true; }
  bool onDay() const override { return m_onDay; }

 private:
  bool m_onDay;
  std::function<void(const model::TaskWrapper&)> m_openItem;
};

// Pushes the multi-select page of the tasks My Day shows now: the shown day's, or the tasks
// without a date. A row's card opens the item through openItem when one is given.
void openTaskMultiSelect(RouteContext& context,
                         std::function<void(const model::TaskWrapper&)> openItem = {});

}  // namespace qm::pages
