/*
 * Supplies the functions behind the plans pages' providers. Most take the database from the Ref
 * and return a DAO stream, while combinedCategoriesWithPlans and allPlansSelected derive their
 * value from other providers. Whatever is read with ref.watch becomes a dependency, so a change
 * there recomputes the result. findPlan stands apart: it takes the database directly and reads
 * once.
 */
#include "engine/planproviders.h"

#include <exception>
#include <set>

#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "engine/providers.h"
#include "engine/selectall.h"
#include "model/mapstream.h"

namespace qm::engine {

model::Stream<std::vector<model::PlanCatg>> planCategories(state::Ref& ref) {
  return data::PlanCategoriesDao(watchedDatabase(ref)).watchCategories();
}

model::Stream<bool> anyPlanStored(state::Ref& ref) {
  return data::PlanInfosDao(watchedDatabase(ref)).watchAnyLivePlan();
}

model::Stream<model::PlansByCategory> plansByCategory(state::Ref& ref, const bool& includeDeleted) {
  // The || stops early: with includeDeleted true the filter is not watched at all, so only the
  // false variant reacts to filter changes.
  const bool withDeleted = includeDeleted || ref.watch(filterProvider).includeDeleted;
  return model::mapStream(
      data::PlanInfosDao(watchedDatabase(ref)).watchCategoriesWithPlans(withDeleted),
      &model::groupPlansByCategory);
}

state::AsyncValue<model::CategoriesWithPlans> combineCategoriesWithPlans(
    const state::AsyncValue<std::vector<model::PlanCatg>>& categories,
    const state::AsyncValue<model::PlansByCategory>& plans) {
  using Combined = state::AsyncValue<model::CategoriesWithPlans>;
  // What was shown last, carried as the previous value of a loading or failed state.
  Combined previous;
  // hasValue also accepts a value kept from before a refresh or failure, while hasData below asks
  // for a current one. If either side has never had a value, previous stays empty, and the error
  // or loading state carries nothing to show.
  if (categories.hasValue() && plans.hasValue()) {
    previous = Combined::data(
        model::CategoriesWithPlans{.categories = *categories.value(), .plans = *plans.value()});
  }
  if (categories.hasData() && plans.hasData()) {
    return previous;
  }
  // Tested before the plans, so when both have failed the categories' exception is the one
  // reported.
  if (categories.hasError()) {
    return previous.withError(categories.exception());
  }
  if (plans.hasError()) {
    return previous.withError(plans.exception());
  }
  // Reached when neither side has failed but at least one has no current data, for example
  // categories refreshing beside finished plans.
  return previous.asLoading();
}

state::AsyncValue<model::CategoriesWithPlans> combinedCategoriesWithPlans(state::Ref& ref) {
  const auto categories = ref.watch(planCatgProvider);
  // Passing false leaves the choice about deleted plans to the filter.
  const auto plans = ref.watch(allCategoriesWithPlansProvider(false));
  return combineCategoriesWithPlans(categories, plans);
}

model::Stream<std::vector<model::Plan>> plansOfCategory(state::Ref& ref,
                                                        const PlansOfCatgArgument& key) {
  const model::SearchModel filter = ref.watch(filterProvider);
  return data::PlanCategoriesDao(watchedDatabase(ref))
      .plansOfCategoryStream(key.first, filter, key.second);
}

bool allPlansSelected(state::Ref& ref) {
  const std::optional<model::PlanCatg> category = ref.watch(selectedCatgProvider);
  const std::optional<model::UuidBytes> uuid =
      category ? std::optional<model::UuidBytes>(category->uuid) : std::nullopt;
  const auto plans = ref.watch(plansOfCatgProvider(PlansOfCatgArgument{uuid, true}));
  // Watched before the early return, so the dependency on the selection exists even while the
  // plans are loading.
  const std::set<model::UuidBytes> selected = ref.watch(selectedPlansProvider);
  if (!plans.hasData()) {
    return false;
  }
  std::vector<model::UuidBytes> listed;
  for (const model::Plan& plan : *plans.value()) {
    listed.push_back(plan.uuid);
  }
  return selectsAll(listed, selected);
}

model::Future<std::vector<std::string>> planTags(state::Ref& ref) {
  data::AppDatabase& database = watchedDatabase(ref);
  // The tags are read synchronously, so an exception is caught here and delivered through the
  // future. One thrown by watchedDatabase above still leaves the function directly.
  try {
    return model::Future<std::vector<std::string>>::ready(
        ref.scheduler(), data::PlanInfosDao(database).allPlanTags());
  } catch (...) {
    return model::Future<std::vector<std::string>>::failed(ref.scheduler(),
                                                           std::current_exception());
  }
}

std::optional<model::Plan> findPlan(data::AppDatabase& database, const model::UuidBytes& uuid) {
  return data::PlanInfosDao(database).getPlanByUuid(uuid);
}

}  // namespace qm::engine
