#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "model/datelocalenames.h"
#include "model/enums.h"
#include "model/triggermodel.h"
#include "services/applocalizations.h"

namespace qm::engine {

// One readable sentence for the edited trigger of the controller read as the given easy form,
// in Chinese when the localisation is the Chinese one and in English otherwise. Weekday and month
// names come from the locale's full names. outOfScope gives describeTrigger's English sentence.
std::string describeEasyTrigger(const TriggerEditController& controller,
                                model::EasyTriggerPattern pattern,
                                const services::AppLocalizations& l10n,
                                const model::DateLocaleNames& names);

// The sentences of each form's view, as describeEasyTrigger writes them.
std::string describeDailyView(const DailyTriggerView& view, const services::AppLocalizations& l10n);
std::string describeWeeklyView(const WeeklyTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names);
std::string describeMonthlyView(const MonthlyTriggerView& view,
                                const services::AppLocalizations& l10n,
                                const model::DateLocaleNames& names);
std::string describeYearlyView(const YearlyTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names);
std::string describeWhatIfView(const WhatIfTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names);

// An English sentence for any trigger, made of its texts as stored.
std::string describeTrigger(const model::TriggerModel& trigger);

// "a", "a and b", "a, b and c" (with the separators given).
std::string joinWithLastSeparator(const std::vector<std::string>& items, std::string_view separator,
                                  std::string_view lastSeparator);

}  // namespace qm::engine
