#include "services/settingsnotifier.h"

#include "services/settingsproviders.h"

namespace qm::services {

model::SettingsModel SettingsNotifier::build(state::Ref& ref) {
  return ref.read(settingsRepositoryProvider)->load();
}

void SettingsNotifier::update(const Transform& transform) {
  setState(transform(state()));
  // The state, not the value made above: a listener that updated again while being told has
  // published a newer value, and the store must end up holding that one.
  ref().read(settingsRepositoryProvider)->save(state());
}

}  // namespace qm::services
