#pragma once

#include <optional>
#include <utility>

#include "model/datefunctions.h"
#include "model/datetime.h"
#include "services/settingsproviders.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// The day the day pages show: a moment of that day (not necessarily its midnight). It starts at
// now in the settings' time zone and, as it watches the settings, any change of a setting puts
// it back to now.
class SelectedDateNotifier : public state::Notifier<model::DateTime> {
 public:
  model::DateTime build(state::Ref& ref) override {
    const model::SettingsModel settings = ref.watch(services::settingsProvider);
    if (!settings.timezone) {
      return model::nowInZone(std::nullopt);
    }
    return model::nowInZone(*settings.timezone);
  }

  void set(model::DateTime date) { setState(std::move(date)); }
};

}  // namespace qm::engine
