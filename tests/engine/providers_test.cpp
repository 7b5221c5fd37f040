/*
 * Drives the engine's providers through a real state container over the fixture's database,
 * transport and clock, and checks what a listening page would be shown. A test sets the day,
 * filter or settings through a notifier, lets the scheduler settle, then reads the derived lists
 * or tags back. Members that are read after settling need a live subscription. The last two tests
 * use bare containers instead, to check how the providers behave when nothing or only the database
 * was given.
 */
#include "engine/providers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/support/engine/daylistfixture.h"
#include "tests/support/memorypreferences.h"

namespace qm::engine {
namespace {

using namespace qm::model;
using Items = std::vector<TaskWrapper>;
using std::chrono::minutes;

class ProvidersTest : public test::DayListFixture {
 protected:
  // The expected lists rest on this data: the daily plan gives a row for the 14th, which is today,
  // but none for the 16th, and the task without a day appears only while the date is unspecified.
  ProvidersTest() {
    services::SettingsRepository(preferences).save(settings);
    addPlan("Stretch", R"({"pattern":"DateRP","every":"day"})");
    addTask("Morning run", 14, 100, clockAt(7));
    addTask("Inbox", std::nullopt, 100);
    addTask("Dentist", 16, 100, clockAt(9), minutes(30));
    // The placeholder becomes the end of the task before it: Dentist starts at 09:00 and lasts 30
    // minutes, so the row reads "Buy milk 09:30".
    addTask("Buy milk {{at}}", 16, 200);
  }

  std::shared_ptr<test::MemoryPreferences> preferences =
      std::make_shared<test::MemoryPreferences>();
  // Must stay below the preferences, as members are built in order and this one takes the pointer.
  // The constructor body saves the settings after this, still ahead of a test's first read.
  state::ProviderContainer container{
      scheduler,
      {databaseProvider.overrideWithValue(&db), httpTransportProvider.overrideWithValue(network),
       services::sharedPreferencesProvider.overrideWithValue(preferences)}};

  // The list of the member while something listens to it, once settled.
  std::vector<std::string> shown(bool noFilter) {
    // Lets the list arrive after whatever the test has just set; the caller must already hold a
    // subscription to the member.
    settle();
    const state::AsyncValue<Items> value = container.read(tasksProvider(noFilter));
    EXPECT_TRUE(value.hasData()) << value.errorText();
    // The expectation above does not stop the test, so a failed value must give an empty list here
    // and not be dereferenced.
    std::vector<std::string> out =
        value.hasData() ? contents(*value.value()) : std::vector<std::string>{};
    return out;
  }
};

TEST_F(ProvidersTest, TheDayListFollowsTheShownDayAndTheFilter) {
  // Both handles live to the end of the test and keep the two members listened to across every
  // change below.
  auto filtered = container.listen(tasksProvider(false), [](const state::AsyncValue<Items>&) {});
  auto unfiltered = container.listen(tasksProvider(true), [](const state::AsyncValue<Items>&) {});

  // Today, generated before it is listed.
  std::vector<std::string> today = shown(false);
  // Sorted because only the membership of today's list is checked, not its order.
  std::sort(today.begin(), today.end());
  EXPECT_EQ(today, (std::vector<std::string>{"Morning run", "Stretch"}));

  container.notifier(selectedDateProvider).set(day(16));
  EXPECT_EQ(shown(false), (std::vector<std::string>{"Dentist", "Buy milk 09:30"}));

  // The keyword drops Dentist from the filtered member alone.
  container.notifier(filterProvider).set(SearchModel{.keyword = "milk"});
  EXPECT_EQ(shown(false), std::vector<std::string>{"Buy milk 09:30"});
  // The no-filter member shows the day with the default filter.
  EXPECT_EQ(shown(true), (std::vector<std::string>{"Dentist", "Buy milk 09:30"}));

  // The keyword "milk" still applies, so the undated Inbox is filtered out until the reset lets it
  // in.
  container.notifier(dateIsUnspecifiedProvider).set(true);
  EXPECT_EQ(shown(false), std::vector<std::string>{});
  container.notifier(filterProvider).reset();
  EXPECT_EQ(shown(false), std::vector<std::string>{"Inbox"});

  // A write re-emits the list; no page refreshes it.
  addTask("Inbox two", std::nullopt, 200);
  // The two share no clock time and stand by their order values, 100 before 200.
  EXPECT_EQ(shown(false), (std::vector<std::string>{"Inbox", "Inbox two"}));
  EXPECT_EQ(network->sent, 0);
}

// The change is to the locale, which has nothing to do with the day, and still moves the shown day
// from the 20th back to the 14th.
TEST_F(ProvidersTest, AnySettingsChangeBringsTheShownDayBackToNow) {
  EXPECT_TRUE(isSameDay(container.read(selectedDateProvider), day(14)));
  container.notifier(selectedDateProvider).set(day(20));
  EXPECT_TRUE(isSameDay(container.read(selectedDateProvider), day(20)));
  container.notifier(services::settingsProvider).update([](const SettingsModel& s) {
    // The current settings come in as const, so the update changes a copy and returns it.
    SettingsModel next = s;
    next.locale = "zh";
    return next;
  });
  const DateTime now = container.read(selectedDateProvider);
  EXPECT_TRUE(isSameDay(now, day(14)));
  // The day alone would not show it: the date must also be in the zone Asia/Shanghai.
  EXPECT_EQ(now.zoneName(), "Asia/Shanghai");
}

TEST_F(ProvidersTest, TheFilterIsKeptAndTheSelectionGoesWithItsLastListener) {
  container.notifier(filterProvider).set(SearchModel{.keyword = "x", .includeChildren = true});
  // No one listens to the filter during this turn, so the keyword surviving it shows that the
  // filter needs no listener.
  settle();
  EXPECT_EQ(container.read(filterProvider).keyword, "x");
  container.notifier(filterProvider).reset();
  EXPECT_EQ(container.read(filterProvider), SearchModel{});

  auto page = container.listen(selectedTasksProvider, [](const std::set<UuidBytes>&) {});
  container.notifier(selectedTasksProvider).set({UuidBytes::random()});
  EXPECT_EQ(container.read(selectedTasksProvider).size(), 1U);
  page.cancel();
  settle();
  // Checked ahead of the read below, because reading builds the provider again, this time with an
  // empty selection.
  EXPECT_FALSE(container.exists(selectedTasksProvider));
  EXPECT_TRUE(container.read(selectedTasksProvider).empty());
  EXPECT_FALSE(container.read(dateIsUnspecifiedProvider));
}

TEST_F(ProvidersTest, DayTagsComeFromTheDaysTasksAndArePerDate) {
  // Stored as work, home and expected as home, work, so the tags come back sorted.
  addTask("Tagged", 13, 100, std::nullopt, std::nullopt, std::nullopt, {"work", "home"});
  addTask("Undated tagged", std::nullopt, 300, std::nullopt, std::nullopt, std::nullopt, {"later"});
  // Each call listens to the member of its own date and drops it on return; no day stands for the
  // undated tasks.
  auto tagsOf = [&](std::optional<int> d) {
    const auto member =
        taskTagsProvider(DayArgument{d ? std::optional<DateTime>(day(*d)) : std::nullopt});
    auto listening =
        container.listen(member, [](const state::AsyncValue<std::vector<std::string>>&) {});
    settle();
    const auto value = container.read(member);
    EXPECT_TRUE(value.hasData()) << value.errorText();
    return value.value().value_or(std::vector<std::string>{});
  };
  EXPECT_EQ(tagsOf(13), (std::vector<std::string>{"home", "work"}));
  EXPECT_EQ(tagsOf(std::nullopt), std::vector<std::string>{"later"});
  EXPECT_EQ(DayArgument{}.toString(), "null");
  EXPECT_EQ(taskTagsProvider(DayArgument{}).name(), "taskTagsProvider(null)");
}

// What only start-up has fails, unless given, with the text that names what is missing, and so
// does everything built over it.
TEST_F(ProvidersTest, ThePartsOnlyStartUpHasFailWithTheirTextUntilGiven) {
  struct Case {
    const char* name;
    std::function<void(state::ProviderContainer&)> read;
    const char* text;
  };
  // The generator case expects the database's own text, so the failure has to pass through the
  // dependent provider unchanged.
  const Case cases[] = {
      {"the database", [](state::ProviderContainer& c) { c.read(databaseProvider); },
       "databaseProvider must be given the database at start-up"},
      {"the day generator over it",
       [](state::ProviderContainer& c) { c.read(dayGeneratorProvider); },
       "databaseProvider must be given the database at start-up"},
      {"the network transport", [](state::ProviderContainer& c) { c.read(httpTransportProvider); },
       "httpTransportProvider must be given the network transport at start-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new container for each case, without overrides, so that no earlier read or fixture value
    // can supply the part.
    state::ProviderContainer bare(scheduler);
    try {
      c.read(bare);
      // Reached only when the read did not throw; an exception of another type leaves the try
      // block and fails the test as well.
      ADD_FAILURE() << "expected a failure";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST_F(ProvidersTest, TheGeneratorNeedsTheTransportThatStartUpGives) {
  // With the database given, the missing transport is what is left to make the generator fail.
  state::ProviderContainer bare(scheduler, {databaseProvider.overrideWithValue(&db)});
  EXPECT_THROW(bare.read(dayGeneratorProvider), StateError);
  // Repeated reads of one container must give the same generator.
  EXPECT_EQ(container.read(dayGeneratorProvider), container.read(dayGeneratorProvider));
}

}  // namespace
}  // namespace qm::engine
