#pragma once

#include <string>

#include "model/triggerexample.h"
#include "state/providerfamily.h"
#include "state/ref.h"

namespace qm::engine {

// The add-trigger menu's sample sentences of today in the language of a locale ("en", "zh"),
// with the weekday and month names of dateLocaleNamesProvider; rebuilt when those change.
model::TriggerExample buildTriggerExamples(state::Ref& ref, const std::string& locale);

inline const state::ProviderFamily<model::TriggerExample, std::string> triggerExamplesProvider{
    "triggerExamplesProvider", &buildTriggerExamples};

}  // namespace qm::engine
