/*
 * Gives the record of weekday and month names its hash, its text and its changed copies, each
 * going through the same five lists.
 */
#include "model/datelocalenames.h"

namespace qm::model {

std::size_t DateLocaleNames::hash() const {
  return hashFields(fullWeekdays, shortWeekdays, shortestWeekdays, fullMonths, shortMonths);
}

std::string DateLocaleNames::toString() const {
  return RecordText("DateLocaleNames")
      .field("fullWeekdays", fullWeekdays)
      .field("shortWeekdays", shortWeekdays)
      .field("shortestWeekdays", shortestWeekdays)
      .field("fullMonths", fullMonths)
      .field("shortMonths", shortMonths)
      .finish();
}

DateLocaleNames DateLocaleNames::copyWith(const DateLocaleNamesChanges& changes) const {
  // A list that is present replaces the old one even when it is empty; only an absent one keeps
  // it. Lengths are not checked here, so callers must pass seven weekdays or twelve months.
  return DateLocaleNames{
      .fullWeekdays = changes.fullWeekdays.value_or(fullWeekdays),
      .shortWeekdays = changes.shortWeekdays.value_or(shortWeekdays),
      .shortestWeekdays = changes.shortestWeekdays.value_or(shortestWeekdays),
      .fullMonths = changes.fullMonths.value_or(fullMonths),
      .shortMonths = changes.shortMonths.value_or(shortMonths),
  };
}

}  // namespace qm::model
