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
class MultiSelectKind {
 public:
  virtual ~MultiSelectKind() = default;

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

// The tasks of the shown day, or of the tasks without a date: the day task list in selection
// mode over the unfiltered list.
class TaskSelectKind final : public MultiSelectKind {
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

}  // namespace qm::pages
