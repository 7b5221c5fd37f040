#pragma once

#include <string>

#include "model/datelocalenames.h"
#include "model/errors.h"
#include "services/datelocalenamesbuilder.h"
#include "services/settingsproviders.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::services {

// The operating system's locale as a language tag ("zh-CN"). The core does not ask the
// operating system itself: start-up overrides this with what the platform reports.
inline const state::Provider<std::string> systemLocaleProvider{
    "systemLocaleProvider", [](state::Ref&) -> std::string {
      throw model::StateError("systemLocaleProvider must be given the operating system's locale");
    }};

// The weekday and month names of the settings' locale, or of the operating system's when the
// setting is empty; rebuilt when the settings change.
inline const state::Provider<model::DateLocaleNames> dateLocaleNamesProvider{
    "dateLocaleNamesProvider", [](state::Ref& ref) {
      const std::string locale = ref.watch(settingsProvider).locale;
      return buildDateLocaleNames(locale.empty() ? ref.watch(systemLocaleProvider) : locale);
    }};

}  // namespace qm::services
