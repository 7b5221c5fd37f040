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
#include "state/provider.h"

class QWidget;

namespace qm::services {
class AppLocalizations;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

// What a multi-select page selects from and deletes: the list it shows in selection mode, the
// selection it edits and the check of a full selection. The page itself does the rest the same
// way for every kind.
class SelectKind {
 public:
  virtual ~SelectKind() = default;

  virtual const state::NotifierProvider<engine::SelectionNotifier>& selection() const = 0;
  virtual const state::Provider<bool>& allSelected() const = 0;
  // The uuids of the items listed now; none while the list loads or after its failure.
  virtual std::vector<model::UuidBytes> listed(state::ProviderContainer& container) const = 0;
  // The list in selection mode, made once with the page.
  virtual QWidget* makeList(const PageContext& context, state::ProviderContainer& container,
                            QWidget* parent) const = 0;
  virtual engine::BulkConfirmTexts deleteTexts(std::int64_t count,
                                               const services::AppLocalizations& texts) const = 0;
  virtual void deleteSelected(state::ProviderContainer& container,
                              const std::vector<model::UuidBytes>& uuids) const = 0;
  // Whether the selection can be moved to a date ("Specify Date"): tasks only.
  virtual bool movesToDate() const = 0;
  // Whether the page was opened on a day rather than on the items without a date: only then is
  // "No Date" offered, and the date picker starts on the shown day instead of today.
  virtual bool onDay() const = 0;
};

}  // namespace qm::pages
