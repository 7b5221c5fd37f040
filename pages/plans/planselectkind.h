#pragma once

#include <functional>
#include <utility>

#include "model/plan.h"
#include "pages/common/selectkind.h"

namespace qm::pages {

// The plans of the category the plans page shows (none: the plans without category), every one
// that is not deleted whatever the filter says; the selection can only be deleted.
class PlanSelectKind final : public SelectKind {
 public:
  explicit PlanSelectKind(std::function<void(const model::Plan&)> open = {})
      : m_open(std::move(open)) {}

  const state::NotifierProvider<engine::SelectionNotifier>& selection() const override;
  const state::Provider<bool>& allSelected() const override;
  std::vector<model::UuidBytes> listed(state::ProviderContainer& container) const override;
  QWidget* makeList(const PageContext& context, state::ProviderContainer& container,
                    QWidget* parent) const override;
  engine::BulkConfirmTexts deleteTexts(std::int64_t count,
                                       const services::AppLocalizations& texts) const override;
  void deleteSelected(state::ProviderContainer& container,
                      const std::vector<model::UuidBytes>& uuids) const override;
  bool movesToDate() const override { return false; }
  bool onDay() const override { return false; }

 private:
  std::function<void(const model::Plan&)> m_open;
};

}  // namespace qm::pages
