#pragma once

#include <memory>

#include "model/settingsmodel.h"
#include "services/preferencesstore.h"

namespace qm::services {

// Reads and writes the settings under the keys of `settingsKeys`, over the one process-wide
// preferences store.
class SettingsRepository {
 public:
  // Throws std::invalid_argument for a null store.
  explicit SettingsRepository(std::shared_ptr<PreferencesStore> store);

  // Synchronous: the store keeps its values in memory. A key holding a value of the wrong type or
  // out of range (only a change from outside the program makes one) loads as the default with a
  // warning, so that one bad value never stops the program from starting.
  model::SettingsModel load() const;

  // Writes (or removes) every key, together. Every write is attempted even when one fails; the
  // first failure is then rethrown.
  void save(const model::SettingsModel& settings);

  const std::shared_ptr<PreferencesStore>& store() const { return m_store; }

 private:
  std::shared_ptr<PreferencesStore> m_store;
};

// The settings as the store holds them now, for code that runs outside the providers (day task
// list, day generation, export). The same as SettingsRepository::load.
model::SettingsModel loadSettings(const PreferencesStore& store);

}  // namespace qm::services
