/*
 * Supplies multi-selection with what is particular to plans: the providers of the selection, the
 * uuids that can be selected, the list widget, and the texts and the call for deleting. Both
 * listed and makeList take their category from selectedList, so the uuids offered belong to the
 * list shown.
 */
#include "pages/plans/planselectkind.h"

#include <optional>

#include "engine/planproviders.h"
#include "pages/common/pageservices.h"
#include "pages/plans/categoryplansview.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

engine::PlansOfCatgArgument selectedList(state::ProviderContainer& container) {
  // Read at each call and not stored, so the answer follows the category selected at that moment.
  const std::optional<model::PlanCatg> category = container.read(engine::selectedCatgProvider);
  return {category ? std::optional<model::UuidBytes>(category->uuid) : std::nullopt, true};
}

}  // namespace

const state::NotifierProvider<engine::SelectionNotifier>& PlanSelectKind::selection() const {
  return engine::selectedPlansProvider;
}

const state::Provider<bool>& PlanSelectKind::allSelected() const {
  return engine::isAllPlansSelectedProvider;
}

std::vector<model::UuidBytes> PlanSelectKind::listed(state::ProviderContainer& container) const {
  std::vector<model::UuidBytes> uuids;
  const auto plans = container.read(engine::plansOfCatgProvider(selectedList(container)));
  // No data gives an empty vector, so a caller cannot tell a list still loading from an empty
  // category.
  if (!plans.hasData()) {
    return uuids;
  }
  for (const model::Plan& plan : *plans.value()) {
    uuids.push_back(plan.uuid);
  }
  return uuids;
}

QWidget* PlanSelectKind::makeList(const PageContext& context, state::ProviderContainer& container,
                                  QWidget* parent) const {
  // The list is made for the category selected now; the true asks for selection mode.
  return new CategoryPlansView(context, container, selectedList(container).first, true, m_open,
                               parent);
}

engine::BulkConfirmTexts PlanSelectKind::deleteTexts(
    std::int64_t count, const services::AppLocalizations& texts) const {
  return engine::deletePlansConfirmTexts(count, texts);
}

void PlanSelectKind::deleteSelected(state::ProviderContainer& container,
                                    const std::vector<model::UuidBytes>& uuids) const {
  PageServices(container).bulkActions().deleteSelectedPlans(uuids);
}

}  // namespace qm::pages
