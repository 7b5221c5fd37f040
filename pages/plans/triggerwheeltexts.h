#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "model/datelocalenames.h"
#include "model/enums.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The texts of the trigger editors' wheels and chips. The locale's names stand where it has
// them; a list that is short (names not loaded) is filled with the English names, so no wheel
// ever reads past its list.

// The interval wheels count from 1 to this.
inline constexpr int kLargestTriggerInterval = 99;

// "first" to "last" as decimal numbers.
QStringList numberTexts(int first, int last);

// Monday first.
QStringList shortWeekdayTexts(const model::DateLocaleNames& names);
QStringList shortestWeekdayTexts(const model::DateLocaleNames& names);
QStringList fullWeekdayTexts(const model::DateLocaleNames& names);
// January first.
QStringList shortMonthTexts(const model::DateLocaleNames& names);

// The word after the interval wheel: "天", "周", "个月" or "年", or in English the unit in the
// singular for an interval of 1 and in the plural otherwise.
QString intervalUnitWord(const services::AppLocalizations& texts, model::PeriodAttr unit,
                         int interval);

// The position of a number among 1 to kLargestTriggerInterval, or the fallback when it is not among
// them.
int numberWheelIndex(int interval, int fallback);

}  // namespace qm::pages
