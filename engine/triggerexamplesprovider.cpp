/*
 * Builds the sample sentences for one locale from its localisations, the watched weekday and month
 * names and the current local time.
 */
#include "engine/triggerexamplesprovider.h"

#include "engine/triggersamples.h"
#include "model/datetime.h"
#include "model/logger.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"

namespace qm::engine {

model::TriggerExample buildTriggerExamples(state::Ref& ref, const std::string& locale) {
  model::logInfo("triggerExamples called with locale: " + locale);
  const services::AppLocalizations& l10n = services::lookupAppLocalizations(locale);
  const model::DateLocaleNames names = ref.watch(services::dateLocaleNamesProvider);
  // The clock is read here but not watched, so time passing does not by itself cause a rebuild.
  return triggerExamples(l10n, names, model::DateTime::nowLocal());
}

}  // namespace qm::engine
