#pragma once

#include <memory>

#include "model/errors.h"
#include "services/preferencesstore.h"
#include "services/settingsnotifier.h"
#include "services/settingsrepository.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::services {

// The preferences store opened at start-up. It has no value of its own: start-up (and every test)
// overrides it.
inline const state::Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider{
    "sharedPreferencesProvider", [](state::Ref&) -> std::shared_ptr<PreferencesStore> {
      throw model::StateError(
          "sharedPreferencesProvider must be given the preferences store at start-up");
    }};

// A repository over sharedPreferencesProvider; start-up overrides it with the one it used.
inline const state::Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider{
    "settingsRepositoryProvider", [](state::Ref& ref) {
      return std::make_shared<SettingsRepository>(ref.watch(sharedPreferencesProvider));
    }};

// The settings of this run; changed only through SettingsNotifier::update.
inline const state::NotifierProvider<SettingsNotifier> settingsProvider{"settingsProvider"};

}  // namespace qm::services
