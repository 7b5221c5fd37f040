/*
 * Checks the providers that connect the settings to the rest of the program. The store provider
 * has no usable default and must be overridden; the repository is built over it, the settings
 * state is loaded from the repository, and the date names follow the locale setting or, when that
 * is empty, the system locale. An update first changes the live state and tells the listeners
 * during the call, then saves the whole record. The date names reach their listeners only when the
 * scheduler runs, so those tests call runPending before they look.
 */
#include "services/settingsproviders.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/settingsmodel.h"
#include "services/datelocalenamesprovider.h"
#include "state/providercontainer.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"

namespace qm::services {
namespace {

using model::SettingsModel;
using model::ThemeMode;
using Value = test::MemoryPreferences::Value;

class SettingsProvidersTest : public ::testing::Test {
 protected:
  // As start-up does: the store and the repository made over it both replace their providers.
  std::unique_ptr<state::ProviderContainer> makeContainer(std::vector<state::Override> extra = {}) {
    // Both overrides use the fixture's store, so a test can prepare values in it beforehand and
    // inspect what an update saved.
    std::vector<state::Override> overrides{
        sharedPreferencesProvider.overrideWithValue(store),
        settingsRepositoryProvider.overrideWithValue(std::make_shared<SettingsRepository>(store)),
    };
    // A test's own overrides are added after the two standard ones.
    overrides.insert(overrides.end(), extra.begin(), extra.end());
    return std::make_unique<state::ProviderContainer>(scheduler, std::move(overrides));
  }

  // Work handed to this scheduler waits until a test calls runPending, which makes the moment of
  // delivery predictable.
  test::ManualScheduler scheduler;
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
};

TEST_F(SettingsProvidersTest, WithoutTheStartUpOverrideThePreferencesStoreFails) {
  state::ProviderContainer container(scheduler);
  try {
    container.read(sharedPreferencesProvider);
    // Stops the test when the read succeeds; without it a missing exception would pass unnoticed.
    FAIL() << "expected a failure";
  } catch (const model::StateError& e) {
    EXPECT_STREQ(e.what(),
                 "sharedPreferencesProvider must be given the preferences store at start-up");
  }
  // And so does everything built over it.
  EXPECT_THROW(container.read(settingsProvider), model::StateError);
}

TEST_F(SettingsProvidersTest, TheFirstStateIsWhatTheRepositoryLoads) {
  // The store is filled before the container is made, because the settings are loaded when the
  // provider is first read.
  store->setInt("settings_theme_mode", 2);
  store->setString("settings_timezone", "Asia/Shanghai");
  auto container = makeContainer();
  const SettingsModel settings = container->read(settingsProvider);
  EXPECT_EQ(settings.themeMode, ThemeMode::dark);
  EXPECT_EQ(settings.timezone, std::optional<std::string>("Asia/Shanghai"));
}

TEST_F(SettingsProvidersTest, TheDefaultRepositoryWorksOverTheOverriddenStore) {
  // Only the store is replaced here, so the repository comes from the provider's own default and
  // must find the overridden store by itself.
  state::ProviderContainer container(scheduler,
                                     {sharedPreferencesProvider.overrideWithValue(store)});
  container.notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.locale = "en"});
  });
  EXPECT_EQ(store->value("settings_locale"), std::optional<Value>(std::string("en")));
  EXPECT_EQ(container.read(settingsRepositoryProvider)->store(), store);
}

TEST_F(SettingsProvidersTest, UpdatePublishesBeforeItStores) {
  auto container = makeContainer();
  // Records what the store held at each notification; an empty entry means the key did not exist
  // yet.
  std::vector<std::optional<Value>> storedWhenHeard;
  auto subscription = container->listen(settingsProvider, [&](const SettingsModel& heard) {
    EXPECT_EQ(heard.logCleanupDays, 7);
    storedWhenHeard.push_back(store->value("settings_log_cleanup_days"));
  });
  // Builds the initial state before the update. The listener expects 7 and the default is 30, so
  // this first value must not be announced to it.
  container->read(settingsProvider);

  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.logCleanupDays = 7});
  });
  // The scheduler has not been run, so the one notification must have come from within update
  // itself.
  ASSERT_EQ(storedWhenHeard.size(), 1U) << "watchers hear during the call, before it returns";
  EXPECT_EQ(storedWhenHeard.front(), std::nullopt) << "nothing was stored yet when they heard";
  // By the time update returns the save is done as well.
  EXPECT_EQ(store->value("settings_log_cleanup_days"), std::optional<Value>(std::int64_t{7}));
  // Every key is stored, not only the one that changed.
  EXPECT_EQ(store->value("settings_server_url"), std::optional<Value>(std::string("builtin:")));
}

TEST_F(SettingsProvidersTest, AFailedStoreFailsTheCallAndTheNewValueStaysLive) {
  auto container = makeContainer();
  std::vector<ThemeMode> heard;
  auto subscription = container->listen(
      settingsProvider, [&](const SettingsModel& s) { heard.push_back(s.themeMode); });
  container->read(settingsProvider);
  store->setFailing(true);

  // The save fails after the new state was published, so the caller gets the error although the
  // listeners have already heard the light theme.
  EXPECT_THROW(container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.themeMode = ThemeMode::light});
  }),
               model::PreferencesError);
  EXPECT_EQ(container->read(settingsProvider).themeMode, ThemeMode::light);
  EXPECT_EQ(heard, std::vector<ThemeMode>{ThemeMode::light});

  // The next update builds on the live value.
  store->setFailing(false);
  // This changes only the trash setting, but each save writes the full live record, so the theme
  // that could not be stored earlier now reaches the store too.
  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.trashCleanupDays = 9});
  });
  // A separate repository over the same store shows what was really written, independent of the
  // live state.
  const SettingsModel reloaded = SettingsRepository(store).load();
  EXPECT_EQ(reloaded.themeMode, ThemeMode::light);
  EXPECT_EQ(reloaded.trashCleanupDays, 9);
}

// The order is the point: the outer update publishes "zh", its listener makes an inner update that
// adds the colon and saves both, and only then does the outer call get to its own save. It must
// store the live record at that time; saving the value it computed at the start would wipe out the
// colon.
TEST_F(SettingsProvidersTest, AnUpdateMadeWhileBeingToldIsTheOneThatEndsUpStored) {
  auto container = makeContainer();
  // Lets the listener react once. Without the flag its own update would notify it again and the
  // calls would nest without end.
  bool again = true;
  auto subscription = container->listen(settingsProvider, [&](const SettingsModel&) {
    if (again) {
      again = false;
      container->notifier(settingsProvider).update([](const SettingsModel& s) {
        return s.copyWith({.colon = std::string("：")});
      });
    }
  });
  container->read(settingsProvider);
  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.locale = "zh"});
  });

  const SettingsModel live = container->read(settingsProvider);
  EXPECT_EQ(live.locale, "zh");
  EXPECT_EQ(live.colon, std::optional<std::string>("："));
  // The stored record has to match the live one, or the colon would be lost at the next start.
  EXPECT_EQ(SettingsRepository(store).load(), live);
}

TEST_F(SettingsProvidersTest, DateLocaleNamesFollowTheLocaleSettingOrTheSystem) {
  // Fixes the system locale, so the result does not depend on the machine that runs the test.
  auto container = makeContainer({systemLocaleProvider.overrideWithValue("zh-CN")});
  std::vector<std::string> mondays;
  auto subscription = container->listen(
      dateLocaleNamesProvider,
      [&](const model::DateLocaleNames& names) { mondays.push_back(names.fullWeekdays.front()); });
  EXPECT_EQ(container->read(dateLocaleNamesProvider).fullWeekdays.front(), "星期一");

  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.locale = "en"});
  });
  // Delivers the change of the derived names; the list stays empty of duplicates because each run
  // announces one new value.
  scheduler.runPending();
  EXPECT_EQ(mondays, std::vector<std::string>{"Monday"});
  EXPECT_EQ(container->read(dateLocaleNamesProvider).shortMonths.front(), "Jan");

  // A change of another setting leaves the names as they are: nobody is told.
  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.trashCleanupDays = 1});
  });
  // The settings did change, but the names computed from them are equal to the old ones, so the
  // list must not grow.
  scheduler.runPending();
  EXPECT_EQ(mondays.size(), 1U);

  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    // Clearing the setting hands the choice back to the system locale, zh-CN, and the names turn
    // Chinese again.
    return s.copyWith({.locale = ""});
  });
  scheduler.runPending();
  EXPECT_EQ(mondays, (std::vector<std::string>{"Monday", "星期一"}));
}

TEST_F(SettingsProvidersTest, DateLocaleNamesFailWhenTheLocaleIsNotATag) {
  // No system locale is given here, unlike in the test above, so an empty locale setting has
  // nothing to fall back on.
  auto container = makeContainer();
  // An empty setting needs the system's locale, which only start-up knows.
  EXPECT_THROW(container->read(dateLocaleNamesProvider), model::StateError);
  container->notifier(settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.locale = "-"});
  });
  // The setting is no longer empty, so the system locale is not consulted. "-" has no language
  // part, and the error from building the names reaches the reader with its type unchanged.
  EXPECT_THROW(container->read(dateLocaleNamesProvider), std::invalid_argument);
}

}  // namespace
}  // namespace qm::services
