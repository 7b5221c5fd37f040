#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/providers.h"
#include "model/logger.h"
#include "services/datelocalenamesprovider.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/support/engine/daylistfixture.h"
#include "tests/support/memorypreferences.h"

namespace qm::test {

// The day-list database and clock with a fresh state container as start-up makes it: the
// database, transport, preferences store (holding the fixture's settings), system locale and
// logger replaced.
class ProviderFixture : public DayListFixture {
 protected:
  ProviderFixture() { services::SettingsRepository(preferences).save(settings); }

  std::unique_ptr<state::ProviderContainer> makeContainer(std::vector<state::Override> extra = {}) {
    std::vector<state::Override> overrides{
        engine::databaseProvider.overrideWithValue(&db),
        engine::httpTransportProvider.overrideWithValue(network),
        services::sharedPreferencesProvider.overrideWithValue(preferences),
        services::systemLocaleProvider.overrideWithValue("en-US"),
        services::loggerProvider.overrideWithValue(logger),
    };
    for (state::Override& more : extra) {
      overrides.push_back(std::move(more));
    }
    return std::make_unique<state::ProviderContainer>(scheduler, std::move(overrides));
  }

  // Listens to the provider for as long as the returned handle lives, after a settled turn.
  template <class P>
  model::Subscription hold(state::ProviderContainer& container, const P& provider) {
    model::Subscription subscription = container.listen(provider, [](const typename P::Value&) {});
    settle();
    return subscription;
  }

  // The data of an asynchronous provider while something listens to it, once settled.
  template <class P>
  auto dataOf(state::ProviderContainer& container, const P& provider) {
    model::Subscription listening = hold(container, provider);
    const auto value = container.read(provider);
    EXPECT_TRUE(value.hasData()) << provider.name() << ": " << value.errorText();
    return value.value().value_or(typename std::decay_t<decltype(*value.value())>{});
  }

  std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
  std::vector<std::string> logged;
  model::LogSink logger = [this](model::LogLevel, std::string_view message) {
    logged.emplace_back(message);
  };
};

}  // namespace qm::test
