#pragma once

#include "model/datelocalenames.h"
#include "model/datetime.h"
#include "model/enums.h"
#include "model/triggerexample.h"
#include "model/triggermodel.h"
#include "services/applocalizations.h"

namespace qm::engine {

// The sample triggers of the add-trigger menu, built around today: a date rule (a dependency
// rule for whatIf) ...
model::TriggerModel sampleDateTrigger(model::EasyTriggerPattern pattern,
                                      const model::DateTime& now);

// ... and a period rule (a dependency rule for whatIf, a date rule for outOfScope).
model::TriggerModel sampleAdvancedTrigger(model::EasyTriggerPattern pattern,
                                          const model::DateTime& now);

// The two sample sentences of every easy form but outOfScope: the sample date trigger and the
// sample period trigger of now, each described as that form.
model::TriggerExample triggerExamples(const services::AppLocalizations& l10n,
                                      const model::DateLocaleNames& names,
                                      const model::DateTime& now);

}  // namespace qm::engine
