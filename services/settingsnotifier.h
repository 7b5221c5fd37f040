#pragma once

#include <functional>

#include "model/settingsmodel.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::services {

// Holds the settings of this run as the state of `settingsProvider`; the only way they change.
class SettingsNotifier : public state::Notifier<model::SettingsModel> {
 public:
  using Transform = std::function<model::SettingsModel(const model::SettingsModel&)>;

  // What the repository of settingsRepositoryProvider loads.
  model::SettingsModel build(state::Ref& ref) override;

  // Publishes transform(current) first, so every watcher sees the change at once, then stores
  // it. A failed store throws; the new value stays published for this run.
  void update(const Transform& transform);
};

}  // namespace qm::services
