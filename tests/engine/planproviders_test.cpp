/*
 * Checks what the providers behind the plan pages deliver from the database and how they follow
 * later changes. The tests store rows through the DAOs and read providers from a container;
 * changes then come from database writes or from values set on the filter and selection notifiers.
 * Results arrive asynchronously, so settle or dataOf has to run before a changed value is read. A
 * subscription stands for an open page, and some tests end it to see which state goes with it. The
 * precedence of data, errors and loading is tested without rows, by overriding the two source
 * providers.
 */
#include "engine/planproviders.h"

#include <gtest/gtest.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "engine/providers.h"
#include "tests/engine/providerfixture.h"

namespace qm::engine {
namespace {

using namespace qm::model;

// The helpers that turn lists into texts keep the order, so comparing their results checks the
// sorting as well.
class PlanProvidersTest : public test::ProviderFixture {
 protected:
  UuidBytes addCategory(const std::string& name, std::int64_t seq) {
    return data::PlanCategoriesDao(db).insertCategory(PlanCatg{.name = name, .seq = seq});
  }

  // The category is not taken from the parent, so a caller passes the same one for both when they
  // belong together.
  UuidBytes addPlanIn(std::optional<UuidBytes> category, const std::string& desc, std::int64_t seq,
                      std::vector<std::string> tags = {},
                      std::optional<UuidBytes> parent = std::nullopt) {
    Plan plan = Plan::create(PlanModel::create(Json(desc), std::move(tags)), UuidBytes::zero(), seq,
                             parent, std::nullopt, DateTime(), category);
    return data::PlanInfosDao(db).insertPlan(plan);
  }

  static std::vector<std::string> descs(const std::vector<Plan>& plans) {
    std::vector<std::string> out;
    for (const Plan& plan : plans) {
      out.push_back(plan.behavior());
    }
    return out;
  }
  static std::vector<std::string> names(const std::vector<PlanCatg>& categories) {
    std::vector<std::string> out;
    for (const PlanCatg& category : categories) {
      out.push_back(category.name);
    }
    return out;
  }
};

TEST_F(PlanProvidersTest, CategoriesAreListedBySeqAndFollowWrites) {
  // Home is stored first but has the higher key, so the expected order cannot come from insertion.
  addCategory("Home", 2);
  const UuidBytes work = addCategory("Work", 1);
  auto container = makeContainer();
  // Holding the provider keeps it in use across the writes below, so the second read tests an
  // update and not a first load.
  model::Subscription menu = hold(*container, planCatgProvider);
  EXPECT_EQ(names(*container->read(planCatgProvider).value()),
            (std::vector<std::string>{"Work", "Home"}));
  // Nothing tells the container about these two writes. The provider has to notice them itself,
  // and settle lets that happen before the next read.
  data::PlanCategoriesDao(db).deleteCategory(work);
  addCategory("Garden", 3);
  settle();
  EXPECT_EQ(names(*container->read(planCatgProvider).value()),
            (std::vector<std::string>{"Home", "Garden"}));
}

TEST_F(PlanProvidersTest, PlansAreGroupedByCategoryAndDeletedOnesComeWithTheArgumentOrTheFilter) {
  const UuidBytes work = addCategory("Work", 1);
  addPlanIn(std::nullopt, "Loose", 10);
  addPlanIn(work, "Report", 20);
  const UuidBytes old = addPlanIn(work, "Old report", 30);
  data::PlanInfosDao(db).softDeletePlan(old);

  auto container = makeContainer();
  // Waits for the data and turns the uuids into readable keys. A category other than work would
  // appear as "?" and break the comparison.
  auto groups = [&](bool includeDeleted) {
    const PlansByCategory byCategory =
        dataOf(*container, allCategoriesWithPlansProvider(includeDeleted));
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [category, plans] : byCategory) {
      out[category ? (*category == work ? "Work" : "?") : "none"] = descs(plans);
    }
    return out;
  };
  using Groups = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(groups(false), (Groups{{"none", {"Loose"}}, {"Work", {"Report"}}}));
  EXPECT_EQ(groups(true), (Groups{{"none", {"Loose"}}, {"Work", {"Report", "Old report"}}}));
  // The argument stays false in the next call, so the deleted plan can come in through the filter
  // alone: either of the two is enough.
  container->notifier(filterProvider).set(SearchModel{.includeDeleted = true});
  EXPECT_EQ(groups(false), (Groups{{"none", {"Loose"}}, {"Work", {"Report", "Old report"}}}));
  // The other criteria of the filter do not narrow the overview's map.
  container->notifier(filterProvider).set(SearchModel{.keyword = "Loose"});
  // The new filter replaced the former one, so the deleted plan is out again, while Report stays
  // although it does not contain the keyword.
  EXPECT_EQ(groups(false), (Groups{{"none", {"Loose"}}, {"Work", {"Report"}}}));
}

TEST_F(PlanProvidersTest, TheOverviewCombinesCategoriesAndPlansOnceBothHaveData) {
  const UuidBytes work = addCategory("Work", 1);
  addPlanIn(work, "Report", 20);
  auto container = makeContainer();
  // The empty callback is enough: listening starts the providers and keeps them in use until
  // cancel.
  model::Subscription page =
      container->listen(combinedProvider, [](const state::AsyncValue<CategoriesWithPlans>&) {});
  EXPECT_TRUE(container->read(combinedProvider).isLoading());
  settle();
  const auto combined = container->read(combinedProvider);
  // Stops the test here on an error, because the value is dereferenced below.
  ASSERT_TRUE(combined.hasData()) << combined.errorText();
  EXPECT_EQ(names(combined.value()->categories), std::vector<std::string>{"Work"});
  EXPECT_EQ(descs(combined.value()->plans.at(work)), std::vector<std::string>{"Report"});

  // A write reaches it through the watched lists.
  addPlanIn(std::nullopt, "Loose", 10);
  settle();
  EXPECT_EQ(descs(container->read(combinedProvider).value()->plans.at(std::nullopt)),
            std::vector<std::string>{"Loose"});
  // With its one listener gone, the combined provider is dropped while settling, but the category
  // list it watched stays in the container.
  page.cancel();
  settle();
  EXPECT_FALSE(container->exists(combinedProvider));
  EXPECT_TRUE(container->exists(planCatgProvider));
}

// The categories' error hides the plans' error, and either error shows even while the other side
// is loading. Loading comes last, and it is also the result when one side is refreshing data it
// already has.
TEST_F(PlanProvidersTest, TheOverviewShowsDataThenTheCategoriesErrorThenThePlansErrorThenLoading) {
  using Categories = state::AsyncValue<std::vector<PlanCatg>>;
  using Plans = state::AsyncValue<PlansByCategory>;
  const std::vector<PlanCatg> someCategories{PlanCatg{.name = "Work"}};
  const PlansByCategory somePlans{{std::nullopt, {}}};
  // Kept in variables because the checks below ask for these very exceptions: comparing exception
  // pointers compares the object they refer to, not its message.
  const std::exception_ptr categoriesFailed =
      std::make_exception_ptr(std::runtime_error("categories failed"));
  const std::exception_ptr plansFailed =
      std::make_exception_ptr(std::runtime_error("plans failed"));
  const Categories categoriesData = Categories::data(someCategories);
  const Plans plansData = Plans::data(somePlans);
  const Categories categoriesFailing = Categories::error(categoriesFailed);
  const Plans plansFailing = Plans::error(plansFailed);
  enum class Outcome { data, categoriesError, plansError, loading };
  struct Case {
    std::string name;
    Categories categories;
    Plans plans;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"both have data", categoriesData, plansData, Outcome::data},
      {"categories failed", categoriesFailing, plansData, Outcome::categoriesError},
      {"both failed", categoriesFailing, plansFailing, Outcome::categoriesError},
      {"categories failed while the plans load", categoriesFailing, Plans::loading(),
       Outcome::categoriesError},
      {"plans failed", categoriesData, plansFailing, Outcome::plansError},
      {"plans failed while the categories load", Categories::loading(), plansFailing,
       Outcome::plansError},
      {"categories loading", Categories::loading(), plansData, Outcome::loading},
      {"plans loading", categoriesData, Plans::loading(), Outcome::loading},
      {"both loading", Categories::loading(), Plans::loading(), Outcome::loading},
      {"categories refreshing", categoriesData.asLoading(), plansData, Outcome::loading},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the checks below carry no text of their own.
    SCOPED_TRACE(c.name);
    // Both sources get fixed values, so the combined provider can be read at once without
    // settling. The plans are overridden for the argument false, the variant that the combined
    // provider watches.
    auto container =
        makeContainer({planCatgProvider.overrideWithValue(c.categories),
                       allCategoriesWithPlansProvider(false).overrideWithValue(c.plans)});
    const auto combined = container->read(combinedProvider);
    switch (c.outcome) {
      case Outcome::data:
        ASSERT_TRUE(combined.hasData());
        EXPECT_EQ(*combined.value(),
                  (CategoriesWithPlans{.categories = someCategories, .plans = somePlans}));
        break;
      case Outcome::categoriesError:
        ASSERT_TRUE(combined.hasError());
        EXPECT_EQ(combined.exception(), categoriesFailed);  // the same failure, not a copy
        EXPECT_EQ(combined.errorText(), "categories failed");
        break;
      case Outcome::plansError:
        ASSERT_TRUE(combined.hasError());
        EXPECT_EQ(combined.exception(), plansFailed);
        break;
      case Outcome::loading:
        EXPECT_TRUE(combined.isLoading());
        break;
    }
    // Only while both have a value is there anything to go on showing.
    EXPECT_EQ(combined.hasValue(), c.categories.hasValue() && c.plans.hasValue());
  }
}

TEST_F(PlanProvidersTest, APlanListOfACategoryFollowsTheFilterUnlessItIgnoresIt) {
  const UuidBytes work = addCategory("Work", 1);
  const UuidBytes report = addPlanIn(work, "Report", 20, {"office"});
  // The key 25 lies between those of Report and Mail, so Draft would show up between them if
  // sub-plans were listed on their own.
  addPlanIn(work, "Draft", 25, {}, report);
  addPlanIn(work, "Mail", 30);
  const UuidBytes gone = addPlanIn(work, "Old mail", 40);
  data::PlanInfosDao(db).softDeletePlan(gone);
  addPlanIn(std::nullopt, "Loose", 10);

  auto container = makeContainer();
  auto shown = [&](std::optional<UuidBytes> category, bool ignoreFilter) {
    return descs(dataOf(*container, plansOfCatgProvider({category, ignoreFilter})));
  };
  // Sub-plans travel inside their parent.
  const std::vector<Plan> nested = dataOf(*container, plansOfCatgProvider({work, false}));
  // A failed check ends the test here, before nested[0] is used on a list that might be empty.
  ASSERT_EQ(descs(nested), (std::vector<std::string>{"Report", "Mail"}));
  ASSERT_TRUE(nested[0].subs.has_value());
  EXPECT_EQ(descs(*nested[0].subs), std::vector<std::string>{"Draft"});
  EXPECT_EQ(shown(std::nullopt, false), std::vector<std::string>{"Loose"});

  // The lower-case keyword finds Mail and Old mail, the latter because deleted plans are included.
  // When the filter is ignored neither setting counts: Report is back and the deleted plan is out.
  container->notifier(filterProvider).set(SearchModel{.keyword = "mail", .includeDeleted = true});
  EXPECT_EQ(shown(work, false), (std::vector<std::string>{"Mail", "Old mail"}));
  EXPECT_EQ(shown(work, true), (std::vector<std::string>{"Report", "Mail"}));
}

// The lookup goes to the database without a container or filter, so a deleted plan is found too
// and a caller has to look at its mark.
TEST_F(PlanProvidersTest, FindPlanGivesTheStoredPlanDeletedOrNotAndNoneForAnUnknownId) {
  const UuidBytes live = addPlanIn(std::nullopt, "Read", 10);
  const UuidBytes gone = addPlanIn(std::nullopt, "Old", 20);
  data::PlanInfosDao(db).softDeletePlan(gone);

  ASSERT_TRUE(findPlan(db, live).has_value());
  EXPECT_EQ(findPlan(db, live)->behavior(), "Read");
  ASSERT_TRUE(findPlan(db, gone).has_value());
  EXPECT_TRUE(findPlan(db, gone)->deleted);
  EXPECT_FALSE(findPlan(db, UuidBytes::random()).has_value());
}

// Three things change in turn here: the selected plans, the selected category and the stored
// plans. The answer is true only while the selection covers the plans of the category.
TEST_F(PlanProvidersTest, AllPlansSelectedLooksAtTheSelectedCategoryIgnoringTheFilter) {
  const UuidBytes work = addCategory("Work", 1);
  const UuidBytes a = addPlanIn(work, "Report", 20);
  const UuidBytes b = addPlanIn(work, "Mail", 30);
  const UuidBytes loose = addPlanIn(std::nullopt, "Loose", 10);
  auto container = makeContainer();
  model::Subscription page = hold(*container, isAllPlansSelectedProvider);
  // Settling first lets a change reach the provider, so that a check does not see the answer from
  // before it.
  auto allSelected = [&] {
    settle();
    return container->read(isAllPlansSelectedProvider);
  };
  // No category selected: the plans without category.
  EXPECT_FALSE(allSelected());
  container->notifier(selectedPlansProvider).set({loose});
  EXPECT_TRUE(allSelected());

  container->notifier(selectedCatgProvider)
      .set(data::PlanCategoriesDao(db).getCategory(work).value());
  // The selection is still {loose}, which is not a plan of Work.
  EXPECT_FALSE(allSelected());
  // Under this keyword a filtered list of Work would hold Mail alone and {b} would cover it. The
  // answer false shows that Report still counts.
  container->notifier(filterProvider).set(SearchModel{.keyword = "Mail"});
  container->notifier(selectedPlansProvider).set({b});
  EXPECT_FALSE(allSelected());
  container->notifier(selectedPlansProvider).set({b, loose});
  EXPECT_FALSE(allSelected()) << "as many uuids, but one of another category";
  container->notifier(selectedPlansProvider).set({a, b});
  EXPECT_TRUE(allSelected());
  // A new plan in the category makes the answer false without a change of the selection.
  addPlanIn(work, "Call", 40);
  EXPECT_FALSE(allSelected());

  container->notifier(selectedCatgProvider).clear();
  EXPECT_EQ(container->read(selectedCatgProvider), std::nullopt);
  container->notifier(selectedPlansProvider).clear();
  // Loose is still stored without a category, so the empty selection does not cover the list.
  EXPECT_FALSE(allSelected());
}

TEST_F(PlanProvidersTest, TheSelectionOfPlansGoesWithItsLastPageAndTheCategoryStays) {
  auto container = makeContainer();
  {
    // The inner scope ends this subscription, as closing the last page would.
    model::Subscription page = hold(*container, selectedPlansProvider);
    container->notifier(selectedPlansProvider).set({UuidBytes::random()});
    container->notifier(selectedCatgProvider).set(PlanCatg{.name = "Work"});
  }
  // The selection is dropped while settling, so it has to run before the read below.
  settle();
  EXPECT_TRUE(container->read(selectedPlansProvider).empty());
  // This provider had no subscription in the test and still keeps its value.
  EXPECT_EQ(container->read(selectedCatgProvider)->name, "Work");
}

// The tag "home" is on two plans and appears once, and "water" is left out because its one plan is
// deleted. The result is in alphabetical order, not in that of the plans, where "mind" comes
// first.
TEST_F(PlanProvidersTest, PlanTagsAreTheSortedTagsOfThePlansThatAreNotDeleted) {
  addPlanIn(std::nullopt, "Read", 10, {"mind", "home"});
  addPlanIn(std::nullopt, "Run", 20, {"body", "home"});
  const UuidBytes gone = addPlanIn(std::nullopt, "Swim", 30, {"water"});
  data::PlanInfosDao(db).softDeletePlan(gone);
  auto container = makeContainer();
  // The first read starts the load and has no value yet; dataOf then waits for it.
  EXPECT_TRUE(container->read(planTagsProvider).isLoading());
  EXPECT_EQ(dataOf(*container, planTagsProvider),
            (std::vector<std::string>{"body", "home", "mind"}));
}

}  // namespace
}  // namespace qm::engine
