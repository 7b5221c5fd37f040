#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/selectedcatgnotifier.h"
#include "engine/selectionnotifier.h"
#include "engine/tempitemnotifier.h"
#include "model/categorieswithplans.h"
#include "model/future.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/stream.h"
#include "model/uuidbytes.h"
#include "state/asyncvalue.h"
#include "state/provider.h"
#include "state/providerfamily.h"
#include "state/ref.h"

namespace qm::data {
class AppDatabase;
}

// The providers of the plans pages: the categories, the plans by category and of one category,
// the selections, and the new-plan draft. Lifetimes: kept unless marked auto-dispose.
namespace qm::engine {

// The categories that are not deleted, by seq, emitted again after every write to them.
model::Stream<std::vector<model::PlanCatg>> planCategories(state::Ref& ref);
inline const state::StreamProvider<std::vector<model::PlanCatg>> planCatgProvider{
    "planCatgProvider", &planCategories};

// Whether any plan is stored that is not deleted: the day list's footer offers generation only
// then, and otherwise says how to add a plan.
model::Stream<bool> anyPlanStored(state::Ref& ref);
inline const state::StreamProvider<bool> hasPlansProvider{"hasPlansProvider", &anyPlanStored,
                                                          state::Lifetime::autoDispose};

// The plans grouped by category (none for the plans without one), in the order of the joined
// query. The argument includes the deleted plans; without it they come only while the filter
// includes deleted items. Rebuilt when the filter changes.
model::Stream<model::PlansByCategory> plansByCategory(state::Ref& ref, const bool& includeDeleted);
inline const state::StreamProviderFamily<model::PlansByCategory, bool>
    allCategoriesWithPlansProvider{"allCategoriesWithPlansProvider", &plansByCategory};

// The categories and the plans by category as one asynchronous value: data once both have
// data; else the categories' error (the same exception); else the plans' error; else loading.
// While one of them refreshes or fails, the value shown before stays as the previous value.
state::AsyncValue<model::CategoriesWithPlans> combineCategoriesWithPlans(
    const state::AsyncValue<std::vector<model::PlanCatg>>& categories,
    const state::AsyncValue<model::PlansByCategory>& plans);
state::AsyncValue<model::CategoriesWithPlans> combinedCategoriesWithPlans(state::Ref& ref);
inline const state::Provider<state::AsyncValue<model::CategoriesWithPlans>> combinedProvider{
    "combinedProvider", &combinedCategoriesWithPlans, state::Lifetime::autoDispose};

// (category uuid or none for the plans without category, ignoreFilter): that category's plans
// by seq, sub-plans nested under their parents, then filtered. With ignoreFilter the default
// filter stands in (no deleted plans); the filter is watched in either case.
using PlansOfCatgArgument = std::pair<std::optional<model::UuidBytes>, bool>;
model::Stream<std::vector<model::Plan>> plansOfCategory(state::Ref& ref,
                                                        const PlansOfCatgArgument& key);
inline const state::StreamProviderFamily<std::vector<model::Plan>, PlansOfCatgArgument>
    plansOfCatgProvider{"plansOfCatgProvider", &plansOfCategory};

// The plan uuids chosen in the multi-select page of plans; auto-dispose, so the selection goes
// with the page.
inline const state::NotifierProvider<SelectionNotifier> selectedPlansProvider{
    "selectedPlansProvider", state::Lifetime::autoDispose};

// The category the plans page shows; none (the overview) at first.
inline const state::NotifierProvider<SelectedCatgNotifier> selectedCatgProvider{
    "selectedCatgProvider"};

// Whether every plan of the selected category (ignoring the filter) is selected: the list has
// data, is not empty and each of its plans is in the selection.
bool allPlansSelected(state::Ref& ref);
inline const state::Provider<bool> isAllPlansSelectedProvider{
    "isAllPlansSelectedProvider", &allPlansSelected, state::Lifetime::autoDispose};

// The draft of the new-plan form: empty, reminder off, sync on, no date.
inline const state::NotifierProvider<TempItemNotifier> tempPlanProvider{
    "tempPlanProvider",
    [] { return std::make_unique<TempItemNotifier>(TempItemNotifier::newPlanDraft()); }};

// The tags of all plans that are not deleted, each once, sorted; read once and kept.
model::Future<std::vector<std::string>> planTags(state::Ref& ref);
inline const state::FutureProvider<std::vector<std::string>> planTagsProvider{"planTagsProvider",
                                                                              &planTags};

// The stored plan, deleted or not; none when there is no such plan. Read once, not watched: for
// the routes that open a plan by its id.
std::optional<model::Plan> findPlan(data::AppDatabase& database, const model::UuidBytes& uuid);

}  // namespace qm::engine
