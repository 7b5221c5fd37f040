/*
 * Pins down the behaviour of the engine's and services' providers: which ones outlive their
 * listeners, what they start with, what makes them change, how family arguments are compared, how
 * the new-item drafts are edited and how task generation is run on demand. Most tests build a
 * container from the fixture, hold a subscription, write through a DAO or a notifier, call
 * `settle()` and read again. The order matters: database writes and generation runs reach the
 * providers during `settle()`, while notifier changes to drafts and to the shown day can be read
 * at once. Tables of cases get a new container for each row, so that no state leaks between rows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/eventsindaydao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "engine/maintenanceproviders.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "engine/triggerexamplesprovider.h"
#include "model/datefunctions.h"
#include "model/tempitemstate.h"
#include "services/datelocalenamesprovider.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"
#include "tests/engine/providerfixture.h"

namespace qm::engine {
namespace {

using namespace qm::model;
using Items = std::vector<TaskWrapper>;

// Adds nothing to the shared fixture, so these tests start without the daily plan that the
// generation tests further down add.
class ProviderCatalogueTest : public test::ProviderFixture {};

// ---- Lifetimes ------------------------------------------------------------------------------

TEST_F(ProviderCatalogueTest, KeptProvidersOutliveTheirLastListenerAndAutoDisposeOnesGoWithIt) {
  // The check is stored as a function, so a row's container is not built until the loop at the end
  // runs it.
  struct Case {
    std::string name;
    std::function<bool()> survives;
    bool kept;
  };
  // Listens in a fresh container, stops, lets the dispose turn pass, and looks.
  auto row = [this](std::string name, const auto& provider, bool kept) {
    // The providers have different types. This generic lambda hides the type behind
    // `std::function<bool()>`, so that they all fit in one vector, and it captures the provider by
    // value because the row is run after the call has returned.
    return Case{std::move(name),
                [this, provider] {
                  auto container = makeContainer();
                  { model::Subscription listening = hold(*container, provider); }
                  // The subscription ended with the block above, so nothing listens any more when
                  // the turn passes.
                  settle();
                  // Asks for existence and does not read, because a read would build a disposed
                  // provider again and hide the difference.
                  return container->exists(provider);
                },
                kept};
  };
  const UuidBytes parent = UuidBytes::random();
  const DayZoneArgument today{day(14), "Asia/Shanghai"};
  // The last value in a row is the expected fate: true if the state must still be there, false if
  // it must be gone. Families stand here with one sample argument each. A new provider needs its
  // row here, because nothing in this test finds a missing one.
  const std::vector<Case> cases = {
      row("settingsProvider", services::settingsProvider, true),
      row("sharedPreferencesProvider", services::sharedPreferencesProvider, true),
      row("settingsRepositoryProvider", services::settingsRepositoryProvider, true),
      row("loggerProvider", services::loggerProvider, true),
      row("dateLocaleNamesProvider", services::dateLocaleNamesProvider, true),
      row("filterProvider", filterProvider, true),
      row("planCatgProvider", planCatgProvider, true),
      row("allCategoriesWithPlansProvider(false)", allCategoriesWithPlansProvider(false), true),
      row("combinedProvider", combinedProvider, false),
      row("plansOfCatgProvider(null, true)", plansOfCatgProvider({std::nullopt, true}), true),
      row("selectedPlansProvider", selectedPlansProvider, false),
      row("selectedCatgProvider", selectedCatgProvider, true),
      row("isAllPlansSelectedProvider", isAllPlansSelectedProvider, false),
      row("tasksProvider(true)", tasksProvider(true), true),
      row("selectedTasksProvider", selectedTasksProvider, false),
      row("isAllSelectedProvider", isAllSelectedProvider, false),
      row("todayTaskGenerateProvider", todayTaskGenerateProvider, true),
      row("notGenTasksProvider(" + today.toString() + ")", notGenTasksProvider(today), false),
      row("pgrsProvider", pgrsProvider, true),
      row("checkYesterdayTasksProvider", checkYesterdayTasksProvider, false),
      row("cleanupTrashProvider", cleanupTrashProvider, false),
      row("cleanupProgressLogsProvider", cleanupProgressLogsProvider, false),
      row("triggerExamplesProvider(en)", triggerExamplesProvider("en"), true),
      row("selectedDateProvider", selectedDateProvider, true),
      row("dateIsUnspecifiedProvider", dateIsUnspecifiedProvider, true),
      row("isFirstViewMyDayProvider", isFirstViewMyDayProvider, true),
      row("yesterdayUncompletedCountProvider", yesterdayUncompletedCountProvider, false),
      row("subTasksProvider(true, " + parent.toString() + ")", subTasksProvider({true, parent}),
          false),
      row("pTasksIsEmptyProvider(" + today.toString() + ")", pTasksIsEmptyProvider(today), false),
      row("taskTagsProvider(null)", taskTagsProvider(DayArgument{}), true),
      row("tempPlanProvider", tempPlanProvider, true),
      row("tempTaskProvider", tempTaskProvider, true),
      row("planTagsProvider", planTagsProvider, true),
      row("searchProvider", searchProvider, true),
      row("advancedSearchProvider(" + SearchModel{}.toString() + ")",
          advancedSearchProvider(SearchModel{}), false),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.survives(), c.kept);
  }
}

// ---- Initial values -------------------------------------------------------------------------

TEST_F(ProviderCatalogueTest, EveryStateProviderStartsAtItsInitialValue) {
  // The checks take the container as `auto&` and are stored under one `std::function` type, so
  // each row can read a provider of another type.
  struct Case {
    std::string name;
    std::function<void(state::ProviderContainer&)> check;
  };
  const std::vector<Case> cases = {
      {"isFirstViewMyDayProvider", [](auto& c) { EXPECT_TRUE(c.read(isFirstViewMyDayProvider)); }},
      {"dateIsUnspecifiedProvider",
       [](auto& c) { EXPECT_FALSE(c.read(dateIsUnspecifiedProvider)); }},
      {"selectedCatgProvider",
       [](auto& c) { EXPECT_EQ(c.read(selectedCatgProvider), std::nullopt); }},
      {"selectedPlansProvider",
       [](auto& c) { EXPECT_TRUE(c.read(selectedPlansProvider).empty()); }},
      {"selectedTasksProvider",
       [](auto& c) { EXPECT_TRUE(c.read(selectedTasksProvider).empty()); }},
      {"yesterdayUncompletedCountProvider",
       [](auto& c) { EXPECT_EQ(c.read(yesterdayUncompletedCountProvider), std::nullopt); }},
      {"filterProvider", [](auto& c) { EXPECT_EQ(c.read(filterProvider), SearchModel{}); }},
      {"searchProvider", [](auto& c) { EXPECT_EQ(c.read(searchProvider), SearchModel{}); }},
      {"tempPlanProvider",
       [](auto& c) {
         // A new plan has no date at all, while the task draft below starts at `emptyDate()`. The
         // two must not be merged, since a state with one does not equal a state with the other.
         const TempItemState draft = c.read(tempPlanProvider);
         EXPECT_EQ(draft, (TempItemState{.content = "", .reminder = false, .enableSync = true}));
         EXPECT_EQ(draft.selectedDate, std::nullopt);
       }},
      {"tempTaskProvider",
       [](auto& c) {
         const TempItemState draft = c.read(tempTaskProvider);
         EXPECT_EQ(draft, (TempItemState{.content = "",
                                         .selectedDate = emptyDate(),
                                         .reminder = false,
                                         .enableSync = true}));
       }},
      {"selectedDateProvider",
       [](auto& c) {
         // The exact comparison with a second `nowInZone` call holds only while the clock stands
         // still between the two.
         const DateTime shown = c.read(selectedDateProvider);
         EXPECT_EQ(shown, nowInZone("Asia/Shanghai"));
         EXPECT_EQ(shown.zoneName(), "Asia/Shanghai");
       }},
      // Loading lists count as not all selected.
      {"isAllSelectedProvider", [](auto& c) { EXPECT_FALSE(c.read(isAllSelectedProvider)); }},
      {"isAllPlansSelectedProvider",
       [](auto& c) { EXPECT_FALSE(c.read(isAllPlansSelectedProvider)); }},
      {"combinedProvider", [](auto& c) { EXPECT_TRUE(c.read(combinedProvider).isLoading()); }},
      {"todayTaskGenerateProvider",
       [](auto& c) { EXPECT_TRUE(c.read(todayTaskGenerateProvider).isLoading()); }},
      {"pgrsProvider", [](auto& c) { EXPECT_TRUE(c.read(pgrsProvider).isLoading()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new container for each row means that the value read is the first one the provider gives,
    // untouched by earlier rows.
    auto container = makeContainer();
    c.check(*container);
  }
}

TEST_F(ProviderCatalogueTest, TheLoggerHasNoValueOfItsOwn) {
  // Made without the fixture's overrides. The read has to throw, and a try block is used in place
  // of `EXPECT_THROW` so that the message can be examined too.
  state::ProviderContainer bare(scheduler);
  try {
    bare.read(services::loggerProvider);
    ADD_FAILURE() << "the logger was built without start-up";
  } catch (const StateError& e) {
    EXPECT_NE(std::string(e.what()).find("must be overridden"), std::string::npos) << e.what();
  }
  // The fixture's container does supply a logger, and what is sent to it ends up in `logged`.
  auto container = makeContainer();
  container->read(services::loggerProvider)(LogLevel::info, "started");
  EXPECT_EQ(logged, std::vector<std::string>{"started"});
}

// ---- What rebuilds them ---------------------------------------------------------------------

TEST_F(ProviderCatalogueTest, AnySettingsChangeBringsTheShownDayBackToNowInTheSettingsZone) {
  struct Case {
    std::string name;
    std::function<void(SettingsModel&)> change;
    std::string zone;
  };
  // The zone in a row is the one expected after the change. It differs in the time zone row alone;
  // the other rows show that settings unrelated to dates also reset the shown day.
  const std::vector<Case> cases = {
      {"theme colour", [](SettingsModel& s) { s.themeColor = 0xff112233; }, "Asia/Shanghai"},
      {"locale", [](SettingsModel& s) { s.locale = "zh"; }, "Asia/Shanghai"},
      {"trash clean-up days", [](SettingsModel& s) { s.trashCleanupDays = 3; }, "Asia/Shanghai"},
      {"time zone", [](SettingsModel& s) { s.timezone = "Europe/Berlin"; }, "Europe/Berlin"},
      // Writing the same settings again still counts as a change.
      {"nothing new", [](SettingsModel&) {}, "Asia/Shanghai"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the starting settings back before the container is built, so that a change made by an
    // earlier row cannot decide the result of this one.
    services::SettingsRepository(preferences).save(settings);
    auto container = makeContainer();
    model::Subscription page = hold(*container, selectedDateProvider);
    // Moves the day away from now first. Without this step the final check would pass even if the
    // settings change did nothing, and the assertion below makes sure the move took effect.
    container->notifier(selectedDateProvider).set(day(20));
    ASSERT_TRUE(isSameDay(container->read(selectedDateProvider), day(20)));
    // The updater gets the current settings as const, so the row edits a copy. In the "nothing
    // new" row it returns an equal copy, which must still reset the day.
    container->notifier(services::settingsProvider).update([&](const SettingsModel& s) {
      SettingsModel next = s;
      c.change(next);
      return next;
    });
    // Read without `settle()`: the reset has to be visible as soon as the settings are updated.
    const DateTime shown = container->read(selectedDateProvider);
    EXPECT_EQ(shown, nowInZone(c.zone));
    EXPECT_EQ(shown.zoneName(), c.zone);
  }
}

TEST_F(ProviderCatalogueTest, ProgressAccountsFollowWritesAndTheFiltersDeletedFlag) {
  // This DAO works on the database directly and not through the container, so the provider has to
  // notice the writes itself.
  data::TaskProgressDao accounts(db);
  const UuidBytes reading =
      accounts.insertSituation(newProgressAccountModel(ProgressDebtMode::time, "Reading", 1, {}));
  const UuidBytes running =
      accounts.insertSituation(newProgressAccountModel(ProgressDebtMode::count, "Running", 2, {}));
  auto container = makeContainer();
  model::Subscription page = hold(*container, pgrsProvider);
  // Settles before reading, so each call sees the writes and filter changes made just before it.
  auto names = [&] {
    settle();
    std::vector<std::string> out;
    // The named variable keeps the value alive during the loop, which runs over what `value()`
    // refers to.
    const auto accountsNow = container->read(pgrsProvider);
    for (const ProgressDebtModel& account : *accountsNow.value()) {
      out.push_back(account.name);
    }
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Reading", "Running"}));
  accounts.softDeleteSituation(reading);
  EXPECT_EQ(names(), std::vector<std::string>{"Running"});
  container->notifier(filterProvider).set(SearchModel{.includeDeleted = true});
  EXPECT_EQ(names(), (std::vector<std::string>{"Reading", "Running"}));
  // Only the deleted flag of the filter applies to accounts.
  container->notifier(filterProvider).set(SearchModel{.keyword = "Read"});
  // The filter was replaced as a whole, so `includeDeleted` is back at its default and Reading is
  // hidden again. Running stays although it does not match "Read", which shows that the keyword is
  // ignored.
  EXPECT_EQ(names(), std::vector<std::string>{"Running"});
  EXPECT_TRUE(accounts.getSituation(running).has_value());
}

// The provider answers "not generated", so true means that work is still to be done. One argument
// carries a zone and the other has none; both must follow the same day marker.
TEST_F(ProviderCatalogueTest, ADayIsNotGeneratedUntilItsMarkerSaysSoWhateverTheZone) {
  auto container = makeContainer();
  const DayZoneArgument zoned{day(15), "Asia/Shanghai"};
  const DayZoneArgument floating{day(15), std::nullopt};
  model::Subscription a = hold(*container, notGenTasksProvider(zoned));
  model::Subscription b = hold(*container, notGenTasksProvider(floating));
  EXPECT_EQ(container->read(notGenTasksProvider(zoned)), state::AsyncValue<bool>::data(true));

  data::EventsInDayDao markers(db);
  // Creating the marker is not enough. The answer stays true until `markPlanUpdated` is called, so
  // a row that merely exists does not make the day look finished.
  const data::EventsInDayData marker = markers.getOrCreate(day(15));
  settle();
  EXPECT_EQ(container->read(notGenTasksProvider(zoned)), state::AsyncValue<bool>::data(true));
  markers.markPlanUpdated(marker.uuid);
  settle();
  EXPECT_EQ(container->read(notGenTasksProvider(zoned)), state::AsyncValue<bool>::data(false));
  EXPECT_EQ(container->read(notGenTasksProvider(floating)), state::AsyncValue<bool>::data(false));
}

// A soft-deleted potential task still makes its day non-empty, so the answer goes from true to
// false on the insert and does not go back on the delete.
TEST_F(ProviderCatalogueTest, ADaysPotentialTasksCountEvenWhenDeleted) {
  const UuidBytes plan = addPlan("Read");
  auto container = makeContainer();
  const DayZoneArgument day16{day(16), "Asia/Shanghai"};
  model::Subscription page = hold(*container, pTasksIsEmptyProvider(day16));
  EXPECT_EQ(container->read(pTasksIsEmptyProvider(day16)), state::AsyncValue<bool>::data(true));
  const UuidBytes pTask = addPTask(plan, "Read", 16, 100);
  settle();
  EXPECT_EQ(container->read(pTasksIsEmptyProvider(day16)), state::AsyncValue<bool>::data(false));
  data::PotentialTasksDao(db).softDeletePotentialTask(pTask);
  settle();
  EXPECT_EQ(container->read(pTasksIsEmptyProvider(day16)), state::AsyncValue<bool>::data(false));
  // Another day of the same plan has none.
  EXPECT_TRUE(dataOf(*container, pTasksIsEmptyProvider({day(17), "Asia/Shanghai"})));
}

TEST_F(ProviderCatalogueTest, SubTasksArePickedByKindAndParent) {
  // Pack and Book hang under this parent, and Other does not, so it must not be listed. Book has
  // no day but still counts, because the kind and the parent decide what is picked.
  const UuidBytes parent = addTask("Trip", 16, 100);
  addTask("Pack", 16, 300, std::nullopt, std::nullopt, parent);
  addTask("Book", std::nullopt, 200, std::nullopt, std::nullopt, parent);
  addTask("Other", 16, 400);
  const UuidBytes plan = addPlan("Garden");
  const UuidBytes pParent = addPTask(plan, "Garden", 17, 100);
  // Built by hand, since the child has to name its parent through `link`.
  model::PTask child;
  child.planPk = plan;
  child.content = "Water";
  child.whichDay = DateTime::local(2026, 12, 17);
  child.seq = 200;
  child.link = LinkModel{.parentId = pParent};
  data::PotentialTasksDao(db).insertPotentialTasks({child});

  auto container = makeContainer();
  // The order comes from the sequence numbers and not from insertion: Book (200) comes before Pack
  // (300), although Pack was added first.
  EXPECT_EQ(contents(dataOf(*container, subTasksProvider({false, parent}))),
            (std::vector<std::string>{"Book", "Pack"}));
  EXPECT_EQ(contents(dataOf(*container, subTasksProvider({true, pParent}))),
            std::vector<std::string>{"Water"});
  // The same parent with the flag for potential tasks finds nothing, because its children are of
  // the other kind.
  EXPECT_TRUE(dataOf(*container, subTasksProvider({true, parent})).empty());

  model::Subscription page = hold(*container, subTasksProvider({false, parent}));
  // Sequence 250 lies between Book's 200 and Pack's 300, so the held list must put the new item in
  // the middle and not at the end.
  addTask("Tickets", 16, 250, std::nullopt, std::nullopt, parent);
  settle();
  EXPECT_EQ(contents(*container->read(subTasksProvider({false, parent})).value()),
            (std::vector<std::string>{"Book", "Tickets", "Pack"}));
}

TEST_F(ProviderCatalogueTest, AllSelectedComparesTheSelectionWithTheUnfilteredDayList) {
  addTask("Dentist", 16, 100);
  addTask("Buy milk", 16, 200);
  auto container = makeContainer();
  container->notifier(selectedDateProvider).set(day(16));
  model::Subscription page = hold(*container, isAllSelectedProvider);
  EXPECT_FALSE(container->read(isAllSelectedProvider));

  // A filter that hides one item does not change what "all" means.
  container->notifier(filterProvider).set(SearchModel{.keyword = "milk"});
  // Collects the uuids from the unfiltered list, so both items are in the set although the keyword
  // matches just one of them.
  std::set<UuidBytes> all;
  const auto unfiltered = container->read(tasksProvider(true));
  for (const TaskWrapper& item : *unfiltered.value()) {
    all.insert(item.uuid());
  }
  // Stops the test here if the list is wrong, because `*all.begin()` below is undefined for an
  // empty set.
  ASSERT_EQ(all.size(), 2U);
  container->notifier(selectedTasksProvider).set({*all.begin()});
  settle();
  EXPECT_FALSE(container->read(isAllSelectedProvider));
  container->notifier(selectedTasksProvider).set(all);
  settle();
  EXPECT_TRUE(container->read(isAllSelectedProvider));

  // As many uuids as items is not enough: they must be the listed ones. An item that leaves
  // the list leaves the rest all selected; an empty day is never all selected.
  container->notifier(selectedTasksProvider).set({UuidBytes::random(), UuidBytes::random()});
  settle();
  EXPECT_FALSE(container->read(isAllSelectedProvider));
  // Two uuids for two items, one of them foreign. A check that compares sizes, or looks for a
  // single match, would wrongly say yes here.
  container->notifier(selectedTasksProvider).set({*all.begin(), UuidBytes::random()});
  settle();
  EXPECT_FALSE(container->read(isAllSelectedProvider));
  container->notifier(selectedTasksProvider).set(all);
  addTask("Post letter", 16, 300);
  settle();
  EXPECT_FALSE(container->read(isAllSelectedProvider)) << "a new item is not selected";
  container->notifier(selectedDateProvider).set(day(18));
  // Selection and list are now both empty. Comparing the two sets alone would find them equal, so
  // the empty day needs its own rule.
  container->notifier(selectedTasksProvider).clear();
  settle();
  EXPECT_FALSE(container->read(isAllSelectedProvider));
}

// ---- Families -------------------------------------------------------------------------------

TEST_F(ProviderCatalogueTest, FamilyMembersWithEqualArgumentsShareOneState) {
  // Each row listens to one family member, then asks whether a member with an equal argument and
  // one with a different argument exist.
  struct Case {
    std::string name;
    std::function<model::Subscription(state::ProviderContainer&)> listenToOne;
    std::function<bool(state::ProviderContainer&)> equalExists;
    std::function<bool(state::ProviderContainer&)> otherExists;
  };
  const UuidBytes parent = UuidBytes::random();
  // Copies the bytes into a second object, so that a match must come from comparing values and not
  // from sharing the same object.
  const UuidBytes sameParent(
      std::vector<std::uint8_t>(parent.bytes().begin(), parent.bytes().end()));
  // Captures the family and its arguments by value, because the stored functions run later, in the
  // loop, after this call has ended. Neither `exists` check creates a member, so looking for the
  // other one does not spoil its own result.
  auto member = [this](const auto& family, auto argument, auto equal, auto other) {
    return Case{
        family(argument).name(),
        [this, family, argument](state::ProviderContainer& c) { return hold(c, family(argument)); },
        [family, equal](state::ProviderContainer& c) { return c.exists(family(equal)); },
        [family, other](state::ProviderContainer& c) { return c.exists(family(other)); }};
  };
  // The first argument is the one listened to, the second must find the same state and the third
  // must not. The third differs in a single part, such as the flag, the zone or the parent, so a
  // part left out of the comparison shows up as a failed row.
  const std::vector<Case> cases = {
      member(notGenTasksProvider, DayZoneArgument{day(15), "Asia/Shanghai"},
             DayZoneArgument{DateTime::zoned("Asia/Shanghai", 2026, 12, 15, 10), "Asia/Shanghai"},
             DayZoneArgument{day(15), std::nullopt}),
      // The same instant as a local value is another argument.
      member(pTasksIsEmptyProvider, DayZoneArgument{day(15), "Asia/Shanghai"},
             DayZoneArgument{day(15), std::string("Asia/Shanghai")},
             DayZoneArgument{DateTime::local(2026, 12, 15, 10), "Asia/Shanghai"}),
      member(subTasksProvider, SubTasksArgument{true, parent}, SubTasksArgument{true, sameParent},
             SubTasksArgument{false, parent}),
      member(plansOfCatgProvider, PlansOfCatgArgument{parent, false},
             PlansOfCatgArgument{sameParent, false}, PlansOfCatgArgument{std::nullopt, false}),
      member(allCategoriesWithPlansProvider, false, false, true),
      member(taskTagsProvider, DayArgument{day(15)}, DayArgument{day(15)}, DayArgument{}),
      member(advancedSearchProvider, SearchModel{.keyword = "tea"}, SearchModel{.keyword = "tea"},
             SearchModel{.keyword = "tea", .includeDeleted = true}),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto container = makeContainer();
    model::Subscription listening = c.listenToOne(*container);
    EXPECT_TRUE(c.equalExists(*container));
    EXPECT_FALSE(c.otherExists(*container));
  }
  // The names spell out the whole argument. The date keeps its time and offset, and a missing zone
  // or category is written as null.
  EXPECT_EQ(notGenTasksProvider({day(15), "Asia/Shanghai"}).name(),
            "notGenTasksProvider(2026-12-15T10:00:00.000+0800, Asia/Shanghai)");
  EXPECT_EQ(pTasksIsEmptyProvider({day(15), std::nullopt}).name(),
            "pTasksIsEmptyProvider(2026-12-15T10:00:00.000+0800, null)");
  EXPECT_EQ(plansOfCatgProvider({std::nullopt, true}).name(), "plansOfCatgProvider(null, true)");
  EXPECT_EQ(subTasksProvider({false, parent}).name(),
            "subTasksProvider(false, " + parent.toString() + ")");
}

// ---- The new-item drafts --------------------------------------------------------------------

TEST_F(ProviderCatalogueTest, EachDraftSetterReplacesOneFieldAndResetGoesBackToItsOwnStart) {
  // Pairs a call on the notifier with the same edit on a plain state, so the expected result is
  // worked out without the notifier.
  struct Setter {
    std::string name;
    std::function<void(TempItemNotifier&)> apply;
    std::function<void(TempItemState&)> expect;
  };
  const UuidBytes category = UuidBytes::random();
  const UuidBytes account = UuidBytes::random();
  const DateTime nineThirty = DateTime::local(0, 1, 1, 9, 30);
  const DateTime date = DateTime::local(2026, 12, 16);
  // The order of the rows matters: "cleared date" comes after "selected date", so it has a real
  // date to remove. For the task draft, null also differs from the initial `emptyDate()`.
  const std::vector<Setter> setters = {
      {"content", [](auto& n) { n.setContent("Water the plants"); },
       [](auto& s) { s.content = "Water the plants"; }},
      {"time taken", [](auto& n) { n.setTimeTaken(std::chrono::minutes(45)); },
       [](auto& s) { s.timeTaken = std::chrono::minutes(45); }},
      {"selected time", [&](auto& n) { n.setSelectedTime(nineThirty); },
       [&](auto& s) { s.selectedTime = nineThirty; }},
      {"selected date", [&](auto& n) { n.setSelectedDate(date); },
       [&](auto& s) { s.selectedDate = date; }},
      {"cleared date", [](auto& n) { n.setSelectedDate(std::nullopt); },
       [](auto& s) { s.selectedDate = std::nullopt; }},
      {"reminder", [](auto& n) { n.setReminder(true); }, [](auto& s) { s.reminder = true; }},
      {"category", [&](auto& n) { n.setCategoryUuid(category); },
       [&](auto& s) { s.categoryUuid = category; }},
      {"progress account", [&](auto& n) { n.setProgressId(account); },
       [&](auto& s) { s.progressId = account; }},
  };
  struct Draft {
    std::string name;
    state::NotifierProvider<TempItemNotifier> provider;
    TempItemState initial;
  };
  const std::vector<Draft> drafts = {
      {"plan", tempPlanProvider, TempItemNotifier::newPlanDraft()},
      {"task", tempTaskProvider, TempItemNotifier::newTaskDraft()},
  };
  for (const Draft& draft : drafts) {
    SCOPED_TRACE(draft.name);
    auto container = makeContainer();
    int heard = 0;
    // The subscription must live until the end of the loop body, or the notifications would not be
    // counted.
    model::Subscription form =
        container->listen(draft.provider, [&](const TempItemState&) { ++heard; });
    TempItemNotifier& notifier = container->notifier(draft.provider);
    // Carries over from one setter to the next. Each comparison therefore covers the earlier edits
    // too, and a setter that loses another field is caught.
    TempItemState expected = draft.initial;
    for (const Setter& setter : setters) {
      SCOPED_TRACE(setter.name);
      setter.apply(notifier);
      setter.expect(expected);
      EXPECT_EQ(container->read(draft.provider), expected);
    }
    // Eight setters must give exactly eight calls. The listener is thus not called for the initial
    // value, and each call arrives without `settle()`.
    EXPECT_EQ(heard, static_cast<int>(setters.size()));
    notifier.reset();
    EXPECT_EQ(container->read(draft.provider), draft.initial);
    // Equal states are still replacements that notify.
    notifier.reset();
    // Both resets count, the second one too although it changes nothing, so the total is 8 + 2 =
    // 10.
    EXPECT_EQ(heard, static_cast<int>(setters.size()) + 2);
  }
}

TEST_F(ProviderCatalogueTest, ADraftCopyNeverCarriesAZoneAndAlwaysHasSyncOn) {
  // Starts from values that the setters cannot produce, a zone and sync switched off, to see what
  // becomes of them when the state is copied.
  TempItemState odd = TempItemNotifier::newTaskDraft();
  odd.timezone = "Asia/Shanghai";
  odd.enableSync = false;
  auto container = makeContainer(
      {tempTaskProvider.overrideWith([odd] { return std::make_unique<TempItemNotifier>(odd); })});
  // Before any setter runs, the state is returned just as it was given. The zone and the sync flag
  // change with the first copy and not when the notifier is built.
  EXPECT_EQ(container->read(tempTaskProvider), odd);
  // The reminder is false already, so the differences checked below come from the copying and not
  // from the edit.
  container->notifier(tempTaskProvider).setReminder(false);
  const TempItemState copy = container->read(tempTaskProvider);
  EXPECT_EQ(copy.timezone, std::nullopt);
  EXPECT_EQ(copy.enableSync, true);
  // Fields other than the zone and the sync flag have to survive the copy, here the date.
  EXPECT_EQ(copy.selectedDate, emptyDate());
  // The other draft is its own state.
  EXPECT_EQ(container->read(tempPlanProvider), TempItemNotifier::newPlanDraft());
}

// ---- Generation on demand -------------------------------------------------------------------

class TodayTaskGenerateProviderTest : public test::ProviderFixture {
 protected:
  // gtest builds the fixture anew for each test, so each one starts with this single daily plan.
  // That is why the tests below expect a count of 1 for the day they generate.
  TodayTaskGenerateProviderTest() { addPlan("Stretch", R"({"pattern":"DateRP","every":"day"})"); }
};

TEST_F(TodayTaskGenerateProviderTest, APreviewRunPublishesLoadingThenDoneAndItsCount) {
  auto container = makeContainer();
  // Records the status of each notification, so that the order of the states can be checked and
  // not just the last one.
  std::vector<state::AsyncValue<std::monostate>::Status> heard;
  model::Subscription view = container->listen(
      todayTaskGenerateProvider,
      [&](const state::AsyncValue<std::monostate>& v) { heard.push_back(v.status()); });
  EXPECT_TRUE(container->read(todayTaskGenerateProvider).isLoading());
  settle();
  EXPECT_TRUE(container->read(todayTaskGenerateProvider).hasData());

  // Drops what was heard while the provider was first built and settled, so that the list holds
  // this run alone.
  heard.clear();
  container->notifier(todayTaskGenerateProvider).ensurePTasksGenerated(day(16));
  // Loading is published within the call itself, before any part of the run is given time in
  // `settle()`.
  EXPECT_TRUE(container->read(todayTaskGenerateProvider).isLoading());
  settle();
  EXPECT_TRUE(container->read(todayTaskGenerateProvider).hasData());
  using Status = state::AsyncValue<std::monostate>::Status;
  EXPECT_EQ(heard, (std::vector<Status>{Status::loading, Status::data}));
  auto& runs = container->notifier(todayTaskGenerateProvider);
  // A question about another day gives nothing and leaves the count for day 16 in place. The first
  // question about day 16 returns 1 and uses it up, so the second one gets nothing. Asking twice
  // in a row is therefore not harmless for a caller.
  EXPECT_EQ(runs.lastCountFor(day(17)), std::nullopt);
  EXPECT_EQ(runs.lastCountFor(day(16)), 1);
  EXPECT_EQ(runs.lastCountFor(day(16)), std::nullopt);
  EXPECT_FALSE(dataOf(*container, pTasksIsEmptyProvider({day(16), "Asia/Shanghai"})));
}

TEST_F(TodayTaskGenerateProviderTest, AFailedRunIsTheProvidersError) {
  settings.serverUrl = "http://127.0.0.1:9/";
  // Saved before the container is made, so that the provider starts with a server configured.
  services::SettingsRepository(preferences).save(settings);
  auto container = makeContainer();
  model::Subscription view = hold(*container, todayTaskGenerateProvider);
  container->notifier(todayTaskGenerateProvider).ensureTasksGenerated(day(14));
  settle();
  const auto state = container->read(todayTaskGenerateProvider);
  EXPECT_TRUE(state.hasError());
  // Shows that the run got as far as sending something and did not fail earlier for another
  // reason.
  EXPECT_GE(network->sent, 1);
  // A failed run must leave the day unmarked, so that it still counts as not generated.
  EXPECT_TRUE(dataOf(*container, notGenTasksProvider({day(14), "Asia/Shanghai"})));
}

TEST_F(TodayTaskGenerateProviderTest, AContainerMayGoWhileARunIsStillGoing) {
  {
    // The container dies at the end of this block, while the run it started has not finished. The
    // run therefore must not depend on the container or its notifier still being there.
    auto container = makeContainer();
    container->notifier(todayTaskGenerateProvider).ensurePTasksGenerated(day(16));
    EXPECT_TRUE(container->read(todayTaskGenerateProvider).isLoading());
  }
  settle();
  // Asks the DAO, since the container is gone. The run has to complete its writes even when nobody
  // is left to be told.
  EXPECT_EQ(data::PotentialTasksDao(db).getPotentialTasksOfDate(day(16), "Asia/Shanghai").size(),
            1U);
}

TEST_F(TodayTaskGenerateProviderTest, WithoutATransportThereIsNothingToRunOn) {
  // Supplies just the database and the preferences, with no transport among the overrides.
  state::ProviderContainer bare(
      scheduler, {databaseProvider.overrideWithValue(&db),
                  services::sharedPreferencesProvider.overrideWithValue(preferences)});
  // The same lack shows in two ways: reading the provider gives an error value, while asking it to
  // generate throws at once.
  EXPECT_TRUE(bare.read(todayTaskGenerateProvider).hasError());
  EXPECT_THROW(bare.notifier(todayTaskGenerateProvider).ensureTasksGenerated(day(14)), StateError);
}

}  // namespace
}  // namespace qm::engine
